# `cmake --install BUILD --prefix DIR`: the program into DIR/bin and its
# manual page into DIR/share/man/man1, as GNUInstallDirs lays them out.
include(GNUInstallDirs)

if(TARGET kesmir)
  install(TARGETS kesmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/kesmir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
