// The program on a Linux terminal: the one place that picks the terminal.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "kesmir/console.h"
#include "kesmir/terminal.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

int main(int argc, char** argv) {
  // --help, --version and a bad argument are answered before the terminal is
  // looked at: they need none, and a bad one leaves it untouched.
  const kesmir::CommandLine line = kesmir::ParseCommandLine(argc, argv);
  if (const std::optional<kesmir::CommandLineReply> reply = kesmir::ReplyTo(line)) {
    return kesmir::WriteReply(*reply, stdout, stderr);
  }

  // UTF-8 glyphs only where the locale the environment names says so; the
  // last picture stays at the end, and Ctrl-Break ends with 255.
  const kesmir::TerminalOptions options{.program_name = "kesmir"};
  std::string why_not;
  std::unique_ptr<kesmir::Terminal> terminal = kesmir::OpenTerminal(options, why_not);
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
