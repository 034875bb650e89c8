# Formats the manual page with every warning on; any warning fails, and so
# does a page that lacks the sections a reader looks for.
#   cmake -D GROFF=... -D PAGE=... [-D SECTIONS=...] -P check_manual_page.cmake
# SECTIONS: the sections the page must have, the program's page's by default.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${status}):\n${warnings}")
endif()
file(READ ${PAGE} page)
if(NOT DEFINED SECTIONS)
  set(SECTIONS NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SCREENS "EXIT STATUS"
               "\"WHAT A TERMINAL NEEDS\"" ENVIRONMENT)
endif()
foreach(section ${SECTIONS})
  string(FIND "${page}" ".SH ${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page has no section ${section}")
  endif()
endforeach()
