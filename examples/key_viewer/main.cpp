// key-viewer: the key and colour viewer on the terminal. Ctrl-C comes as a
// key to look at, and the screen the user had comes back at the end.
#include <kesmir/kesmir.h>

#include <cstdio>

#include "key_viewer.h"

int main() {
  const kesmir::TerminalOptions options{.program_name = "key-viewer",
                                        .on_break = kesmir::BreakAction::kKey,
                                        .at_end = kesmir::ScreenAtEnd::kScreenBefore};
  std::string why_not;
  std::unique_ptr<kesmir::Terminal> terminal = kesmir::OpenTerminal(options, why_not);
  if (!terminal) {
    std::fprintf(stderr, "key-viewer: %s\n", why_not.c_str());
    return 1;
  }
  kesmir::Console console(*terminal);
  key_viewer::Run(console);
}
