# Installation and packages.
#
#   cmake --install <build> [--prefix <dir>]   (DESTDIR honoured)
#   cpack -G DEB  --config <build>/CPackConfig.cmake   <build>/veldo_<version>_<arch>.deb
#   cpack -G ZIP  --config <build>/CPackConfig.cmake   <build>/veldo-<version>-win64.zip,
#                                                      from a Windows build
#
# Everything that the install takes is made by the `veldo` target, so that
# `cmake --build <build> --target veldo` is enough before either command.
#
# What goes where is decided by install components, so that each package takes
# exactly the files its platform expects:
#
#   program   the executable
#   manual    the manual pages, English and Italian, gzip-compressed
#   readme    README.md and the picture it shows; on Windows, README.txt
#   desktop   the desktop entry, the AppStream metadata and the icon in the
#             hicolor theme, by which menus, launchers and software centres
#             show the program (Linux)
#   licence   LICENSE (LICENSE.txt on Windows), for installs that have no
#             Debian copyright file
#   debian    the copyright file, the changelog and, for a static program, the
#             lintian override; only in the .deb (EXCLUDE_FROM_ALL)
#
# A plain install takes program, manual, readme, desktop and licence; the
# .deb takes program, manual, readme, desktop and debian (its copyright file
# holds the licence);
# the zip takes program, readme and licence. cmake/cpack_components.cmake
# chooses them when cpack runs.
#
# Every file is the same for the same sources wherever they are built and
# whatever the umask: the pages are compressed with gzip -n (no name, no time
# in the header), the packages take their times from SOURCE_DATE_EPOCH, and
# cmake/cpack_modes.cmake gives every mode that CPack would take from the
# umask a fixed value.

include(GNUInstallDirs)

