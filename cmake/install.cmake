# `cmake --install BUILD --prefix DIR` (or `make install PREFIX=DIR`): the
# program into DIR/bin and its manual page, gzipped as Debian keeps manual
# pages, into DIR/share/man/man1, as GNUInstallDirs lays them out.
include(GNUInstallDirs)

install(TARGETS kesmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# gzip -n leaves the name and time out of the header, so the same page gives
# the same bytes on every build.
find_program(KESMIR_GZIP gzip REQUIRED)
set(kesmir_manual_page ${PROJECT_BINARY_DIR}/kesmir.1.gz)
add_custom_command(
  OUTPUT ${kesmir_manual_page}
  COMMAND ${KESMIR_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/kesmir.1 > ${kesmir_manual_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/kesmir.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(kesmir_manual_page ALL DEPENDS ${kesmir_manual_page})
install(FILES ${kesmir_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
