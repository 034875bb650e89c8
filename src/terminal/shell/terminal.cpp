// The terminal as programs get it: OpenTerminal, which hides the Linux
// terminal's parts behind the Terminal interface.
#include "kesmir/terminal.h"

#include "linux_terminal.h"

namespace kesmir {

Terminal::~Terminal() = default;

std::unique_ptr<Terminal> OpenTerminal(const TerminalOptions& options, std::string& why_not) {
  LinuxTerminal::Options open;
  open.choices = options;
  return LinuxTerminal::Open(why_not, open);
}

}  // namespace kesmir
