// The command line: what each argument list asks for, the texts it answers
// with, and how a reply is written when standard output fails.
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kesmir {
namespace {

// One row of the parser table. The arguments exclude the program's name, and bad_argument stays
// empty unless the action is kBadArgument. The name becomes the test's suffix, so it must be
// unique in the table and hold nothing but letters, digits and underscores.
struct ParseCase {
  const char* name;
  std::vector<std::string_view> arguments;
  CommandLineAction action;
  std::string bad_argument;
  // GoogleTest finds this through argument-dependent lookup and prints the row's name in place of
  // a dump of its bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesTheActionAndTheFirstBadArgument) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.bad_argument, c.bad_argument);
}

using enum CommandLineAction;
// Two rules meet in these rows. Among valid options the first decides, so --version -h gives
// kVersion; but a bad argument wins wherever it stands, so --help x gives kBadArgument with "x".
// For the empty argument bad_argument is "" as in a good row, and the action alone tells them
// apart.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineTest,
    ::testing::Values(ParseCase{"none_runs_the_menu", {}, kRun, ""},
                      ParseCase{"long_help", {"--help"}, kHelp, ""},
                      ParseCase{"short_help", {"-h"}, kHelp, ""},
                      ParseCase{"version", {"--version"}, kVersion, ""},
                      ParseCase{
                          "first_of_help_and_version_decides", {"--version", "-h"}, kVersion, ""},
                      ParseCase{"help_twice", {"--help", "--help"}, kHelp, ""},
                      ParseCase{"unknown_option", {"--bogus"}, kBadArgument, "--bogus"},
                      ParseCase{"bad_after_help_still_bad", {"--help", "x"}, kBadArgument, "x"},
                      ParseCase{"first_bad_is_named", {"-x", "-y"}, kBadArgument, "-x"},
                      ParseCase{"empty_argument", {""}, kBadArgument, ""},
                      ParseCase{"lone_dash", {"-"}, kBadArgument, "-"},
                      ParseCase{"double_dash", {"--"}, kBadArgument, "--"},
                      ParseCase{"capitals_differ", {"--HELP"}, kBadArgument, "--HELP"},
                      ParseCase{"help_with_a_value", {"--help=all"}, kBadArgument, "--help=all"},
                      ParseCase{"short_options_run_together", {"-hv"}, kBadArgument, "-hv"},
                      ParseCase{"single_dash_version", {"-version"}, kBadArgument, "-version"}),
    [](const ::testing::TestParamInfo<ParseCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(ParseCommandLineTest, TakesArgvAfterTheProgramName) {
  // The program's name is itself spelled as an option, so a parser that read argv[0] would give
  // kVersion for both counts. With a count of 1, --help lies beyond the end and must be ignored
  // too.
  const char* const argv[] = {"--version", "--help", nullptr};
  EXPECT_EQ(ParseCommandLine(1, argv).action, kRun) << "argv[0] is the program's name";
  EXPECT_EQ(ParseCommandLine(2, argv).action, kHelp);
}

// The argument holds the raw bytes as typed; shown is what must appear between the quotes of the
// message.
struct MessageCase {
  const char* name;
  std::string argument;
  std::string shown;
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class BadArgumentMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BadArgumentMessageTest, IsOneSafeLineNamingTheArgumentAndHelp) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(BadArgumentMessage(c.argument),
            "kesmir: unknown argument '" + c.shown + "'; see kesmir --help\n");
}

// Control bytes and bytes from 0x7f up appear as \x and two lowercase hex digits, byte by byte: a
// newline (10) becomes \x0a, and the two bytes of one UTF-8 letter become two escapes. Quotes and
// backslashes pass unchanged. The code_zero row gives its length of 3 because a plain literal
// would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadArgumentMessageTest,
    ::testing::Values(MessageCase{"plain", "--bogus", "--bogus"}, MessageCase{"empty", "", ""},
                      MessageCase{"escape_sequence", "\x1b[2J", "\\x1b[2J"},
                      MessageCase{"newline_kept_on_one_line", "a\nb", "a\\x0ab"},
                      MessageCase{"delete_and_c1_control", "\x7f\x9b", "\\x7f\\x9b"},
                      MessageCase{"utf8_bytes", "\xc3\xa9", "\\xc3\\xa9"},
                      MessageCase{"code_zero", std::string("a\0b", 3), "a\\x00b"},
                      MessageCase{"quote_and_backslash", "it's\\", "it's\\"}),
    [](const ::testing::TestParamInfo<MessageCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(UsageTextTest, NamesTheOptionsKeysStatusesAndVariables) {
  const std::string_view usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: kesmir [--help | --version]\n"));
  // The newline and two spaces before each status pin it to the start of a line, so "\n  0 "
  // cannot match a digit inside some other number.
  for (const std::string_view part :
       {"-h, --help", "--version", "F1", "Ctrl-C", "255 characters", "\n  0 ", "\n  1 ", "\n  2 ",
        "\n  255 ", "TERM", "COLORTERM", "LC_ALL", "LANG"}) {
    EXPECT_NE(usage.find(part), std::string_view::npos) << part;
  }
}

TEST(UsageTextTest, FitsAnEightyColumnTerminal) {
  const std::string_view usage = UsageText();
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    // This must stop the test, not just record a failure: with end at npos, end + 1 wraps to 0 and
    // the loop would start over forever.
    ASSERT_NE(end, std::string_view::npos) << "the usage ends with a newline";
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

TEST(ReplyToTest, AnswersHelpVersionAndBadArgumentsWithTheirStatus) {
  EXPECT_FALSE(ReplyTo(CommandLine{}).has_value()) << "no arguments: the menu program runs";

  const auto help = ReplyTo(CommandLine{kHelp, ""});
  // Reading through an empty optional is undefined, so a missing reply has to end the test here.
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->out, UsageText());
  EXPECT_EQ(help->err, "");
  EXPECT_EQ(help->status, 0);

  const auto version = ReplyTo(CommandLine{kVersion, ""});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->out, "kesmir 1.0\n");
  EXPECT_EQ(version->status, 0);

  const auto bad = ReplyTo(CommandLine{kBadArgument, "--bogus"});
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->out, "");
  EXPECT_EQ(bad->err, BadArgumentMessage("--bogus"));
  EXPECT_EQ(bad->status, kExitBadArgument);
}

// Reads back what a stream opened on a temporary file holds.
std::string Contents(std::FILE* file) {
  // The stream was last written to, and C requires a reposition or flush before reading from it.
  // The rewind does that and goes back to the first byte.
  std::rewind(file);
  std::string text;
  // c stays an int so that a 0xff byte is not mistaken for EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  return text;
}

TEST(WriteReplyTest, WritesBothStreamsAndGivesTheStatus) {
  // Separate files show text sent to the wrong stream, which one shared file would hide.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(WriteReply(CommandLineReply{"to out\n", "to err\n", 2}, out, err), 2);
  EXPECT_EQ(Contents(out), "to out\n");
  EXPECT_EQ(Contents(err), "to err\n");
  std::fclose(out);
  std::fclose(err);
}

TEST(WriteReplyTest, AFullDiskIsAFailureNotSuccess) {
  // On Linux this device opens normally but fails writes with "no space left". As stdio buffers
  // output, the error may surface only at a flush, so WriteReply has to see that result before it
  // settles on a status.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "/dev/full not found";
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(WriteReply(CommandLineReply{std::string(UsageText()), "", 0}, full, err),
            kExitCannotWrite);
  // rfind from position 0 can match only at the start, which makes this a prefix test; the reason
  // after the colon is left unchecked.
  EXPECT_EQ(Contents(err).rfind("kesmir: cannot write to standard output: ", 0), 0u);
  std::fclose(full);
  std::fclose(err);
}

}  // namespace
}  // namespace kesmir
