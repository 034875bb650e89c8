# Installs the build into a fresh folder and checks that the program and its
# gzipped manual page, copyright file and changelog land in the usual layout
# (bin/, share/man/man1/ and share/doc/kesmir/), and the library beside
# them: its shared and static files, the public headers and no other, the
# CMake package and the pkg-config file, its manual page and reference.
#   cmake -D BUILD_DIR=... -D PREFIX=... -D LIBDIR=... -D INCLUDE_DIR=...
#         -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(wanted bin/kesmir share/man/man1/kesmir.1.gz share/doc/kesmir/copyright
           share/doc/kesmir/changelog.gz ${LIBDIR}/libkesmir.so.1 ${LIBDIR}/libkesmir.so
           ${LIBDIR}/libkesmir.a include/kesmir/kesmir.h ${LIBDIR}/cmake/kesmir/kesmirConfig.cmake
           ${LIBDIR}/cmake/kesmir/kesmirConfigVersion.cmake ${LIBDIR}/pkgconfig/kesmir.pc
           share/man/man3/kesmir.3.gz share/doc/libkesmir-dev/library.md
           share/doc/libkesmir1/copyright share/doc/libkesmir-dev/copyright)
foreach(path ${wanted})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}\n${out}")
  endif()
endforeach()

# The public headers, and not one of the private ones.
file(GLOB installed RELATIVE ${PREFIX}/include/kesmir ${PREFIX}/include/kesmir/*)
file(GLOB public RELATIVE ${INCLUDE_DIR}/kesmir ${INCLUDE_DIR}/kesmir/*.h)
list(SORT installed)
list(SORT public)
if(NOT installed STREQUAL public)
  message(FATAL_ERROR "installed headers: ${installed}\nnot the public ones: ${public}")
endif()

# The installed program runs: without a terminal it says so and ends with 1.
execute_process(COMMAND ${PREFIX}/bin/kesmir INPUT_FILE /dev/null
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "terminal")
  message(FATAL_ERROR "the installed program gave ${status}: ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed: ${wanted}")
