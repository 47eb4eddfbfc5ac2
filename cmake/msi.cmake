# Builds the Windows installer with wixl (Debian's msitools), run by the
# veldo_msi target of a Windows build (cmake/packaging.cmake):
#
#   cmake -DWIXL=<wixl> -DMSIBUILD=<msibuild> -DFAKETIME=<faketime>
#         -DTOUCH=<touch> -DSTRIP=<strip> -DSOURCE=<veldo.wxs.in>
#         -DSTAGE=<folder> -DOUTPUT=<.msi> -DPROGRAM=<veldo.exe>
#         -DREADME=<README.txt> -DLICENCE=<LICENSE.txt> -DICON=<veldo.ico>
#         -DVERSION=<x.y> -DVERSION_DOTS=<x.y.z.w> -P msi.cmake
#
# The same sources give the same .msi bytes. wixl by itself would not: it
# draws a random package code, stamps the summary information with the
# time of the run, and takes the cabinet's file times from the files'. So
# the files are staged with SOURCE_DATE_EPOCH as their time, wixl runs with
# its clock held at that time (faketime), and the package code is set
# afterwards (msibuild) from a hash of what the package holds, which
# differs exactly when the package does, as Windows Installer wants it.

cmake_minimum_required(VERSION 3.21)

# The upgrade code of veldo.wxs.in: the one name of the product across its
# versions, from which the codes of each version are derived.
set(upgrade_code 6D1C0F4E-8F0B-4F6B-9C39-4C2A6E0D7A15)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${PROGRAM} ${STAGE}/veldo.exe)
# As the zip has it (CPACK_STRIP_FILES).
execute_process(COMMAND ${STRIP} ${STAGE}/veldo.exe RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${STRIP} could not strip ${STAGE}/veldo.exe")
endif()
file(COPY_FILE ${README} ${STAGE}/README.txt)
file(COPY_FILE ${LICENCE} ${STAGE}/LICENSE.txt)
file(COPY_FILE ${ICON} ${STAGE}/veldo.ico)

# string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP epoch "%s" UTC)
string(TIMESTAMP clock "%Y-%m-%d %H:%M:%S" UTC)
execute_process(COMMAND ${TOUCH} -d @${epoch} ${STAGE}/veldo.exe ${STAGE}/README.txt
                        ${STAGE}/LICENSE.txt ${STAGE}/veldo.ico RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${TOUCH} could not set the times of the staged files")
endif()

# A new version is a new product, which a major upgrade replaces.
string(UUID VELDO_PRODUCT_CODE NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
set(VELDO_PRODUCT_CODE "{${VELDO_PRODUCT_CODE}}")
# Windows Installer compares three numbers of a version and ignores a fourth.
string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+).*$" "\\1" VELDO_VERSION_DOTS ${VERSION_DOTS})
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE} ${STAGE}/veldo.wxs @ONLY)

set(contents "")
foreach(file veldo.wxs veldo.exe README.txt LICENSE.txt veldo.ico)
  file(SHA256 ${STAGE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
endforeach()
string(UUID package_code NAMESPACE ${upgrade_code} NAME "${contents}" TYPE SHA1 UPPER)

set(held ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${clock}")
execute_process(COMMAND ${held} ${WIXL} --arch x64 -o ${OUTPUT}.new veldo.wxs
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not build ${OUTPUT}")
endif()
# Sets the summary information's subject, author, template and package
# code; the times stay as wixl wrote them.
execute_process(COMMAND ${held} ${MSIBUILD} ${OUTPUT}.new -s "VELDO ${VERSION} installer"
                        "The VELDO developers" "x64;1033" "{${package_code}}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msibuild could not set the package code of ${OUTPUT}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
