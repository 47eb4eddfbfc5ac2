# Each module is a library whose headers are reachable only through it.
#
# The sources include headers by module ("factoring/montgomery.hpp"), so a
# search path at the project root would let any file include any module.
# Instead each library publishes a folder of its own that holds just its
# headers, linked from the source tree, under the module's name; a file sees
# a module's headers only when its target links that module. An include
# across an edge the layering forbids is then a compile error.

# veldo_module_headers(<target> <folder> [INTERFACE])
#   <folder> is relative to the project root, e.g. "factoring" or
#   "tests/support"; it is published as-is, so includes keep that prefix.
function(veldo_module_headers target folder)
  set(scope PUBLIC)
  if(ARGV2)
    set(scope ${ARGV2})
  endif()
  set(stage ${PROJECT_BINARY_DIR}/module_include/${folder})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
       ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
  file(MAKE_DIRECTORY ${stage}/${folder})
  foreach(header IN LISTS headers)
    # A copy where the file system has no symbolic links; CONFIGURE_DEPENDS
    # above reconfigures, and so refreshes it, when headers come or go.
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${stage}/${folder}/${header}
         SYMBOLIC COPY_ON_ERROR)
  endforeach()
  target_include_directories(${target} ${scope} ${stage})
endfunction()
