// The program's command line: --help and --version answered, and any other
// argument refused, all before a terminal is looked at.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kesmir {

// Exit status for an argument the program does not know.
inline constexpr int kExitBadArgument = 2;
// Exit status when the answer to --help or --version could not be written.
inline constexpr int kExitCannotWrite = 1;

enum class CommandLineAction { kRun, kHelp, kVersion, kBadArgument };

struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  // The first argument not understood, exactly as given.
  std::string bad_argument;
};

// The arguments after the program's name. --help (or -h) and --version may
// come in any number and the first decides; one argument of any other kind
// makes the whole line bad, so nothing runs on a mistyped option.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage: options, keys, exit statuses and the variables that matter.
std::string_view UsageText();
// "kesmir 1.0" and a newline.
std::string VersionText();
// One line naming the argument and --help. Bytes outside printable ASCII are
// shown as \xNN: an argument must not be able to send escape sequences to
// the terminal or break the line.
std::string BadArgumentMessage(std::string_view argument);

// What the program answers without a terminal: the text for standard output,
// the text for standard error and the exit status.
struct CommandLineReply {
  std::string out;
  std::string err;
  int status = 0;
};

// The answer to the command line, or nothing when the menu program is to run.
std::optional<CommandLineReply> ReplyTo(const CommandLine& line);

// Writes a reply and gives the exit status: the reply's own, or
// kExitCannotWrite with a line on err when out could not take the text (a
// full disk, say), so a lost usage never passes for success.
int WriteReply(const CommandLineReply& reply, std::FILE* out, std::FILE* err);

}  // namespace kesmir
