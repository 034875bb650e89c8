# `make package`: a Debian package (CPack DEB) of what cmake/install.cmake
# installs, under /usr. Its Depends comes from the shared libraries the
# program links (dpkg-shlibdeps, from dpkg-dev). The changelog's first entry
# gives the maintainer and must name the project's version: lintian holds
# the package to both.
set(kesmir_changelog_source ${PROJECT_SOURCE_DIR}/cmake/debian-changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kesmir_changelog_source})
file(STRINGS ${kesmir_changelog_source} kesmir_changelog_head LIMIT_COUNT 1)
if(NOT kesmir_changelog_head MATCHES "^kesmir \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian-changelog begins '${kesmir_changelog_head}': its first "
                      "entry must be version ${PROJECT_VERSION}, the project's")
endif()
file(STRINGS ${kesmir_changelog_source} kesmir_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.*>)  .*$" "\\1" kesmir_maintainer "${kesmir_changelog_trailer}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kesmir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the extended description at 80 columns: no line is longer.
set(CPACK_PACKAGE_DESCRIPTION
    "An 80x25 colour text screen with a framed menu of eight lines, drawn cell\n"
    "for cell and read key for key on any terminal that terminfo describes.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${kesmir_maintainer}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
