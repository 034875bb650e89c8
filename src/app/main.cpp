// The program on a Linux terminal: the one place that picks the terminal.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "kesmir/console.h"
#include "kesmir/toolkit.h"
#include "linux_terminal.h"
#include "menu_program.h"

int main(int argc, char** argv) {
  // --help, --version and a bad argument are answered before the terminal is
  // looked at: they need none, and a bad one leaves it untouched.
  const kesmir::CommandLine line = kesmir::ParseCommandLine(argc, argv);
  if (const std::optional<kesmir::CommandLineReply> reply = kesmir::ReplyTo(line)) {
    return kesmir::WriteReply(*reply, stdout, stderr);
  }

  std::setlocale(LC_CTYPE, "");  // UTF-8 glyphs only where the locale says so

  std::string why_not;
  std::unique_ptr<kesmir::LinuxTerminal> terminal = kesmir::LinuxTerminal::Open(why_not);
  if (!terminal) {
    std::fprintf(stderr, "kesmir: %s\n", why_not.c_str());
    return 1;
  }
  try {
    kesmir::Console console(*terminal);
    kesmir::Toolkit toolkit(console);
    kesmir::MenuProgram program(console, toolkit);
    program.Start();
  } catch (const std::exception& error) {
    terminal->HandBack();
    std::fprintf(stderr, "kesmir: %s\n", error.what());
  } catch (...) {
    terminal->HandBack();
    std::fprintf(stderr, "kesmir: stopped by an unexpected error\n");
  }
  return 1;
}
