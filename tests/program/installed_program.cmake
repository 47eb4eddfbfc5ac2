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
                 -P ${CMAKE_CURRENT_LIST_DIR}/install_check.cmake)
set_tests_properties(install_into_destdir_and_prefix PROPERTIES
                     FIXTURES_SETUP veldo_installed RESOURCE_LOCK veldo_install_scratch)

# The same pipe transcripts and answers to arguments, pointed at the
# installed copy. GoogleTest passes a filter that selects nothing, so a
# renamed suite would empty this run in silence: a run of no test fails.
add_test(NAME installed_program_through_pipes
         COMMAND program_tests "--gtest_filter=ProgramThroughPipes*:CommandLine/*")
set_tests_properties(installed_program_through_pipes PROPERTIES
                     ENVIRONMENT "VELDO_PROGRAM=${VELDO_INSTALL_SCRATCH}/destdir/usr/bin/veldo"
                     FAIL_REGULAR_EXPRESSION "Running 0 tests"
                     FIXTURES_REQUIRED veldo_installed RESOURCE_LOCK veldo_install_scratch)
