// What the terminal sends besides keys: its answers to the program's
// queries, and the tty's own control characters read in-band (raw mode turns
// the tty's signals off, so its suspend and quit characters arrive as bytes).
#pragma once

#include <bitset>
#include <cstdint>

#include "kesmir/screen.h"

namespace kesmir {

// Tab stops by column, bit c for column c, over the picture's columns.
using TabStops = std::bitset<kColumns + 1>;
// The width of the tab stops a terminal starts with, and the picture uses.
inline constexpr int kTabWidth = 8;

struct TerminalEvent {
  enum class Kind : std::uint8_t {
    kKeyboardFlags,     // CSI ? flags u: the progressive keyboard protocol's flags
    kDeviceAttributes,  // CSI ? ... c: the primary device attributes
    kCursorReport,      // CSI ? row ; column R (or without the ?, when asked)
    kSuspend,           // the tty's suspend character (VSUSP, normally Ctrl-Z)
    kQuit,              // the tty's quit character (VQUIT, normally Ctrl-\)
    kModeReport,        // CSI ? mode ; value $ y: a DEC private mode's state
    kTabStops,          // DCS 2 $ u column / column ... ST: the tab-stop report
  };
  Kind kind = Kind::kDeviceAttributes;
  int flags = 0;   // kKeyboardFlags
  int row = 0;     // kCursorReport
  int column = 0;  // kCursorReport
  // kModeReport: the mode asked about, and whether it is one of ECMA-48's
  // (CSI mode ; value $ y, insert mode among them) rather than DEC's.
  int mode = 0;
  bool ansi_mode = false;
  int value = 0;   // kModeReport: 1 set, 2 reset, 0 unknown (3, 4 permanent)
  TabStops stops;  // kTabStops: the stops in the picture's columns
};

}  // namespace kesmir
