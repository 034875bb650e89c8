// The key and colour viewer's screen, on any console: every key pressed
// with its code, scan code and name, the sixteen colours on the eight
// backgrounds, and how long the keyboard has been idle.
#pragma once

#include <kesmir/console.h>

namespace key_viewer {

// Runs the viewer until Esc is pressed twice in a row.
void Run(kesmir::Console& console);

}  // namespace key_viewer
