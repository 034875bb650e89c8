// The probe that asks whether the terminal repeats a UTF-8 glyph with REP:
// sent at the top of the first picture, which overwrites it, and judged
// from the cursor report that answers it. tmux, for one, takes REP after a
// one-byte glyph but silently drops it after a UTF-8 one; xterm repeats
// either.
#pragma once

#include <string>

#include "terminal_event.h"
#include "terminal_profile.h"

namespace kesmir {

// The probe's bytes: the cursor home, one UTF-8 glyph, REP once, then the
// cursor report `CSI ? 6 n` (whose answer, `CSI ? row ; column R`, xterm
// with a page number after it, cannot be taken for a key).
std::string RepProbe();
// The same, or nothing where the profile rules REP out anyway (no REP, or
// no UTF-8 glyphs to repeat).
std::string RepProbe(const TerminalProfile& profile);
// Whether the cursor report that answered the probe shows REP working: the
// cursor stands after the repeated glyph, in column 3 of row 1.
bool RepProbeWorked(const TerminalEvent& cursor_report);

}  // namespace kesmir
