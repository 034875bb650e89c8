// The tty's own control characters, read as bytes once raw mode has turned
// its signals off: the interrupt character is Ctrl-Break ("^C", status 255),
// the suspend character stops the program as the tty would have, the quit
// character ends it as SIGQUIT does.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

TEST(TtyControlsTest, InterruptCharacterIsCtrlBreak) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x03");
  EXPECT_TRUE(ExitsWith(program, 255));
  EXPECT_NE(program.output().find("^C"), std::string::npos);
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

TEST(TtyControlsTest, TheTtysOwnInterruptCharacterCounts) {
  PtyProgram program;
  PtySetup setup;
  setup.intr = cc_t{0x0b};
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x0b");  // Ctrl-K, made the interrupt character
  EXPECT_TRUE(ExitsWith(program, 255));
  EXPECT_EQ(program.Modes(), program.modes_before());
}

TEST(TtyControlsTest, SuspendCharacterStopsAndContinueRepaints) {
  PtyProgram program;
  PtySetup setup;
  setup.own_session = false;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x1a");
  ExpectStoppedThenRepaintedOnContinue(program, SIGTSTP);
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0));
  EXPECT_EQ(program.Modes(), program.modes_before());
}

TEST(TtyControlsTest, QuitCharacterEndsAsSigquit) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x1c");
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGQUIT) << Describe(status);
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

}  // namespace
}  // namespace kesmir::e2e
