// The tty's raw modes, its control characters, and taking and handing back
// a pseudo-terminal's modes and file status flags.
#include "tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace kesmir {
namespace {

// Some tests work on termios values built in memory by Cooked(), the others on a pseudo-terminal
// pair whose slave end plays the tty. The live ones ask the kernel through tcgetattr and fcntl,
// and compare its answers with those taken before the Tty touched anything. SameModes decides
// whether modes match by the four flag words and the whole c_cc array; line speeds are not
// compared. HolderTest forks, because only the leader of a new session can gain a controlling
// terminal, and its children report by exit code.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// A cooked tty as a shell leaves it.
termios Cooked() {
  // Starts from all zeros, so only what is set below is on. Each flag RawModesTest checks must be
  // set here, or its case would pass without RawModes doing anything.
  termios modes{};
  modes.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS7 | PARENB | CREAD;
  modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VSUSP] = 26;
  modes.c_cc[VQUIT] = 28;
  // Unlike the 1 and 0 expected of raw mode, so values left alone would be noticed.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 5;
  return modes;
}

struct FlagCase {
  const char* name;
  // Says which of the four flag words holds the flag, so one test body serves them all.
  tcflag_t termios::*field;
  tcflag_t flag;
};
void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class RawModesTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RawModesTest, TurnsTheFlagOff) {
  const termios raw = RawModes(Cooked());
  EXPECT_EQ(raw.*(GetParam().field) & GetParam().flag, 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, RawModesTest,
                         ::testing::Values(FlagCase{"Signals", &termios::c_lflag, ISIG},
                                           FlagCase{"LineEditing", &termios::c_lflag, ICANON},
                                           FlagCase{"Echo", &termios::c_lflag, ECHO},
                                           FlagCase{"ExtendedInput", &termios::c_lflag, IEXTEN},
                                           FlagCase{"FlowControl", &termios::c_iflag, IXON},
                                           FlagCase{"CrToNl", &termios::c_iflag, ICRNL},
                                           FlagCase{"BreakAsInterrupt", &termios::c_iflag, BRKINT},
                                           FlagCase{"OutputProcessing", &termios::c_oflag, OPOST},
                                           FlagCase{"Parity", &termios::c_cflag, PARENB}),
                         [](const ::testing::TestParamInfo<FlagCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(RawModesKeepTest, ReadsEightBitBytesOneAtATimeAndKeepsTheRest) {
  const termios cooked = Cooked();
  const termios raw = RawModes(cooked);
  // CS7 and CS8 share bits, so the whole CSIZE field is compared; testing for a set bit could take
  // one size for the other.
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_NE(raw.c_iflag & IUTF8, 0u) << "what raw mode does not need stays";
  EXPECT_EQ(raw.c_cc[VINTR], cooked.c_cc[VINTR]);
}

TEST(ControlsOfTest, TakesTheTtysCharactersAndKnowsDisabledOnes) {
  termios modes = Cooked();
  modes.c_cc[VINTR] = 0x0b;
  // A disabled character must come out as -1, which no byte equals, and not as the byte that marks
  // it disabled.
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  const TtyControls controls = ControlsOf(modes);
  EXPECT_EQ(controls.intr, 0x0b);
  EXPECT_EQ(controls.susp, 26);
  EXPECT_EQ(controls.quit, -1);
}

class TtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &found_), 0);
    flags_ = fcntl(slave_, F_GETFL);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  int master_ = -1, slave_ = -1;
  termios found_{};
  int flags_ = 0;
};

TEST_F(TtyTest, TakesRawModeNonBlockingAndHandsBackWhatItFound) {
  Tty tty;
  TtyFailure failure;
  ASSERT_TRUE(tty.Save(slave_, slave_, failure));
  ASSERT_TRUE(tty.Take(failure)) << failure.what;
  termios now{};
  ASSERT_EQ(tcgetattr(slave_, &now), 0);
  // Holds Take to exactly what RawModes gives for the modes found, with no other change.
  EXPECT_TRUE(SameModes(now, RawModes(found_)));
  EXPECT_NE(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0);

  ASSERT_TRUE(tty.Release(failure)) << failure.what;
  ASSERT_EQ(tcgetattr(slave_, &now), 0);
  EXPECT_TRUE(SameModes(now, found_));
  // O_NONBLOCK belongs to the open file description, which other processes may share, so it must
  // not outlast the Tty's use.
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags_);
  EXPECT_TRUE(tty.Release(failure)) << "a second hand-back changes nothing";
}

TEST(TtyFailureTest, WhatIsNotATerminalSaysWhichCallFailed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Tty tty;
  TtyFailure failure;
  EXPECT_FALSE(tty.Save(fds[0], fds[1], failure));
  EXPECT_STREQ(failure.what, "tcgetattr");
  EXPECT_EQ(failure.error, ENOTTY);
  close(fds[0]);
  close(fds[1]);
}

// Whose a terminal is: the program's where it is not the controlling one
// or the program's group is in front, another job's from a group behind,
// and nobody's once it hung up, never the background's: a stop would
// never end.
TEST(HolderTest, ProgramOtherJobOrNobody) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(HolderOf(slave), Holder::kProgram) << "not the controlling terminal";
  // A failed EXPECT in the child would not reach the parent's results, hence the exit codes: 10 to
  // 13 each name a step.
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // A session of its own with the pty as its terminal, and a job behind.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(10);
    if (HolderOf(slave) != Holder::kProgram) _exit(11);
    const pid_t job = fork();
    if (job == 0) {
      // The job leaves the leader's group and never takes the foreground, so it asks from behind.
      setpgid(0, 0);
      _exit(HolderOf(slave) == Holder::kOtherJob ? 0 : 12);
    }
    int status = 0;
    waitpid(job, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(leader, &status, 0), leader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Comes after waitpid because the children inherit copies of master, and the slave hangs up only
  // when the last copy is closed.
  close(master);
  EXPECT_EQ(HolderOf(slave), Holder::kNobody) << "hung up";
  EXPECT_FALSE(InForeground(slave));
  close(slave);
}

}  // namespace
}  // namespace kesmir