set(VELDO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The mode asked for the directories that the install makes; mkdir still
# takes the umask away from it, which cmake/cpack_modes.cmake undoes in the
# packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # MinGW's linker stamps the time of the link into the PE header; without
  # it, veldo.exe is the same bytes for the same sources.
  if(MINGW)
    target_link_options(veldo PRIVATE LINKER:--no-insert-timestamp)
    # The header says which Windows the program needs: Vista (6.0), which
    # brought GetTickCount64 and the console functions it calls, and which
    # its manifest names as the first system it supports. MinGW's default
    # would be XP's 5.2, on which it cannot start. Here and not in the
    # toolchain file, whose linker flags a preset's CMAKE_EXE_LINKER_FLAGS
    # replaces.
    target_link_options(veldo PRIVATE LINKER:--major-subsystem-version=6
                        LINKER:--minor-subsystem-version=0 LINKER:--major-os-version=6
                        LINKER:--minor-os-version=0)
  endif()

  # The version resource, the manifest and the icon, compiled into
  # veldo.exe by the toolchain's resource compiler (windres). The version is
  # the project's, four numbers wide as Windows keeps it.
  enable_language(RC)
  set(version_numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
  foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND version_numbers 0)
    else()
      list(APPEND version_numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN version_numbers "," VELDO_VERSION_COMMAS)
  list(JOIN version_numbers "." VELDO_VERSION_DOTS)
  set(VELDO_ICON ${VELDO_PACKAGING_DIR}/windows/veldo.ico)
  set(VELDO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/windows/veldo.exe.manifest)
  configure_file(${VELDO_PACKAGING_DIR}/windows/veldo.exe.manifest.in ${VELDO_MANIFEST} @ONLY)
  configure_file(${VELDO_PACKAGING_DIR}/windows/veldo.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/windows/veldo.rc @ONLY)
  target_sources(veldo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/windows/veldo.rc)
  # windres sees only the .rc's own text; the files it takes in are named here.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/windows/veldo.rc PROPERTIES
                              OBJECT_DEPENDS "${VELDO_ICON};${VELDO_MANIFEST}")
  # A zip for Windows users: the program and its two plain texts side by
  # side, with Windows line ends, since Notepad before Windows 10 shows a
  # file of bare LFs as one line. The sources keep LF; the copies are made
  # again whenever a source changes.
  # A @PROJECT_VERSION@ in the text becomes the project's version.
  function(veldo_crlf_copy source output)
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  veldo_crlf_copy(${VELDO_PACKAGING_DIR}/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt)
  veldo_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt)

  install(TARGETS veldo RUNTIME DESTINATION . COMPONENT program)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt DESTINATION . COMPONENT readme)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt DESTINATION . COMPONENT licence)

  # The installer, <build>/veldo-<version>-win64.msi, from the same files as
  # the zip: `cmake --build <build> --target veldo_msi`. Made on Linux by
  # wixl, with msibuild and faketime for its reproducibility (cmake/msi.cmake).
  find_program(VELDO_WIXL wixl)
  find_program(VELDO_MSIBUILD msibuild)
  find_program(VELDO_FAKETIME faketime)
  find_program(VELDO_TOUCH touch)
  if(VELDO_WIXL AND VELDO_MSIBUILD AND VELDO_FAKETIME AND VELDO_TOUCH AND CMAKE_STRIP)
    set(msi ${CMAKE_BINARY_DIR}/veldo-${PROJECT_VERSION}-win64.msi)
    set(msi_inputs ${VELDO_PACKAGING_DIR}/windows/veldo.wxs.in
        ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt
        ${VELDO_ICON} ${CMAKE_CURRENT_LIST_DIR}/msi.cmake)
    add_custom_command(
      OUTPUT ${msi}
      COMMAND ${CMAKE_COMMAND} -DWIXL=${VELDO_WIXL} -DMSIBUILD=${VELDO_MSIBUILD}
              -DFAKETIME=${VELDO_FAKETIME} -DTOUCH=${VELDO_TOUCH} -DSTRIP=${CMAKE_STRIP}
              -DSOURCE=${VELDO_PACKAGING_DIR}/windows/veldo.wxs.in
              -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/msi -DOUTPUT=${msi} -DPROGRAM=$<TARGET_FILE:veldo>
              -DREADME=${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt
              -DLICENCE=${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt -DICON=${VELDO_ICON}
              -DVERSION=${PROJECT_VERSION} -DVERSION_DOTS=${VELDO_VERSION_DOTS}
              -P ${CMAKE_CURRENT_LIST_DIR}/msi.cmake
      DEPENDS veldo ${msi_inputs}
      COMMENT "Building the installer ${msi}"
      VERBATIM)
    add_custom_target(veldo_msi DEPENDS ${msi})
  else()
    message(STATUS "No wixl, msibuild or faketime (Debian: wixl msitools faketime): "
                   "no target veldo_msi for the installer")
  endif()
else()
  find_program(VELDO_GZIP gzip REQUIRED)

  # Compressed as Debian's dh_compress does: the best compression, and no
  # file name or time stored in the gzip header.
  function(veldo_gzip_file source output)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${VELDO_GZIP} -9nkf ${source}
      DEPENDS ${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
  endfunction()

  # The pages carry the project's version in their footer.
  set(man_en ${CMAKE_CURRENT_BINARY_DIR}/man/en/veldo.1)
  set(man_it ${CMAKE_CURRENT_BINARY_DIR}/man/it/veldo.1)
  configure_file(${PROJECT_SOURCE_DIR}/doc/veldo.1.in ${man_en} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/doc/veldo.it.1.in ${man_it} @ONLY)
  veldo_gzip_file(${man_en} ${man_en}.gz)
  veldo_gzip_file(${man_it} ${man_it}.gz)

  # The .deb's changelog must name the package's version in its latest entry;
  # a release that changes one without the other stops here.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
  file(STRINGS ${VELDO_PACKAGING_DIR}/debian/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^veldo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog starts with \"${changelog_top}\"; "
                        "its latest entry must be for version ${PROJECT_VERSION}")
  endif()
  configure_file(${VELDO_PACKAGING_DIR}/debian/changelog ${changelog} COPYONLY)
  veldo_gzip_file(${changelog} ${changelog}.gz)

  # Part of the program's target: the install needs them, and the documented
  # way to a package builds only that target.
  add_custom_target(veldo_documents DEPENDS ${man_en}.gz ${man_it}.gz ${changelog}.gz)
  add_dependencies(veldo veldo_documents)

  install(TARGETS veldo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${man_en}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  install(FILES ${man_it}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1 COMPONENT manual)
  # The installed README links only to what is installed beside it: every
  # other link of the source tree's (to the Windows README, the developers'
  # documents, the scripts) becomes the path it names, as text.
  set(readme ${CMAKE_CURRENT_BINARY_DIR}/doc/README.md)
  file(READ ${PROJECT_SOURCE_DIR}/README.md text)
  string(REGEX MATCHALL "\\[[^]\n]*\\]\\([^)\n]*\\)" links "${text}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\[(.*)\\]\\((.*)\\)$" "\\1" label "${link}")
    string(REGEX REPLACE "^\\[(.*)\\]\\((.*)\\)$" "\\2" target "${link}")
    if(target MATCHES "^[a-z]+:" OR target STREQUAL "doc/title-screen.png" OR
       target STREQUAL "doc/desktop-launch.png")
      continue()
    elseif(label STREQUAL target)
      set(plain "`${target}`")
    else()
      set(plain "${label} (`${target}`)")
    endif()
    string(REPLACE "${link}" "${plain}" text "${text}")
  endforeach()
  file(WRITE ${readme}.new "${text}")
  file(COPY_FILE ${readme}.new ${readme} ONLY_IF_DIFFERENT)
  file(REMOVE ${readme}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${readme} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT readme)
  # Where README.md's links to them lead.
  install(FILES ${PROJECT_SOURCE_DIR}/doc/title-screen.png ${PROJECT_SOURCE_DIR}/doc/desktop-launch.png
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT readme)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT licence)

  # The desktop's view of the program, all under one reverse-DNS name, that
  # of the project's web address: the entry opens it in a terminal, whose
  # window closes when the run ends after its closing wait.
  set(desktop_id org.example.veldo)
  # The metadata's release is the package's: its version, and the date of
  # the changelog entry that names that version, so that the same sources
  # give the same file whenever they are built.
  file(STRINGS ${VELDO_PACKAGING_DIR}/debian/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/debian/changelog: no date in \"${changelog_trailer}\"")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month LESS 0)
    message(FATAL_ERROR "packaging/debian/changelog: no month in \"${changelog_trailer}\"")
  endif()
  math(EXPR month "${month} + 1")
  string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
  string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
  set(VELDO_RELEASE_DATE ${year}-${month}-${day})
  set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/linux/${desktop_id}.metainfo.xml)
  configure_file(${VELDO_PACKAGING_DIR}/linux/${desktop_id}.metainfo.xml.in ${metainfo} @ONLY)

  install(FILES ${VELDO_PACKAGING_DIR}/linux/${desktop_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
  set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${VELDO_PACKAGING_DIR}/icons/${desktop_id}.svg DESTINATION ${hicolor}/scalable/apps
          COMPONENT desktop)
  # The sizes that packaging/icons/make_icons.sh makes from the drawing.
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${VELDO_PACKAGING_DIR}/icons/${desktop_id}.${size}.png
            DESTINATION ${hicolor}/${size}x${size}/apps RENAME ${desktop_id}.png COMPONENT desktop)
  endforeach()

  install(FILES ${VELDO_PACKAGING_DIR}/debian/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  # A statically linked program is an error to lintian unless overridden; the
  # override, with its reason, goes in only when the program has no shared
  # library to load, whatever option or flag made it so.
  find_program(VELDO_READELF NAMES ${CMAKE_READELF} readelf REQUIRED)
  install(CODE "
    set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/veldo\")
    execute_process(COMMAND \"${VELDO_READELF}\" --dynamic \"\${program}\"
                    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"readelf cannot read \${program}\")
    endif()
    if(NOT dynamic MATCHES \"\\\\(NEEDED\\\\)\")
      file(INSTALL \"${VELDO_PACKAGING_DIR}/debian/lintian-overrides\"
           DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
           RENAME veldo PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()"
    COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# The package.
set(CPACK_PACKAGE_NAME veldo)
set(CPACK_PACKAGE_VENDOR "The VELDO developers")
set(CPACK_PACKAGE_CONTACT "VELDO developers <veldo@veldo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "every factor pair of a whole number, at an Italian text console")
set(CPACK_PACKAGE_DESCRIPTION
    "VELDO asks for one whole number N below 9 x 10^18 and lists every way of
writing it as a product a x b with 2 <= a <= b, in ascending order of a + b,
each pair in a block of its own; then either the verdict NUMERO PRIMO! or
a numbered summary of all the pairs, which pauses for a key after every
twenty lines. The interface is in Italian; the manual page is in English and
in Italian.

The pairs come from the prime factorization of N (trial division, the
Baillie-PSW primality test, Pollard-Brent rho and elliptic curves), so that
any N takes a few milliseconds. Standard input and output may be pipes or
files: then nothing waits for a key.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack says win64 only for MSVC's 64-bit compiler; MinGW's is 64-bit too.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the binary as built: none when it is static.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The packages land in the build folder, wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

# Read by cpack, which passes on only variables named CPACK_*.
set(CPACK_VELDO_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_components.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_modes.cmake)

include(CPack)
