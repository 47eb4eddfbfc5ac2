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

# Stages the folder's own headers under <stage>: not those of its
# subfolders, each a library of its own. CONFIGURE_DEPENDS reconfigures,
# and so refreshes the folder, when headers come or go.
function(veldo_stage_folder_headers stage folder)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
       ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
  veldo_stage_headers(${stage} ${folder} ${headers})
endfunction()

# veldo_module_headers(<target> <folder> PUBLIC <header>...)
#   A module library: the listed headers (relative to <folder>) are its
#   interface; every other *.hpp under <folder>, its platform folders'
#   included, is internal. Also defines <target>_internals, for the
#   module's own tests, fuzz targets and benchmarks.
# <folder> here and below is relative to the project root, e.g. "factoring"
# or "tests/support"; it is published as-is, so includes keep that prefix.
function(veldo_module_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "veldo_module_headers(${target}): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  # CONFIGURE_DEPENDS as above.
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

# veldo_helper_headers(<target> <folder>)
#   A helper library of the tests, the fuzz targets or the benchmarks (the
#   test oracles, the fuzz targets' shared check, the process harness):
#   every header of <folder> for the users that link it, and for its own
#   sources when it has any.
function(veldo_helper_headers target folder)
  set(stage ${PROJECT_BINARY_DIR}/module_include/${folder})
  veldo_stage_folder_headers(${stage} ${folder})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${stage})
  else()
    target_include_directories(${target} PUBLIC ${stage})
  endif()
endfunction()

# veldo_own_headers(<target> <folder>)
#   An executable's own headers: every header of <folder> for the target's
#   sources alone (the benchmarks).
function(veldo_own_headers target folder)
  set(stage ${PROJECT_BINARY_DIR}/module_include/${folder})
  veldo_stage_folder_headers(${stage} ${folder})
  target_include_directories(${target} PRIVATE ${stage})
endfunction()
