#include "rep_probe.h"

namespace kesmir {

// Not asked yet: REP follows one-byte glyphs only.
std::string RepProbe() { return {}; }
bool RepProbeWorked(const TerminalEvent&) { return false; }

}  // namespace kesmir
