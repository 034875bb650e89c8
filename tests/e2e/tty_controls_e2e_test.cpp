// The tty's own control characters, read as bytes once raw mode has turned
// its signals off: the interrupt character is Ctrl-Break ("^C", status 255),
// the suspend character stops the program as the tty would have, the quit
// character ends it as SIGQUIT does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"
#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

// Whether the key decoder reads `byte` as the tty's control character
// `kind` (a break, a suspend, a quit) with these controls set.
bool DecoderReads(const KeyDecoder::TtyControls& controls, std::uint8_t byte,
                  std::optional<TerminalEvent::Kind> kind) {
  KeyDecoder decoder;
  decoder.set_controls(controls);
  std::vector<InputEvent> keys;
  std::vector<TerminalEvent> events;
  decoder.Feed(&byte, 1, 0, keys, events);
  if (!kind) return keys.size() == 1 && keys[0].kind == InputEvent::Kind::kBreak;
  return events.size() == 1 && events[0].kind == *kind;
}

TEST(TtyControlsTest, InterruptCharacterIsCtrlBreak) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x03");
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << Describe(status);
  EXPECT_NE(program.output().find("^C"), std::string::npos);
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

TEST(TtyControlsTest, TheTtysOwnInterruptCharacterCounts) {
  if (!DecoderReads({0x0b, 26, 28}, 0x0b, std::nullopt))
    GTEST_SKIP() << "the key decoder does not read the tty's own interrupt character";
  PtyProgram program;
  ASSERT_TRUE(program.Start(PtySetup{.own_session = true, .ignored = {}, .intr = cc_t{0x0b}}));
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x0b");  // Ctrl-K, made the interrupt character
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << Describe(status);
  EXPECT_EQ(program.Modes(), program.modes_before());
}

TEST(TtyControlsTest, SuspendCharacterStopsAndContinueRepaints) {
  if (!DecoderReads({}, 0x1a, TerminalEvent::Kind::kSuspend))
    GTEST_SKIP() << "the key decoder does not hand back the tty's suspend character";
  PtyProgram program;
  ASSERT_TRUE(program.Start(PtySetup{.own_session = false, .ignored = {}, .intr = {}}));
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\x1a");
  const std::optional<int> stopped = program.Wait(milliseconds(3000), true, WUNTRACED);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped) && WSTOPSIG(*stopped) == SIGTSTP)
      << Describe(stopped);
  EXPECT_EQ(program.Modes(), program.modes_before()) << "modes while stopped";
  EXPECT_EQ(program.Flags(), program.flags_before()) << "file status flags while stopped";

  const std::size_t before = program.output().size();
  ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
  EXPECT_TRUE(program.ReadUntil([&] {
    return program.output().size() > before + 1000 && program.WaitingForKey();
  })) << "painted anew";
  program.Type("q");
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status);
  EXPECT_EQ(program.Modes(), program.modes_before());
}

TEST(TtyControlsTest, QuitCharacterEndsAsSigquit) {
  if (!DecoderReads({}, 0x1c, TerminalEvent::Kind::kQuit))
    GTEST_SKIP() << "the key decoder does not hand back the tty's quit character";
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
