// A terminal that has stopped reading (a stalled link, flow control, a
// frozen window): the program's output fills the tty, and still each of
// TERM, HUP, INT, QUIT and USR1 ends it within a second, the modes and file
// status flags as found.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

class StalledTerminalTest : public ::testing::TestWithParam<int> {};

// How many bytes a pseudo-terminal that nobody reads holds.
std::size_t PtyCapacity() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 0;
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  const std::string chunk(512, 'x');
  std::size_t held = 0;
  ssize_t n;
  while ((n = write(slave, chunk.data(), chunk.size())) > 0) held += static_cast<std::size_t>(n);
  close(slave);
  close(master);
  return held;
}

TEST_P(StalledTerminalTest, TheSignalEndsTheProgramWithinASecond) {
  const int signal = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForMenu());
  // From here on nothing is read: the tty's buffer fills.
  const std::size_t read_before = program.output().size();
  ASSERT_TRUE(program.FillTheTerminal()) << "the program never waited for the terminal";

  const Clock::time_point sent = Clock::now();
  ASSERT_EQ(kill(program.pid(), signal), 0);
  const std::optional<int> status = program.Wait(milliseconds(3000), false);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
  ASSERT_TRUE(status.has_value()) << "still running, in system call "
                                  << Syscall(program.pid()).value_or(BlockedCall{}).number;
  EXPECT_LT(took.count(), 1000) << "ms to end";
  RecordProperty("ms_to_end", static_cast<int>(took.count()));
  if (signal == SIGINT) {
    EXPECT_TRUE(ExitedWith(status, 255));
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << Describe(status);
  }
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before()) << "file status flags";
  // What the terminal gets once it reads again: what its line discipline
  // already held, then the leave bytes, not the backlog the program dropped.
  program.ReadAvailable();
  EXPECT_LT(program.output().size() - read_before, PtyCapacity() + 1024);
  EXPECT_NE(program.output().find("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "SIG" + SignalWord(param_info.param);
                         });

// The tty's interrupt character typed into a stalled terminal ends the
// program as Ctrl-Break, without waiting for the terminal to read.
TEST(StalledTerminalKeyTest, CtrlCEndsTheProgramWithinASecond) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForMenu());
  ASSERT_TRUE(program.FillTheTerminal());
  const Clock::time_point typed = Clock::now();
  program.Type("\x03");
  const std::optional<int> status = program.Wait(milliseconds(3000), false);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - typed).count(), 1000);
  EXPECT_TRUE(ExitedWith(status, 255));
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

}  // namespace
}  // namespace kesmir::e2e
