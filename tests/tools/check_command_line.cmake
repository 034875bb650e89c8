# Runs the program with no terminal (standard input /dev/null, output and
# errors to files) and checks each answer: what goes to standard output,
# what to standard error, and the exit status.
#   cmake -D KESMIR=path/to/kesmir -D WORK_DIR=... -P check_command_line.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# expect(NAME STATUS OUT_REGEX ERR_REGEX ARG...): an empty regex means the
# stream must be empty.
function(expect name status out_regex err_regex)
  execute_process(COMMAND ${KESMIR} ${ARGN} INPUT_FILE /dev/null
                  OUTPUT_FILE ${WORK_DIR}/${name}.out ERROR_FILE ${WORK_DIR}/${name}.err
                  RESULT_VARIABLE got TIMEOUT 10)
  file(READ ${WORK_DIR}/${name}.out out)
  file(READ ${WORK_DIR}/${name}.err err)
  set(wrong "")
  if(NOT got STREQUAL "${status}")
    string(APPEND wrong " status ${got} (wanted ${status});")
  endif()
  foreach(stream out err)
    if("${${stream}_regex}" STREQUAL "")
      if(NOT "${${stream}}" STREQUAL "")
        string(APPEND wrong " ${stream} should be empty;")
      endif()
    elseif(NOT "${${stream}}" MATCHES "${${stream}_regex}")
      string(APPEND wrong " ${stream} does not match '${${stream}_regex}';")
    endif()
  endforeach()
  if(wrong)
    set(failures "${failures}\n${name}:${wrong}\n  out: ${out}\n  err: ${err}" PARENT_SCOPE)
  else()
    message(STATUS "${name}: status ${got} as wanted")
  endif()
endfunction()

set(usage "^Usage: kesmir \\[--help \\| --version\\]\n.*Keys in the menu:.*Exit status:.*  0 .*  1 .*  2 .*  255 .*TERM.*COLORTERM.*LANG.*\n$")
expect(help 0 "${usage}" "" --help)
expect(short_help 0 "${usage}" "" -h)
expect(version 0 "^kesmir 1\\.0\n$" "" --version)
expect(help_then_version 0 "${usage}" "" --help --version)
expect(bogus 2 "" "^kesmir: unknown argument '--bogus'; see kesmir --help\n$" --bogus)
expect(bogus_after_help 2 "" "^kesmir: unknown argument 'extra'; see kesmir --help\n$" --help extra)
# An escape sequence in an argument reaches the terminal only as text.
string(ASCII 27 escape)
expect(escape_in_argument 2 "" "^kesmir: unknown argument '\\\\x1b\\[2J'; see kesmir --help\n$"
       "${escape}[2J")
# Without arguments and without a terminal: the one-line refusal, status 1.
expect(no_terminal 1 "" "^kesmir: .*terminal\n$")

# A usage that cannot be written is a failure, never status 0.
if(EXISTS /dev/full)
  execute_process(COMMAND ${KESMIR} --help INPUT_FILE /dev/null OUTPUT_FILE /dev/full
                  ERROR_VARIABLE err RESULT_VARIABLE got TIMEOUT 10)
  if(NOT got EQUAL 1 OR NOT err MATCHES "^kesmir: cannot write to standard output: ")
    set(failures "${failures}\nhelp_to_full_disk: status ${got}, err: ${err}")
  else()
    message(STATUS "help_to_full_disk: status 1 as wanted")
  endif()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
