# Installs the build twice and checks what lands where: into a scratch
# DESTDIR under the prefix /usr, as a package build does, and straight into
# another prefix, as a user does. The first copy is left for the test that
# runs the installed program.
#
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<dir> -P install_check.cmake

find_program(GZIP gzip REQUIRED)

set(expected
    bin/veldo
    share/applications/org.example.veldo.desktop)
foreach(size 128 16 22 24 256 32 48 64)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/org.example.veldo.png)
endforeach()
list(APPEND expected
    share/icons/hicolor/scalable/apps/org.example.veldo.svg
    share/doc/veldo/LICENSE
    share/doc/veldo/README.md
    share/doc/veldo/doc/desktop-launch.png
    share/doc/veldo/doc/title-screen.png
    share/man/it/man1/veldo.1.gz
    share/man/man1/veldo.1.gz
    share/metainfo/org.example.veldo.metainfo.xml)
list(SORT expected)

function(check_tree root)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT found)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(FATAL_ERROR "${root} holds\n  ${found}\ninstead of\n  ${wanted}")
  endif()

  foreach(language en it)
    set(page share/man/man1/veldo.1.gz)
    if(language STREQUAL "it")
      set(page share/man/it/man1/veldo.1.gz)
    endif()
    # The gzip header: ID1 ID2 CM FLG MTIME(4). No flag (so no stored file
    # name) and no time, or two installs of the same sources would differ.
    file(READ ${root}/${page} header LIMIT 8 HEX)
    if(NOT header STREQUAL "1f8b080000000000")
      message(FATAL_ERROR "${page}: gzip header ${header}, not 1f8b0800 with no name and no time")
    endif()
    execute_process(COMMAND ${GZIP} -dc ${root}/${page} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    file(READ ${BUILD_DIR}/man/${language}/veldo.1 built)
    if(failed OR NOT text STREQUAL built)
      message(FATAL_ERROR "${page} does not decompress to the page of the build")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})

set(destdir ${SCRATCH}/destdir)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "install into DESTDIR ${destdir} failed")
endif()
# With DESTDIR, nothing outside it: the whole tree is destdir/usr.
file(GLOB top RELATIVE ${destdir} ${destdir}/*)
if(NOT top STREQUAL "usr")
  message(FATAL_ERROR "DESTDIR ${destdir} holds ${top}, not only usr")
endif()
check_tree(${destdir}/usr)

set(prefix ${SCRATCH}/prefix/opt/veldo)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "install into prefix ${prefix} failed")
endif()
check_tree(${prefix})
