// A terminal record for a renderer under test: the profile the test picks,
// and whether the terminal answered that REP repeats a UTF-8 glyph. The
// terminal has shown what else the profile uses: its tab stops every 8
// columns where HT is used, autowrap on where a wrap is taken.
#pragma once

#include <cstdlib>
#include <string>

#include "terminal_profile.h"
#include "terminal_record.h"

namespace kesmir::testing {

inline TerminalRecord RecordFor(const TerminalProfile& profile, bool rep_after_utf8 = false) {
  TerminalRecord record;
  record.profile = profile;
  if (rep_after_utf8) record.rep_after_utf8 = Answer::kYes;
  if (profile.tabs) record.tab_probe = Answer::kYes;
  if (profile.wraps) record.autowrap_found = TerminalRecord::kModeSet;
  return record;
}

// What the program reads of the terminfo entry of `term` (TERM set for the
// one call, then as it was), in a UTF-8 locale or an ASCII one.
inline TerminalFacts FactsOfTerm(const std::string& term, bool utf8 = true) {
  const char* was = std::getenv("TERM");
  const std::string saved = was != nullptr ? was : "";
  setenv("TERM", term.c_str(), 1);
  TerminalFacts facts = GatherTerminalFacts();
  if (was != nullptr) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
  facts.utf8 = utf8;
  facts.codeset = utf8 ? "UTF-8" : "ANSI_X3.4-1968";
  return facts;
}

}  // namespace kesmir::testing
