// The program on a Linux terminal: the one place that picks the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "command_line.h"
#include "kesmir/console.h"
#include "kesmir/terminal.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

namespace {

// What stopped the program, in words that need no memory of their own.
const char* WhatStopped(const std::exception_ptr& error) {
  // No exception at all: there was no memory left even to make one.
  if (!error) return "out of memory";
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "stopped by an unexpected error";
  }
}

// "kesmir: " and the words, one line on standard error, by plain writes: a
// program out of memory may have none left for a stream's buffer.
void SayWhy(const char* words) {
  for (const char* part : {"kesmir: ", words, "\n"}) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, part, std::strlen(part));
  }
}

// An error that nothing caught, or that could not even be thrown: one line,
// and status 1. The exit hands the terminal back where it was taken.
[[noreturn]] void OnTerminate() {
  SayWhy(WhatStopped(std::current_exception()));
  std::exit(1);
}

int Run(int argc, char** argv) {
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
    SayWhy(why_not.c_str());
    return 1;
  }
  kesmir::Console console(*terminal);
  kesmir::Toolkit toolkit(console);
  kesmir::MenuProgram program(console, toolkit);
  program.Start();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(OnTerminate);
  try {
    return Run(argc, argv);
  } catch (...) {
    // The terminal went back as the error left Run; the line goes under it.
    SayWhy(WhatStopped(std::current_exception()));
    return 1;
  }
}
