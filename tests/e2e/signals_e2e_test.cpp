// Every signal whose default ends a process, in the menu and during the
// help animation: the program hands the terminal back as it found it and
// ends by that very signal. Signals ignored at start stay ignored; SIGTSTP
// and SIGCONT stop and repaint.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

// The 22 named ones, then every real-time signal.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGABRT, SIGSEGV,
                              SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,  SIGPIPE,
                              SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                              SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

enum class Phase { kMenu, kHelpAnimation };

struct SignalCase {
  int signal;
  Phase phase;
};
void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << "SIG" << SignalWord(c.signal)
       << (c.phase == Phase::kMenu ? " in the menu" : " in the help");
}

std::vector<SignalCase> AllCases() {
  std::vector<SignalCase> cases;
  for (const Phase phase : {Phase::kMenu, Phase::kHelpAnimation})
    for (const int signal : EndingSignals()) cases.push_back({signal, phase});
  return cases;
}

class EndingSignalTest : public ::testing::TestWithParam<SignalCase> {};

// Brings the program to the phase: the menu waiting for a key, or the help
// screen's animation between two of its delays.
::testing::AssertionResult ReachPhase(PtyProgram& program, Phase phase) {
  if (!program.WaitForMenu()) return ::testing::AssertionFailure() << "no menu";
  if (phase == Phase::kMenu) return ::testing::AssertionSuccess();
  const std::size_t menu_bytes = program.output().size();
  program.Type("\x1bOP");  // F1: the about screen
  if (!program.ReadUntil([&] { return program.output().size() > menu_bytes; }) ||
      !program.WaitForMenu())
    return ::testing::AssertionFailure() << "no about screen";
  program.Type("\r");  // Enter: the help animation
  if (!program.ReadUntil([&] { return program.InDelay(); }))
    return ::testing::AssertionFailure() << "the help animation did not start";
  return ::testing::AssertionSuccess();
}

TEST_P(EndingSignalTest, HandsTheTerminalBackAndEndsByTheSignal) {
  const auto [signal, phase] = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(ReachPhase(program, phase));
  ASSERT_EQ(kill(program.pid(), signal), 0);
  const std::optional<int> status = program.Wait();
  ASSERT_TRUE(status.has_value()) << "still running after SIG" << SignalWord(signal);
  if (signal == SIGINT) {
    // SIGINT is Ctrl-Break: "^C", a new line and status 255.
    EXPECT_TRUE(ExitedWith(status, 255));
    EXPECT_NE(program.output().find("^C"), std::string::npos);
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << Describe(status);
  }
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before()) << "file status flags";
  EXPECT_NE(program.output().rfind("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

INSTANTIATE_TEST_SUITE_P(EverySignal, EndingSignalTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& param_info) {
                           return std::string(param_info.param.phase == Phase::kMenu
                                                  ? "InTheMenu"
                                                  : "InTheHelp") +
                                  "_SIG" + SignalWord(param_info.param.signal);
                         });

TEST(IgnoredSignalTest, SignalsIgnoredAtStartStayIgnored) {
  const std::vector<int> ignored = {SIGHUP, SIGTERM, SIGUSR1, SIGINT, SIGQUIT};
  PtyProgram program;
  PtySetup setup;
  setup.ignored = ignored;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  for (const int signal : ignored) {
    SCOPED_TRACE("SIG" + SignalWord(signal));
    ASSERT_EQ(kill(program.pid(), signal), 0);
    EXPECT_FALSE(program.Wait(milliseconds(150)).has_value()) << "ended by an ignored signal";
  }
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0));
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

TEST(StopSignalTest, SigtstpHandsBackAndStopsAndSigcontRepaints) {
  PtyProgram program;
  PtySetup setup;
  setup.own_session = false;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  ASSERT_EQ(kill(program.pid(), SIGTSTP), 0);
  ExpectStoppedThenRepaintedOnContinue(program, SIGTSTP);
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0));
  EXPECT_EQ(program.Modes(), program.modes_before());
  EXPECT_EQ(program.Flags(), program.flags_before());
}

}  // namespace
}  // namespace kesmir::e2e
