// The program as a job of an interactive bash in tmux: started in the
// background, sent to it with Ctrl-Z and bg, stopped and continued from
// outside while the shell has the terminal, taken again from a terminal a
// program left in insert mode. It touches no mode and draws
// nothing until it is in the foreground, leaves no answer for the shell,
// and hands the shell back the modes it had.
#include <gtest/gtest.h>

#include <string>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

namespace fs = std::filesystem;

class JobControlE2eTest : public ProgramInTmux {
 protected:
  // An interactive bash in the pane, its modes before any job in `before`.
  void StartShell() {
    const fs::path script = dir_ / "shell.sh";
    std::ofstream(script) << "cd " << Quote(dir_.string()) << "\n"
                          << "exec env PS1='$ ' bash --norc --noprofile -i\n";
    tmux_ = std::make_unique<Tmux>(dir_, 80, 25, "sh " + script.string());
    ASSERT_TRUE(tmux_->ok());
    ASSERT_TRUE(WaitUntil([&] { return tmux_->CapturePlain().find("$ ") != std::string::npos; }));
    Save("before");
  }
  // One command a line: bash runs the rest of a list when a job stops.
  void Type(const std::string& line) {
    tmux_->SendKeys(Quote(line), true);
    tmux_->SendKeys("Enter");
  }
  // The shell's modes now, into `name`.
  void Save(const std::string& name) {
    std::filesystem::remove(dir_ / name);
    Type("stty -g > " + name + ".new; mv " + name + ".new " + name);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / name); }));
  }
  std::string Program() const { return std::string("env ") + kEnvironment + " " + KESMIR_BIN; }
  // bash tells of a stopped job before its next prompt.
  ::testing::AssertionResult ShellSaysStopped(std::size_t times = 1) {
    const auto count = [&] {
      const std::string pane = tmux_->CapturePlain();
      std::size_t n = 0;
      for (std::size_t at = pane.find("Stopped"); at != std::string::npos;
           at = pane.find("Stopped", at + 1))
        ++n;
      return n;
    };
    if (WaitUntil([&] {
          tmux_->SendKeys("Enter");
          return count() >= times;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bash never said the job stopped:\n"
                                         << tmux_->CapturePlain();
  }
  // The shell's prompt stands on the last line after the program's picture.
  bool PromptBelowThePicture() {
    const std::string pane = tmux_->CapturePlain();
    const std::size_t last = pane.find_last_not_of("\n ");
    if (last == std::string::npos || pane.find("\u255d") == std::string::npos) return false;
    return pane.compare(pane.rfind('\n', last) + 1, 1, "$") == 0;
  }
  // The program's state in /proc: T while stopped.
  char State() {
    const std::optional<ProcStat> stat = ReadProcStat(ProgramPid());
    return stat ? stat->state : '?';
  }
  // Quits with q, then checks the status and the shell's modes and that no
  // answer of the terminal was run as a command.
  void QuitAndCheck() {
    tmux_->SendKeys("q");
    Type("echo $? > status.new; stty -g > after; mv status.new status");
    EXPECT_EQ(WaitForStatus(), 0);
    ExpectModesRestored();
    EXPECT_EQ(tmux_->CapturePlain().find("command not found"), std::string::npos)
        << tmux_->CapturePlain();
  }
};

TEST_F(JobControlE2eTest, StartedInTheBackgroundItWaitsStoppedForFg) {
  StartShell();
  Type(Program() + " &");
  ASSERT_TRUE(ShellSaysStopped());
  EXPECT_EQ(State(), 'T');
  Save("during");
  EXPECT_EQ(ReadFile(dir_ / "during"), ReadFile(dir_ / "before")) << "modes of the shell";
  EXPECT_EQ(tmux_->CapturePlain().find("Aaaaaaa"), std::string::npos) << "drew in the background";
  Type("fg");
  EXPECT_TRUE(ShowsAfter(""));
  QuitAndCheck();
}

TEST_F(JobControlE2eTest, CtrlZStopsAndFgResumes) {
  StartShell();
  Type(Program());
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("C-z");
  ASSERT_TRUE(ShellSaysStopped());
  Save("stopped");
  EXPECT_EQ(ReadFile(dir_ / "stopped"), ReadFile(dir_ / "before")) << "modes while stopped";
  Type("fg");
  EXPECT_TRUE(ShowsAfter(""));  // painted anew
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down"));
  QuitAndCheck();
}

// A program before it, and one while it was stopped, left insert mode on:
// it would shift every row of every picture, at the first take-over and
// after fg; the program turns it off both times.
TEST_F(JobControlE2eTest, InsertModeLeftOnShiftsNoPictureAtTheStartNorAfterFg) {
  StartShell();
  Type("printf '\\033[4h'");
  Type(Program());
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("C-z");
  ASSERT_TRUE(ShellSaysStopped());
  Type("printf '\\033[4h'");
  Type("fg");
  EXPECT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down"));
  QuitAndCheck();
}

TEST_F(JobControlE2eTest, CtrlZThenBgThenFgHandsBackTheShellsModes) {
  StartShell();
  Type(Program());
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("C-z");
  ASSERT_TRUE(ShellSaysStopped());
  Type("bg");
  // In the background it stops again, as the tty would stop it.
  ASSERT_TRUE(ShellSaysStopped(2));
  Save("during");
  EXPECT_EQ(ReadFile(dir_ / "during"), ReadFile(dir_ / "before")) << "modes of the shell";
  Type("fg");
  EXPECT_TRUE(ShowsAfter(""));
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down"));
  QuitAndCheck();
}

TEST_F(JobControlE2eTest, StoppedAndContinuedFromOutsideItLeavesTheShellAlone) {
  StartShell();
  Type(Program());
  ASSERT_TRUE(ShowsAfter(""));
  const int pid = ProgramPid();
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(ShellSaysStopped());
  Save("stopped");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  // Continued while the shell has the terminal: it stops itself again.
  EXPECT_TRUE(WaitUntil([&] { return State() == 'T'; }));
  ASSERT_TRUE(ShellSaysStopped(2));
  Save("during");
  EXPECT_EQ(ReadFile(dir_ / "during"), ReadFile(dir_ / "stopped")) << "modes of the shell";
  Type("fg");
  EXPECT_TRUE(ShowsAfter(""));
  QuitAndCheck();
}

// q typed ahead: the program ends before the terminal's answers are in,
// and waits for them so that none lands on the shell's line.
TEST_F(JobControlE2eTest, QuitTypedAheadLeavesNoAnswerOnTheShellsLine) {
  StartShell();
  // One send-keys: the q is in the terminal before the program starts.
  tmux_->SendKeys(Quote(Program()) + " Enter q");
  // The shell's next line only once the program has ended: typed sooner,
  // it would be read with the q, and go with the program.
  ASSERT_TRUE(WaitUntil([&] { return PromptBelowThePicture(); }));
  Type("echo $? > status.new; stty -g > after; mv status.new status");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
  Type("echo done");
  ASSERT_TRUE(WaitUntil([&] { return tmux_->CapturePlain().find("\ndone") != std::string::npos; }));
  const std::string pane = tmux_->CapturePlain();
  EXPECT_EQ(pane.find("1;2c"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("command not found"), std::string::npos) << pane;
}

}  // namespace
}  // namespace kesmir::e2e
