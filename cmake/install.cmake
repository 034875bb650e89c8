# `cmake --install BUILD --prefix DIR` (or `make install PREFIX=DIR`), as
# GNUInstallDirs lays it out, in three components, one Debian package each
# (cmake/package.cmake):
#   program      bin/kesmir, its manual page (gzipped, as Debian keeps them)
#                in share/man/man1, its copyright file and changelog in
#                share/doc/kesmir;
#   library      lib/libkesmir.so.1, its copyright file and changelog in
#                share/doc/libkesmir1;
#   development  the public headers in include/kesmir, lib/libkesmir.so and
#                lib/libkesmir.a, the CMake package (lib/cmake/kesmir: the
#                targets kesmir::kesmir and kesmir::kesmir_static, the
#                version file), lib/pkgconfig/kesmir.pc, the library's manual
#                page in share/man/man3, the reference of the interface
#                (docs/library.md), a copyright file and changelog in
#                share/doc/libkesmir-dev.
# Inside another project only the library and its development files are
# installed, and only where that project asks for them (KESMIR_INSTALL).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(kesmir_library_package libkesmir${PROJECT_VERSION_MAJOR})
set(kesmir_development_package libkesmir-dev)

# ---------------------------------------------------------------- library

set(kesmir_installed kesmir_static)
if(TARGET kesmir_shared)
  list(APPEND kesmir_installed kesmir_shared)
endif()
# Shared libraries are not executable (Debian holds them to 0644).
install(TARGETS ${kesmir_installed} EXPORT kesmirTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${kesmir_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kesmir
        COMPONENT development)

set(kesmir_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kesmir)
install(EXPORT kesmirTargets NAMESPACE kesmir:: DESTINATION ${kesmir_cmake_dir}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kesmirConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kesmirConfig.cmake
                              INSTALL_DESTINATION ${kesmir_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kesmirConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kesmirConfig.cmake
              ${PROJECT_BINARY_DIR}/kesmirConfigVersion.cmake
        DESTINATION ${kesmir_cmake_dir} COMPONENT development)

# kesmir.pc finds the prefix from where it stands, so that the same file
# serves wherever the tree is installed.
set(kesmir_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH kesmir_pc_prefix /root/${kesmir_pc_dir} /root)
string(REGEX REPLACE "/$" "" kesmir_pc_prefix "\${pcfiledir}/${kesmir_pc_prefix}")
# terminfo only for the static library (pkg-config --static): by name, not
# by tinfo.pc, whose compile flags would reach every program.
set(kesmir_pc_private "")
if(kesmir_tinfo_name)
  set(kesmir_pc_private "Libs.private: -l${kesmir_tinfo_name}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kesmir.pc.in ${PROJECT_BINARY_DIR}/kesmir.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kesmir.pc DESTINATION ${kesmir_pc_dir}
        COMPONENT development)

if(NOT KESMIR_PROGRAM)
  return()
endif()

# ---------------------------------------------------------------- program

install(TARGETS kesmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# gzip -n leaves the name and time out of the header, so the same file gives
# the same bytes on every build.
find_program(KESMIR_GZIP gzip REQUIRED)
function(kesmir_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${KESMIR_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
set(kesmir_manual_page ${PROJECT_BINARY_DIR}/kesmir.1.gz)
set(kesmir_library_page ${PROJECT_BINARY_DIR}/kesmir.3.gz)
set(kesmir_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
kesmir_gzip(${PROJECT_SOURCE_DIR}/docs/kesmir.1 ${kesmir_manual_page})
kesmir_gzip(${PROJECT_SOURCE_DIR}/docs/kesmir.3 ${kesmir_library_page})
kesmir_gzip(${PROJECT_SOURCE_DIR}/cmake/debian-changelog ${kesmir_changelog})
add_custom_target(kesmir_docs ALL DEPENDS ${kesmir_manual_page} ${kesmir_library_page}
                                          ${kesmir_changelog})
install(FILES ${kesmir_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${kesmir_library_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
        COMPONENT development)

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
# Every package carries both in its own folder, as Debian wants.
foreach(component_package IN ITEMS "program;kesmir" "library;${kesmir_library_package}"
                                   "development;${kesmir_development_package}")
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${kesmir_copyright} ${kesmir_changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
# The reference of the interface, from the headers' own comments.
install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${kesmir_development_package}
        COMPONENT development)
