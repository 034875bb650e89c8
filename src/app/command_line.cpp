// The program's command line, answered before any terminal is touched.
#include "command_line.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kesmir {
namespace {

// Turns the program's arguments into one action and, for every action but running the menu, into a
// finished reply. ParseCommandLine matches each argument against a fixed table, ReplyTo builds the
// texts and exit status from the result, and WriteReply alone does output. The steps before it
// touch no stream, so they can be called without a console.
struct Option {
  std::string_view name;
  CommandLineAction action;
};

constexpr std::array<Option, 3> kOptions{{
    {"--help", CommandLineAction::kHelp},
    {"-h", CommandLineAction::kHelp},
    {"--version", CommandLineAction::kVersion},
}};

// The match is exact and case-sensitive: "--Help", "--help=x" and an empty argument all give
// nothing.
std::optional<CommandLineAction> Lookup(std::string_view argument) {
  for (const Option& option : kOptions) {
    if (option.name == argument) return option.action;
  }
  return std::nullopt;
}

// Written out verbatim, so a change to kOptions or to an exit status has to be made here as well.
constexpr std::string_view kUsage =
    R"(Usage: kesmir [--help | --version]

A full-screen menu program on an 80x25 colour text screen, drawn cell for
cell and read key for key. Run it in a terminal without arguments; it runs
until you quit from the menu.

Options:
  -h, --help   show this help and exit
  --version    show the version and exit

Keys in the menu:
  Up, Down (or capital H, P)  move the highlight; from the first line to the
                              last and back
  capital O                   highlight Quit
  Enter (or Esc)              run the highlighted line
  a-g, A-G                    run that command at once
  q, Q                        quit
  F1 (or ;)                   the about screen; Enter there starts the
                              animated help screen
  Ctrl-C                      end at once, writing ^C

A command's screen and the about screen each wait for a line ended by Enter
(at most 255 characters are taken); after the help animation any one key
goes back to the menu.

Exit status:
  0    you quit from the menu
  1    it could not start or go on: standard input or output is not a
       terminal, the terminal cannot place the cursor by CSI row;column H
       (TERM=dumb, vt52, tty33), the terminal went away, too little
       memory, or an unexpected error (a message says which)
  2    an argument it does not know
  255  Ctrl-C (the PC's Ctrl-Break)

Environment:
  TERM                     the kind of terminal: its terminfo entry tells
                           the colours and sequences it has
  COLORTERM                truecolor or 24bit selects 24-bit colour
  LC_ALL, LC_CTYPE, LANG   the locale: a UTF-8 one gives the PC's line,
                           block and shade glyphs
)";

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

// kRun doubles as "nothing chosen yet", which works because no option in the table maps to it.
// "--help --version" gives kHelp, while "--help foo" gives kBadArgument with "foo", since a bad
// argument returns at once and drops the action already found.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (const std::string_view argument : arguments) {
    const std::optional<CommandLineAction> action = Lookup(argument);
    if (!action) return {CommandLineAction::kBadArgument, std::string(argument)};
    if (line.action == CommandLineAction::kRun) line.action = *action;
  }
  return line;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  // Starts at 1 to skip the program's name; with argc 0 or 1 the list stays empty and the result
  // is kRun.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ParseCommandLine(arguments);
}

std::string_view UsageText() { return kUsage; }

std::string VersionText() { return std::string("kesmir ") + KESMIR_VERSION + "\n"; }

std::string BadArgumentMessage(std::string_view argument) {
  std::string shown;
  for (const char c : argument) {
    // Plain char may be signed, and a negative value shifted right would index before kHexDigits.
    // As unsigned, 0xe9 splits into 14 and 9 and is shown as \xe9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xf];
    }
  }
  return "kesmir: unknown argument '" + shown + "'; see kesmir --help\n";
}

std::optional<CommandLineReply> ReplyTo(const CommandLine& line) {
  switch (line.action) {
    case CommandLineAction::kRun:
      return std::nullopt;
    case CommandLineAction::kHelp:
      return CommandLineReply{std::string(UsageText()), "", 0};
    case CommandLineAction::kVersion:
      return CommandLineReply{VersionText(), "", 0};
    case CommandLineAction::kBadArgument:
      return CommandLineReply{"", BadArgumentMessage(line.bad_argument), kExitBadArgument};
  }
  // Reached only if action holds a value outside the enumerators handled above.
  return std::nullopt;
}

int WriteReply(const CommandLineReply& reply, std::FILE* out, std::FILE* err) {
  const bool written = std::fwrite(reply.out.data(), 1, reply.out.size(), out) == reply.out.size();
  // fwrite may only fill the buffer, so a full disk can first show at the flush. An empty text
  // passes the size test as 0 == 0, so a bad-argument reply still reaches err below.
  if (!written || std::fflush(out) != 0) {
    // Saved first, because later library calls may change errno.
    const int error = errno;
    std::fprintf(err, "kesmir: cannot write to standard output: %s\n", std::strerror(error));
    return kExitCannotWrite;
  }
  std::fwrite(reply.err.data(), 1, reply.err.size(), err);
  std::fflush(err);
  return reply.status;
}

}  // namespace kesmir
