// The tty's own control characters, which raw mode turns into plain bytes:
// the shell reads them from the modes found, the key decoder acts on them.
#pragma once

namespace kesmir {

// c_cc[VINTR], [VSUSP], [VQUIT] as found; -1 for one that is disabled.
struct TtyControls {
  int intr = 3;   // Ctrl-C: Ctrl-Break
  int susp = 26;  // Ctrl-Z: suspend
  int quit = 28;  // Ctrl-\: quit
};

}  // namespace kesmir
