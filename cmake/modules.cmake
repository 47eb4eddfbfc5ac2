# Each module is a library whose public headers are reachable only through
# it, and whose other headers are reachable only from inside it.
#
# The sources include headers by module ("factoring/factorize.hpp"), so a
# search path at the project root would let any file include any module.
# Instead each library publishes a folder of its own that holds just its
# public headers, linked from the source tree, under the module's name; a
# file sees a module's public headers only when its target links that
# module. Every header of the module, its platform folders' included, is
# published in a second folder that only the module's own sources see, and
# its tests, fuzz targets and benchmarks through <target>_internals. An
# include across an edge the layering forbids, or of another module's
# internal header, is then a compile error.

# Links (or copies, where the file system has no symbolic links) the given
# headers of <folder> into <stage>/<folder>.
function(veldo_stage_headers stage folder)
  foreach(header IN LISTS ARGN)
    get_filename_component(parent ${stage}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${stage}/${folder}/${header}
         SYMBOLIC COPY_ON_ERROR)
  endforeach()
endfunction()

# veldo_module_headers(<target> <folder> PUBLIC <header>...)
#   A module library: the listed headers (relative to <folder>) are its
#   interface; every other *.hpp under <folder> is internal. Also defines
#   <target>_internals, for the module's own tests, fuzz targets and
#   benchmarks.
# veldo_module_headers(<target> <folder> INTERFACE|PRIVATE)
#   Every header of <folder> (not of its subfolders) for the users of a
#   helper library (INTERFACE: the test oracles, the fuzz targets' shared
#   check, the process harness), or for an executable's own sources
#   (PRIVATE: the benchmarks).
# <folder> is relative to the project root, e.g. "factoring" or
# "tests/support"; it is published as-is, so includes keep that prefix.
function(veldo_module_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INTERFACE;PRIVATE" "" "PUBLIC")
  # CONFIGURE_DEPENDS reconfigures, and so refreshes the folders, when
  # headers come or go.
  if(arg_INTERFACE OR arg_PRIVATE)
    # The folder's own headers only: a subfolder is a library of its own.
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
         ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
    set(stage ${PROJECT_BINARY_DIR}/module_include/${folder})
    veldo_stage_headers(${stage} ${folder} ${headers})
    get_target_property(type ${target} TYPE)
    if(arg_INTERFACE AND type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${stage})
    elseif(arg_INTERFACE)
      target_include_directories(${target} PUBLIC ${stage})
    else()
      target_include_directories(${target} PRIVATE ${stage})
    endif()
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
       ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
  foreach(header IN LISTS arg_PUBLIC)
    if(NOT header IN_LIST headers)
      message(FATAL_ERROR "${target}: no public header ${folder}/${header}")
    endif()
  endforeach()
  set(public ${PROJECT_BINARY_DIR}/module_include/public/${folder})
  set(internal ${PROJECT_BINARY_DIR}/module_include/internal/${folder})
  veldo_stage_headers(${public} ${folder} ${arg_PUBLIC})
  veldo_stage_headers(${internal} ${folder} ${headers})
  target_include_directories(${target} PUBLIC ${public} PRIVATE ${internal})
  add_library(${target}_internals INTERFACE)
  target_include_directories(${target}_internals INTERFACE ${internal})
  target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()
