// A terminal record for a renderer under test: the profile the test picks,
// and whether the terminal answered that REP repeats a UTF-8 glyph. The
// terminal has shown what else the profile uses: its tab stops every 8
// columns where HT is used, autowrap on where a wrap is taken.
#pragma once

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

}  // namespace kesmir::testing
