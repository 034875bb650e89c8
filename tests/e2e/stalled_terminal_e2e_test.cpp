// A terminal that has stopped reading (a stalled link, flow control, a
// frozen window): the program's output fills the tty, and still each of
// TERM, HUP, INT, QUIT and USR1 ends it within a second, the modes and file
// status flags as found.
#include <gtest/gtest.h>

#include <ostream>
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
  // A terminal that only read nothing had its output running: it still has.
  fcntl(program.slave(), F_SETFL, fcntl(program.slave(), F_GETFL) | O_NONBLOCK);
  EXPECT_EQ(write(program.slave(), "!", 1), 1) << "the output left stopped";
  fcntl(program.slave(), F_SETFL, program.flags_before());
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

// Output stopped at the tty (tcflow TCOOFF, as hardware flow control or
// another process stops it) and a way out meanwhile: the program ends at
// once, the output is left stopped as it was found, and once output
// resumes the leave bytes reach the terminal, last and whole: the cursor
// shown, metaSendsEscape and the keypad put back.
struct StoppedCase {
  const char* name;
  std::string keys;      // typed, or
  int signal;            // sent
  bool picture_waiting;  // a repaint was held up by the stop
  int stopped_ms;
};
void PrintTo(const StoppedCase& c, std::ostream* out) { *out << c.name; }

class StoppedOutputWayOutTest : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(StoppedOutputWayOutTest, TheLeaveBytesArriveOnceOutputResumes) {
  const StoppedCase& c = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start());  // a terminal that answers the attributes
  ASSERT_TRUE(program.WaitForMenu());
  const std::size_t before = program.output().size();
  ASSERT_EQ(tcflow(program.slave(), TCOOFF), 0);
  if (c.picture_waiting) kill(program.pid(), SIGWINCH);
  std::this_thread::sleep_for(milliseconds(50));
  const Clock::time_point sent = Clock::now();
  if (!c.keys.empty()) program.Type(c.keys);
  if (c.signal != 0) kill(program.pid(), c.signal);
  const std::optional<int> status = program.Wait(milliseconds(3000));
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
  ASSERT_TRUE(status) << "still running";
  EXPECT_LT(took, 550) << "ms to end";
  RecordProperty("ms_to_end", static_cast<int>(took));
  EXPECT_EQ(program.Modes(), program.modes_before());
  const int flags = fcntl(program.slave(), F_GETFL);
  fcntl(program.slave(), F_SETFL, flags | O_NONBLOCK);
  EXPECT_LT(write(program.slave(), "!", 1), 1) << "the output no longer stopped, as it was found";
  fcntl(program.slave(), F_SETFL, flags);
  std::this_thread::sleep_until(sent + milliseconds(c.stopped_ms));
  ASSERT_EQ(tcflow(program.slave(), TCOON), 0);
  program.ReadUntil({}, milliseconds(200));
  const std::string after = program.output().substr(before);
  const std::size_t cursor = after.rfind("\x1b[?25h");
  const std::size_t meta = after.rfind("\x1b[?1036r");
  const std::string rmkx = "\x1b[?1l\x1b>";
  EXPECT_NE(cursor, std::string::npos) << "the cursor left hidden";
  EXPECT_NE(meta, std::string::npos) << "metaSendsEscape left set";
  EXPECT_TRUE(after.ends_with(rmkx))
      << "the keypad left in application mode: "
      << ::testing::PrintToString(after.substr(after.size() > 80 ? after.size() - 80 : 0));
  EXPECT_LT(cursor, meta) << "the picture's part, then the modes";
}

const StoppedCase kStoppedCases[] = {
    {"Quit", "q", 0, false, 1000},
    {"QuitWithAPictureWaiting", "q", 0, true, 1000},
    {"CtrlC", "\x03", 0, false, 1000},
    {"Terminate", "", SIGTERM, false, 1000},
    {"HangUpSignal", "", SIGHUP, true, 1000},
    {"QuitStoppedFiveSeconds", "q", 0, false, 5000},
};

INSTANTIATE_TEST_SUITE_P(WaysOut, StoppedOutputWayOutTest, ::testing::ValuesIn(kStoppedCases),
                         [](const ::testing::TestParamInfo<StoppedCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
