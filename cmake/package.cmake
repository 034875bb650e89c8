# `make package`: three Debian packages (CPack DEB) of what
# cmake/install.cmake installs, under /usr, one for each component:
#   kesmir          the program, its manual page;
#   libkesmir1      the shared library, with its shlibs file and the
#                   ldconfig trigger;
#   libkesmir-dev   the headers, the static library, the CMake package,
#                   kesmir.pc and the library's manual page.
# Their Depends comes from the shared libraries each links (dpkg-shlibdeps,
# from dpkg-dev). The changelog's first entry gives the maintainer and must
# name the project's version: lintian holds the packages to both.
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
set(CPACK_PACKAGE_CONTACT "${kesmir_maintainer}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file of the package that has a shared library (the library's).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

# Each description's first line is that package's summary. The summary of
# the whole project, which CPack would put before each of them, is left at
# CPack's own default, the one value it does not put there. Debian shows the
# extended descriptions at 80 columns: no line is longer.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kesmir)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION misc)
string(JOIN "\n" CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "${PROJECT_DESCRIPTION}"
  "An 80x25 colour text screen with a framed menu of eight lines, drawn cell"
  "for cell and read key for key on any terminal that terminfo describes.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${kesmir_library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
string(JOIN "\n" CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "Library for DOS-style full-screen menu programs on Linux terminals"
  "An 80x25 colour text console with the keyboard of a PC, a toolkit of frames,"
  "windows and a bar menu, and the Linux terminal it runs on: drawn cell for"
  "cell and read key for key on any terminal that terminfo describes, and"
  "handed back as it was found on every way out."
  "."
  "This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${kesmir_development_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static library needs terminfo's, and kesmir.pc names tinfo.pc.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${kesmir_library_package} (= ${PROJECT_VERSION}), libncurses-dev")
string(JOIN "\n" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "Library for DOS-style full-screen menu programs (development files)"
  "An 80x25 colour text console with the keyboard of a PC, a toolkit of frames,"
  "windows and a bar menu, and the Linux terminal it runs on."
  "."
  "This package holds the headers, the static library, the CMake package"
  "(find_package(kesmir)), the pkg-config file and the manual page kesmir(3).")

# What CPack leaves for Debian's tools to do is done once the packages are
# built (cmake/debian-packages.cmake): the ldconfig trigger, the static
# library without its debugging sections.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-packages.cmake)
set(CPACK_KESMIR_LIBRARY_PACKAGE ${kesmir_library_package})
set(CPACK_KESMIR_DEVELOPMENT_PACKAGE ${kesmir_development_package})
include(CPack)
