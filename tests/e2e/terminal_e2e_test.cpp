// The program itself in a real terminal (tmux): the main menu cell for cell,
// keys, exit statuses, terminal modes handed back, signals, resizing,
// suspending, typed-ahead keys, idle CPU, and refusing a non-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

namespace fs = std::filesystem;

class TerminalE2eTest : public ProgramInTmux {};

TEST_F(TerminalE2eTest, MainMenuMatchesTheModelCellForCell) {
  Start(80, 25);
  EXPECT_TRUE(ShowsAfter(""));
}

TEST_F(TerminalE2eTest, MainMenuMatchesInSixteenColours) {
  Start(80, 25, "-u COLORTERM TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8");
  EXPECT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("Up");
  EXPECT_TRUE(ShowsAfter("up"));
}

TEST_F(TerminalE2eTest, DownThenQuitExitsWithStatusZeroAndHandsBackTheModes) {
  Start(80, 25);
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down"));
  tmux_->SendKeys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
  // The last picture stays; the shell's next line goes below it.
  EXPECT_TRUE(ShowsAfter("down q", 1, kRows - 1));
}

TEST_F(TerminalE2eTest, CtrlCWritesCaretCAndExitsWith255) {
  Start(80, 25);
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("C-c");
  EXPECT_EQ(WaitForStatus(), 255);
  ExpectModesRestored();
  EXPECT_TRUE(ShowsAfter("break", 1, kRows - 1));
  EXPECT_NE(tmux_->CapturePlain().find("^C"), std::string::npos);
}

TEST_F(TerminalE2eTest, TerminatingSignalsHandTheTerminalBackAndEndTheProgram) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(signal);
    TearDown();
    SetUp();
    Start(80, 25);
    ASSERT_TRUE(ShowsAfter(""));
    const int pid = ProgramPid();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
    EXPECT_EQ(WaitForStatus(), 128 + signal);
    ExpectModesRestored();
  }
}

TEST_F(TerminalE2eTest, ResizingRepaintsAndASmallTerminalShowsTheNotice) {
  Start(80, 25);
  ASSERT_TRUE(ShowsAfter(""));

  tmux_->Resize(100, 30);
  EXPECT_TRUE(ShowsAfter(""));
  const auto wide = tmux_->Cells();
  for (int row = kRows + 1; row <= 30 && row <= static_cast<int>(wide.size()); ++row)
    for (const ShownCell& cell : wide[row - 1]) ASSERT_EQ(cell.glyph, U' ') << "row " << row;

  tmux_->Resize(60, 20);
  EXPECT_TRUE(WaitUntil([&] {
    return tmux_->CapturePlain().find("Terminal 60x20 is too small: kesmir needs 80x24") !=
           std::string::npos;
  }));
  tmux_->SendKeys("Down");  // keys keep working meanwhile

  tmux_->Resize(80, 25);
  EXPECT_TRUE(ShowsAfter("down"));
  tmux_->SendKeys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

TEST_F(TerminalE2eTest, TwentyFourRowsShowTheTopRowsAndWork) {
  Start(80, 24);
  EXPECT_TRUE(ShowsAfter("", 1, kRows - 1));
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down", 1, kRows - 1));
  tmux_->SendKeys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

TEST_F(TerminalE2eTest, FourThousandTypedKeysAreAllTaken) {
  Start(80, 25);
  ASSERT_TRUE(ShowsAfter(""));
  // Typed in one go: 2,000 'h' keys, which do nothing, then 2,007 Down keys
  // and Enter. Only if every key arrives once does the highlight stand on
  // Quit when Enter comes, and the program ends with status 0; anywhere
  // else Enter runs a command and the program goes on.
  tmux_->SendKeys(std::string(2000, 'h'), true);
  std::string keys;
  for (int i = 0; i < 2007; ++i) keys += " Down";
  tmux_->SendKeys(keys + " Enter");
  EXPECT_EQ(WaitForStatus(), 0);
  EXPECT_TRUE(ShowsAfter("h*2000 down*2007 enter", 1, kRows - 1));
}

TEST_F(TerminalE2eTest, WaitingForAKeyCostsNoCpu) {
  Start(80, 25);
  ASSERT_TRUE(ShowsAfter(""));
  const int pid = ProgramPid();
  ASSERT_NE(pid, 0);
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long after = CpuTicks(pid);
  EXPECT_LE(after - before, 1) << "clock ticks used in 3 s of waiting";
}

// Behind a slow link (0.15 s each way, as ssh over a long route) that
// stalls 0.6 s inside tmux's first answer, right after its ESC: the answer
// is still read whole, never as Esc and typed text, and the menu comes up
// and quits on q as it does without the link.
TEST_F(TerminalE2eTest, AnAnswerAStalledLinkSplitsIsReadWhole) {
  if (RunCommand("command -v python3 >/dev/null").status != 0) GTEST_SKIP() << "python3 not found";
  link_ = "python3 " + Quote(KESMIR_SLOW_LINK) + " --delay 0.15 --stall 0.6 --";
  Start(80, 25);
  EXPECT_TRUE(ShowsAfter("")) << "the answer's bytes were taken as keys";
  tmux_->SendKeys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

TEST(NotATerminalE2eTest, SaysSoInOneLineAndExitsWithOne) {
  const fs::path err = fs::temp_directory_path() / ("kesmir-e2e-err-" + std::to_string(getpid()));
  for (const char* redirect : {"< /dev/null 2> ERR", "2> ERR | cat"}) {
    std::string command = std::string(KESMIR_BIN) + " " + redirect + "; echo \"status=$?\"";
    command.replace(command.find("ERR"), 3, err.string());
    const CommandResult run = RunCommand(command);
    const std::string message = ReadFile(err);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("terminal"), std::string::npos) << message;
    if (std::string(redirect).starts_with("<")) {
      EXPECT_EQ(run.output, "status=1\n") << "nothing on standard output";
    }
  }
  fs::remove(err);
}

}  // namespace
}  // namespace kesmir::e2e
