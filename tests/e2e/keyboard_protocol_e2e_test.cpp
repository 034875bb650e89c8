// Three terminals played on a pty: one that speaks the progressive keyboard
// protocol (it answers CSI ? u before the device attributes), one that
// answers only the attributes, one that answers nothing. The questions come
// before the first picture, which waits only briefly for their answers;
// only the first terminal gets the protocol pushed, and popped again at the
// end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

struct PlayedTerminal {
  const char* name;
  bool answers_flags;
  bool answers_attributes;
  bool pushed;  // whether the program is to push the protocol
};
void PrintTo(const PlayedTerminal& terminal, std::ostream* out) { *out << terminal.name; }

constexpr PlayedTerminal kTerminals[] = {
    {"SpeaksTheProtocol", true, true, true},
    {"AnswersOnlyTheAttributes", false, true, false},
    {"AnswersNothing", false, false, false},
};

class KeyboardProtocolTest : public ::testing::TestWithParam<PlayedTerminal> {};

TEST_P(KeyboardProtocolTest, PushesOnlyWhenTheTerminalSpeaksItAndPopsAtTheEnd) {
  const PlayedTerminal& terminal = GetParam();
  PtyProgram program;
  PtySetup played;
  played.answer_attributes = false;
  ASSERT_TRUE(program.Start(played));
  ASSERT_TRUE(Asked(program, milliseconds(2000)));
  const std::size_t asked = program.output().find("\x1b[?u");
  const std::size_t attributes = program.output().find("\x1b[c");
  ASSERT_NE(asked, std::string::npos) << "the protocol's flags were not asked";
  EXPECT_LT(asked, attributes) << "the flags are asked before the attributes";

  if (terminal.answers_flags) program.Type("\x1b[?1u");
  if (terminal.answers_attributes) program.Type("\x1b[?62c");
  ASSERT_TRUE(program.WaitForMenu());
  EXPECT_GT(program.output().find("\x1b[2J"), attributes) << "the picture after the questions";
  program.ReadUntil({}, milliseconds(100));
  EXPECT_EQ(program.output().find("\x1b[>1u") != std::string::npos, terminal.pushed);

  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0)) << "the answers were taken as keys";
  const std::size_t push = program.output().find("\x1b[>1u");
  const std::size_t pop = program.output().rfind("\x1b[<u");
  if (terminal.pushed) {
    EXPECT_TRUE(pop != std::string::npos && pop > push) << "popped at the end";
  } else {
    EXPECT_EQ(pop, std::string::npos) << "nothing to pop";
  }
  EXPECT_EQ(program.Modes(), program.modes_before());
}

// A signal ends the program with the protocol popped too.
TEST(KeyboardProtocolSignalTest, ASignalPopsIt) {
  PtyProgram program;
  PtySetup played;
  played.answer_attributes = false;
  ASSERT_TRUE(program.Start(played));
  ASSERT_TRUE(Asked(program, milliseconds(2000)));
  program.Type("\x1b[?1u\x1b[?62c");
  ASSERT_TRUE(program.ReadUntil(
      [&] { return program.output().find("\x1b[>1u") != std::string::npos; }, milliseconds(2000)));
  ASSERT_TRUE(program.WaitForMenu());
  const std::size_t push = program.output().find("\x1b[>1u");
  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << Describe(status);
  const std::size_t pop = program.output().rfind("\x1b[<u");
  EXPECT_TRUE(pop != std::string::npos && pop > push) << "popped on the way out";
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyboardProtocolTest, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<PlayedTerminal>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Whatever the terminal says, the first picture is out promptly: a
// terminal that answers nothing holds it up for a moment only.
TEST(FirstPictureTest, ASilentTerminalGetsItsFirstPicturePromptly) {
  PtyProgram program;
  PtySetup played;
  played.answer_attributes = false;
  ASSERT_TRUE(program.Start(played));
  ASSERT_TRUE(program.ReadUntil([&] { return program.output().size() > 1000; }));
  const auto took =
      std::chrono::duration_cast<milliseconds>(Clock::now() - program.started()).count();
  RecordProperty("ms_to_first_picture", static_cast<int>(took));
  EXPECT_LT(took, 500) << "ms to the first picture, starting the program included";
  ASSERT_TRUE(program.WaitForMenu());
  EXPECT_EQ(program.output().find("\x1b[>1u"), std::string::npos) << "nothing pushed";
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0));
}

}  // namespace
}  // namespace kesmir::e2e
