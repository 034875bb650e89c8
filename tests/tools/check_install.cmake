# Installs the build into a fresh folder and checks that the program and its
# gzipped manual page, copyright file and changelog land in the usual layout:
# bin/, share/man/man1/ and share/doc/kesmir/.
#   cmake -D BUILD_DIR=... -D PREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(wanted bin/kesmir share/man/man1/kesmir.1.gz share/doc/kesmir/copyright
           share/doc/kesmir/changelog.gz)
foreach(path ${wanted})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}\n${out}")
  endif()
endforeach()

# The installed program runs: without a terminal it says so and ends with 1.
execute_process(COMMAND ${PREFIX}/bin/kesmir INPUT_FILE /dev/null
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "terminal")
  message(FATAL_ERROR "the installed program gave ${status}: ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed: ${wanted}")
