// The probe that asks whether the terminal repeats a UTF-8 glyph with REP:
// sent at the top of the first picture, which overwrites it, and judged
// from the cursor report that answers it.
#pragma once

#include <string>

#include "terminal_event.h"

namespace kesmir {

// The probe's bytes; empty where the profile rules REP out anyway.
std::string RepProbe();
// Whether the cursor report that answered the probe shows REP working.
bool RepProbeWorked(const TerminalEvent& cursor_report);

}  // namespace kesmir
