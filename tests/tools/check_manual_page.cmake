# Formats the manual page with every warning on; any warning fails, and so
# does a page that lacks the sections a reader looks for.
#   cmake -D GROFF=... -D PAGE=... -P check_manual_page.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${status}):\n${warnings}")
endif()
file(READ ${PAGE} page)
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SCREENS "EXIT STATUS" "\"WHAT A TERMINAL NEEDS\""
        ENVIRONMENT)
  string(FIND "${page}" ".SH ${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page has no section ${section}")
  endif()
endforeach()
