# Read by cpack twice (CPACK_PRE_BUILD_SCRIPTS, CPACK_POST_BUILD_SCRIPTS):
# every mode in a package that CPack would take from the umask of whoever
# runs it is set here, so that the same sources give the same package bytes
# under umask 077, 022 or 002.
#
# Before the packages are made: the directories of the staging tree. CPack
# and the install make them with mkdir, which takes the umask away from the
# mode asked for.
#
# After: the three members of a .deb's ar archive. CPack writes them as
# files under the umask and stores each file's mode in the member's header.

if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TOPLEVEL_DIRECTORY}/*")
  set(directories "")
  foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND directories "${path}")
    endif()
  endforeach()
  if(directories)
    file(CHMOD ${directories} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  return()
endif()

find_program(VELDO_DD dd REQUIRED)
# The ar header of a member, 60 bytes: name (16), time (12), owner (6),
# group (6), mode (8, octal), size (10), then a backquote and a newline.
# A member's data is padded to an even length.
set(member_mode "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${member_mode}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" package_size)
  set(header 8)
  while(header LESS package_size)
    file(READ "${package}" fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 40 8 mode)
    string(SUBSTRING "${fields}" 48 10 size)
    string(SUBSTRING "${fields}" 58 2 end)
    string(STRIP "${size}" size)
    if(NOT end STREQUAL "`\n" OR NOT mode MATCHES "^100[0-7][0-7][0-7]  $"
       OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header of a plain file at byte ${header}")
    endif()
    math(EXPR mode_at "${header} + 40")
    execute_process(
      COMMAND "${VELDO_DD}" "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE "${member_mode}"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: cannot set the mode of the member at byte ${header}")
    endif()
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
file(REMOVE "${member_mode}")
