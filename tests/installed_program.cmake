# The installed program: `cmake --install` into a scratch DESTDIR, then the
# pipe transcript tests run again, against the installed copy of the
# program instead of the one in the build tree.

# A Windows build installs into a flat folder for its zip, whose contents
# scripts/check.sh checks; the pipe tests are POSIX.
if(WIN32)
  return()
endif()

set(VELDO_INSTALL_SCRATCH ${CMAKE_CURRENT_BINARY_DIR}/install_scratch)

add_test(NAME install_into_destdir_and_prefix
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DSCRATCH=${VELDO_INSTALL_SCRATCH}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install_check.cmake)
set_tests_properties(install_into_destdir_and_prefix PROPERTIES
                     FIXTURES_SETUP veldo_installed RESOURCE_LOCK veldo_install_scratch)

# The harness of veldo_test_support built again, whatever files it has, to
# start the installed program instead of the built one.
get_target_property(support_sources veldo_test_support SOURCES)
add_executable(veldo_installed_tests program_pipe_test.cpp ${support_sources})
target_include_directories(veldo_installed_tests PRIVATE
  $<TARGET_PROPERTY:veldo_test_support,INCLUDE_DIRECTORIES>)
target_link_libraries(veldo_installed_tests PRIVATE
  $<TARGET_PROPERTY:veldo_test_support,LINK_LIBRARIES> GTest::gtest_main)
target_compile_definitions(veldo_installed_tests PRIVATE
  VELDO_PROGRAM_PATH="${VELDO_INSTALL_SCRATCH}/destdir/usr/bin/veldo")

add_test(NAME installed_program_through_pipes COMMAND veldo_installed_tests)
set_tests_properties(installed_program_through_pipes PROPERTIES
                     FIXTURES_REQUIRED veldo_installed RESOURCE_LOCK veldo_install_scratch)
