// The bytes each family of terminals sends for its keys, typed into the real
// program in tmux as raw bytes: each must act as its PC key in the menu, and
// terminal reports and other junk must change nothing. What the menu shows
// after each step is compared with the console model's screen for the same
// PC keys.
//
// Keys without a character other than Up, Down and F1 show nothing by
// themselves; after one, the menu drops every key until Up, Down or F1. So
// "End, q, Down" proves End was read as a key without a character: the q is
// dropped (the program goes on) and Down then moves the highlight. The model
// stands in "end" for every such key, since the menu treats them alike.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

struct Step {
  std::string bytes;  // hex, as tmux send-keys -H takes them
  std::string keys;   // the model's keys for everything sent so far
};

struct Family {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class KeyBytesE2eTest : public ProgramInTmux, public ::testing::WithParamInterface<Family> {
 protected:
  void SendBytes(const std::string& hex) { tmux_->Run("send-keys -t 0 -H " + hex); }
};

TEST_P(KeyBytesE2eTest, ActAsTheirPcKeysInTheMenu) {
  const std::optional<Expected> menu = ExpectedAfter("");
  ASSERT_TRUE(menu);
  Start(80, 25);
  ASSERT_TRUE(Shows(menu->screen));
  for (const Step& step : GetParam().steps) {
    SendBytes(step.bytes);
    ASSERT_TRUE(ShowsAfter(step.keys)) << "after sending " << step.bytes;
  }
  tmux_->SendKeys("q", true);
  EXPECT_EQ(WaitForStatus(), 0);
}

// Down, then End q Down, then Home q Up, in one family's bytes.
Family Arrows(const char* name, const std::string& up, const std::string& down,
              const std::string& home, const std::string& end) {
  return Family{name,
                {{down, "down"},
                 {end + " 71 " + down, "down end q down"},
                 {home + " 71 " + up, "down end q down home q up"}}};
}

INSTANTIATE_TEST_SUITE_P(
    Families, KeyBytesE2eTest,
    ::testing::Values(
        Arrows("XtermNormal", "1b 5b 41", "1b 5b 42", "1b 5b 48", "1b 5b 46"),
        Arrows("XtermApplication", "1b 4f 41", "1b 4f 42", "1b 4f 48", "1b 4f 46"),
        Arrows("Vt220TmuxScreenLinux", "1b 5b 41", "1b 5b 42", "1b 5b 31 7e", "1b 5b 34 7e"),
        Arrows("Rxvt", "1b 5b 41", "1b 5b 42", "1b 5b 37 7e", "1b 5b 38 7e"),
        Family{"RxvtModifiers",
               {{"1b 5b 61", "up"},                                  // Shift+Up acts as Up
                {"1b 5b 32 24 71 1b 5b 62", "up end q down"},        // Shift+Ins; Shift+Down
                {"1b 5b 35 5e 71 1b 4f 61", "up end q down end q"},  // Ctrl+PgUp; Ctrl+Up
                {"1b 5b 42", "up end q down end q down"}}},
        Family{"LinuxConsoleFunctionKeys",
               {{"1b 5b 5b 42 71 1b 5b 42", "end q down"},             // F2
                {"1b 5b 5b 45 71 1b 5b 41", "end q down end q up"}}},  // F5
        Family{
            "XtermModifiers",
            {{"1b 5b 31 3b 32 42", "down"},                                  // Shift+Down
             {"1b 5b 31 3b 35 41 71 1b 5b 42", "down end q down"},           // Ctrl+Up
             {"1b 5b 36 3b 35 7e 71 1b 5b 41", "down end q down end q up"},  // Ctrl+PgDn
             {"1b 5b 31 3b 33 50 71 1b 5b 42", "down end q down end q up end q down"}}},  // Alt+F1
        Family{"AltShiftTabAndFunctionKeys",
               {{"1b 61 71 1b 5b 42", "end q down"},                         // Alt+A
                {"1b 1b 5b 41 71 1b 5b 42", "end q down end q down"},        // Alt+Up
                {"1b 5b 5a 71 1b 5b 41", "end q down end q down end q up"},  // Shift+Tab
                {"1b 5b 31 35 7e 1b 5b 32 34 7e 71 1b 5b 41",
                 "end q down end q down end q up end q up"}}},  // F5, F12
        Family{"JunkChangesNothing",
               {{"1b 5b 3f 36 32 3b 32 32 63 1b 5b 42", "down"},       // device attributes
                {"1b 5d 30 3b 74 69 74 6c 65 07 1b 5b 42", "down*2"},  // OSC title
                {"1b 5b 3c 30 3b 31 30 3b 35 4d 1b 5b 42", "down*3"},  // SGR mouse
                {"1b 5b 4d 20 21 21 1b 5b 42", "down*4"},              // X10 mouse
                {"1b 5b 31 32 3b 34 30 52 1b 5b 42", "down*5"},        // position report
                {"1b 50 71 61 62 1b 5c 1b 5b 42", "down*6"},           // DCS string
                {"1b 5b 39 39 7e 1b 5b 3f 31 3b 32 24 79 1b 5b 42", "down*7"}}}),  // unknown
    [](const ::testing::TestParamInfo<Family>& param_info) {
      return std::string(param_info.param.name);
    });

// F1 in each family's form opens the help screen: the about screen first.
class F1BytesE2eTest : public KeyBytesE2eTest {};

TEST_P(F1BytesE2eTest, OpensTheHelpScreen) {
  const std::optional<Expected> menu = ExpectedAfter("");
  ASSERT_TRUE(menu);
  Start(80, 25);
  ASSERT_TRUE(Shows(menu->screen));
  SendBytes(GetParam().steps.front().bytes);
  EXPECT_TRUE(ShowsAfter("f1"));
}

INSTANTIATE_TEST_SUITE_P(Families, F1BytesE2eTest,
                         ::testing::Values(Family{"XtermSs3", {{"1b 4f 50", "f1"}}},
                                           Family{"RxvtVt220", {{"1b 5b 31 31 7e", "f1"}}},
                                           Family{"LinuxConsole", {{"1b 5b 5b 41", "f1"}}}),
                         [](const ::testing::TestParamInfo<Family>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
