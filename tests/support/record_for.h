// A terminal record for a renderer under test: the profile the test picks,
// and whether the terminal answered that REP repeats a UTF-8 glyph.
#pragma once

#include "terminal_profile.h"
#include "terminal_record.h"

namespace kesmir::testing {

inline TerminalRecord RecordFor(const TerminalProfile& profile, bool rep_after_utf8 = false) {
  TerminalRecord record;
  record.profile = profile;
  if (rep_after_utf8) record.rep_after_utf8 = Answer::kYes;
  return record;
}

}  // namespace kesmir::testing
