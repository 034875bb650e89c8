// A terminal that goes away (its window closed, its link dropped) while the
// program runs: the program ends within a second, in the menu and in the
// help animation, whatever the signal dispositions. Its SIGHUP ends it as a
// SIGHUP does; where SIGHUP was ignored at start (nohup), status 1, without
// spinning on a foreground check that a gone terminal answers with EIO.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

struct GoneCase {
  const char* name;
  bool in_the_help;     // in the help animation's delays, or in the menu
  bool sighup_ignored;  // as nohup starts it
};
void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class GoneTerminalTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GoneTerminalTest, EndsTheProgramWithinASecond) {
  const GoneCase& c = GetParam();
  PtyProgram program;
  PtySetup setup;
  if (c.sighup_ignored) setup.ignored = {SIGHUP};
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  if (c.in_the_help) {
    program.Type("\x1bOP");  // F1: the about screen
    ASSERT_TRUE(program.ReadUntil([&] { return program.WaitingForKey(); }));
    program.Type("\r");  // Enter: the animation
    ASSERT_TRUE(program.ReadUntil([&] { return program.InDelay(); }));
  }
  const Clock::time_point gone = Clock::now();
  program.HangUp();
  const std::optional<int> status = program.Wait(milliseconds(3000), false);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - gone).count();
  ASSERT_TRUE(status) << "still running, " << CpuTicks(program.pid()) << " ticks of CPU";
  EXPECT_LT(took, 1000) << "ms to end";
  RecordProperty("ms_to_end", static_cast<int>(took));
  if (c.sighup_ignored) {
    EXPECT_TRUE(ExitedWith(status, 1));
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << Describe(status);
  }
}

const GoneCase kGoneCases[] = {
    {"InTheMenu", false, false},
    {"InTheHelp", true, false},
    {"InTheMenuUnderNohup", false, true},
    {"InTheHelpUnderNohup", true, true},
};

INSTANTIATE_TEST_SUITE_P(Terminals, GoneTerminalTest, ::testing::ValuesIn(kGoneCases),
                         [](const ::testing::TestParamInfo<GoneCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
