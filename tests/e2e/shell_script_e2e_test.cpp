// The program inside a plain script, `dash -c 'kesmir; echo status $?'`, in tmux: Ctrl-C typed
// while the program waits for a key, a line or the help animation ends the program with 255
// and ^C, and the script goes on to print that status, the terminal's modes as it found them.
// (A shell that does not wait for a key itself dies with a Ctrl-C sent as a signal to the whole
// process group, so this holds only when the program reads Ctrl-C as a key.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

struct BreakCase {
  const char* name;
  const char* keys;  // tmux's names, typed before Ctrl-C
  // The work this case waits for before it can pass; empty when it passes now.
  const char* needs = "";
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class ShellScriptE2eTest : public ProgramInTmux, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(ShellScriptE2eTest, CtrlCEndsTheProgramAndTheScriptGoesOn) {
  const char* run_needed = std::getenv("KESMIR_E2E_RUN_NEEDED");
  if (*GetParam().needs != '\0' && !(run_needed != nullptr && std::string(run_needed) == "1"))
    GTEST_SKIP() << "needs " << GetParam().needs;
  if (RunCommand("command -v dash >/dev/null").status != 0) GTEST_SKIP() << "dash not found";
  const std::string script = "cd " + Quote(dir_.string()) + "; stty -g > before; env " +
                             kEnvironment + " " + Quote(KESMIR_BIN) +
                             "; echo status $?; stty -g > after; exec sleep 600";
  tmux_ = std::make_unique<Tmux>(dir_, 80, 25, "dash -c " + Quote(script));
  ASSERT_TRUE(tmux_->ok());
  ASSERT_TRUE(ShowsAfter(""));
  if (*GetParam().keys != '\0') {
    tmux_->SendKeys(GetParam().keys);
    // Under way: on the command screen's line, or into the animation.
    ASSERT_TRUE(WaitUntil([&] { return !SamePicture(tmux_->Cells(), ExpectedAfter("")->screen); }));
  }
  tmux_->SendKeys("C-c");
  // A script killed with the program takes its tmux server with it.
  const auto ended = [&] {
    return !ReadFile(dir_ / "after").empty() || tmux_->Run("has-session").status != 0;
  };
  ASSERT_TRUE(WaitUntil(ended, 8000) && !ReadFile(dir_ / "after").empty())
      << "the script did not go on:\n"
      << tmux_->CapturePlain();
  // ^C ends the program's last line; the script's own line follows.
  const std::string shown = tmux_->CapturePlain();
  const std::size_t status = shown.find("\nstatus 255");
  ASSERT_NE(status, std::string::npos) << shown;
  const std::size_t line = shown.rfind('\n', status - 1);
  EXPECT_NE(shown.substr(line + 1, status - line - 1).find("^C"), std::string::npos) << shown;
  ExpectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ShellScriptE2eTest,
    ::testing::Values(BreakCase{"ForAKey", "", "in-band Ctrl-C"},
                      BreakCase{"ForALine", "a", "in-band Ctrl-C"},
                      BreakCase{"InTheHelpAnimation", "F1 Enter", "in-band Ctrl-C"}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kesmir::e2e
