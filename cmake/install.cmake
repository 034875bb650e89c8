# `cmake --install BUILD --prefix DIR` (or `make install PREFIX=DIR`): the
# program into DIR/bin, its manual page, gzipped as Debian keeps manual
# pages, into DIR/share/man/man1, and its copyright file and changelog into
# DIR/share/doc/kesmir, as GNUInstallDirs lays them out.
include(GNUInstallDirs)

install(TARGETS kesmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# gzip -n leaves the name and time out of the header, so the same file gives
# the same bytes on every build.
find_program(KESMIR_GZIP gzip REQUIRED)
set(kesmir_manual_page ${PROJECT_BINARY_DIR}/kesmir.1.gz)
set(kesmir_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${kesmir_manual_page}
  COMMAND ${KESMIR_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/kesmir.1 > ${kesmir_manual_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/kesmir.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(
  OUTPUT ${kesmir_changelog}
  COMMAND ${KESMIR_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian-changelog > ${kesmir_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian-changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(kesmir_docs ALL DEPENDS ${kesmir_manual_page} ${kesmir_changelog})
install(FILES ${kesmir_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE so that the text is written once: each line indented
# by one blank, an empty line as " .".
set(kesmir_licence ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kesmir_licence})
file(READ ${kesmir_licence} kesmir_licence_text)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]*)\n" kesmir_copyright_line "${kesmir_licence_text}")
set(kesmir_copyright_holder "${CMAKE_MATCH_1}")
string(FIND "${kesmir_licence_text}" "${kesmir_copyright_line}" kesmir_at)
string(LENGTH "${kesmir_copyright_line}" kesmir_length)
math(EXPR kesmir_at "${kesmir_at} + ${kesmir_length}")
string(SUBSTRING "${kesmir_licence_text}" ${kesmir_at} -1 kesmir_licence_text)
string(STRIP "${kesmir_licence_text}" kesmir_licence_text)
string(REPLACE "\n\n" "\n.\n" kesmir_licence_text "${kesmir_licence_text}")
string(REPLACE "\n" "\n " kesmir_licence_text " ${kesmir_licence_text}")
set(kesmir_copyright ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${kesmir_copyright}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kesmir
Comment: The MIT licence, which Debian calls Expat; LICENSE at the root of
 the source holds the same text.

Files: *
Copyright: ${kesmir_copyright_holder}
License: Expat

License: Expat
${kesmir_licence_text}
")
install(FILES ${kesmir_copyright} ${kesmir_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
