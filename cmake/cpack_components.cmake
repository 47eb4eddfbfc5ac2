# Read by cpack for each generator: the install components that its package
# holds (see cmake/packaging.cmake). Each entry of CPACK_INSTALL_CMAKE_PROJECTS
# is: build folder; project; component; folder in the package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(veldo_components program manual readme desktop debian)
else()
  set(veldo_components program readme licence)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component IN LISTS veldo_components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VELDO_BUILD_DIR}" veldo ${component} /)
endforeach()
