// The program inside a plain script, `dash -c 'kesmir; echo status $?'`, in tmux: Ctrl-C typed
// while the program waits for a key, a line or the help animation ends the program with 255
// and ^C, and the script goes on to print that status, the terminal's modes as it found them.
// (A shell that does not wait for a key itself dies with a Ctrl-C sent as a signal to the whole
// process group, so this holds only when the program reads Ctrl-C as a key.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

struct BreakCase {
  const char* name;
  const char* keys;  // tmux's names, typed before Ctrl-C
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class ShellScriptE2eTest : public ProgramInTmux, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(ShellScriptE2eTest, CtrlCEndsTheProgramAndTheScriptGoesOn) {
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
  // ^C stands where the program's cursor was, in its last picture; the
  // script's own line starts a row of its own below that picture.
  const std::string shown = tmux_->CapturePlain();
  const std::size_t status = shown.find("\nstatus 255");
  ASSERT_NE(status, std::string::npos) << shown;
  // At the last column ^ and C stand on two rows: the line wraps there.
  std::string joined = shown.substr(0, status);
  std::erase(joined, '\n');
  EXPECT_NE(joined.find("^C"), std::string::npos) << shown;
  ExpectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(Waits, ShellScriptE2eTest,
                         ::testing::Values(BreakCase{"ForAKey", ""}, BreakCase{"ForALine", "a"},
                                           BreakCase{"InTheHelpAnimation", "F1 Enter"}),
                         [](const ::testing::TestParamInfo<BreakCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
