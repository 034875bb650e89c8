// What the terminal sends besides keys: its answers to the program's
// queries, and the tty's own control characters read in-band (raw mode turns
// the tty's signals off, so its suspend and quit characters arrive as bytes).
#pragma once

#include <cstdint>

namespace kesmir {

struct TerminalEvent {
  enum class Kind : std::uint8_t {
    kKeyboardFlags,     // CSI ? flags u: the progressive keyboard protocol's flags
    kDeviceAttributes,  // CSI ? ... c: the primary device attributes
    kCursorReport,      // CSI ? row ; column R (or without the ?, when asked)
    kSuspend,           // the tty's suspend character (VSUSP, normally Ctrl-Z)
    kQuit,              // the tty's quit character (VQUIT, normally Ctrl-\)
    kModeReport,        // CSI ? mode ; value $ y: a DEC private mode's state
  };
  Kind kind = Kind::kDeviceAttributes;
  int flags = 0;   // kKeyboardFlags
  int row = 0;     // kCursorReport
  int column = 0;  // kCursorReport
  int mode = 0;    // kModeReport: the mode asked about
  int value = 0;   // kModeReport: 1 set, 2 reset, 0 unknown (3, 4 permanent)
};

}  // namespace kesmir
