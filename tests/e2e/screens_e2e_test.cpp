// The command, about and help screens of the program in a real terminal
// (tmux), cell for cell against the console model's screens for the same
// keys: each command's screen, its typed line scrolling the picture, the
// about screen and the way back to the menu; the help animation as it runs,
// in real time; Ctrl-C in the middle of it.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

using std::chrono::milliseconds;

// ---------------------------------------------------------------------------
// Command screens

struct Command {
  const char* initial;  // as typed: either case starts the command
  const char* label;    // what row 9 shows from column 9
};

constexpr Command kCommands[] = {
    {"a", " Aaaaaaa "}, {"B", " Bbbbbbb"}, {"c", " Ccccccc"}, {"D", " Ddddddd"},
    {"e", " Eeeeeee"},  {"F", " Fffffff"}, {"g", " Ggggggg"},
};

void PrintTo(const Command& command, std::ostream* out) { *out << "command " << command.initial; }

class CommandScreenE2eTest : public ProgramInTmux, public ::testing::WithParamInterface<Command> {};

TEST_P(CommandScreenE2eTest, ScreenTypedLineAboutScreenAndBackToTheMenu) {
  const std::string key = GetParam().initial;
  const std::string label = GetParam().label;
  const std::optional<Expected> menu = ExpectedAfter("");
  ASSERT_TRUE(menu);
  Start(80, 25);
  ASSERT_TRUE(Shows(menu->screen));

  tmux_->SendKeys(key, true);
  ASSERT_TRUE(ShowsAfter(key));
  {
    // The picture is this command's: its label stands on row 9.
    const auto cells = tmux_->Cells();
    ASSERT_GE(cells.size(), 9u);
    std::u32string shown;
    for (std::size_t column = 9; column < 9 + label.size() && column <= cells[8].size(); ++column)
      shown += cells[8][column - 1].glyph;
    EXPECT_EQ(shown, std::u32string(label.begin(), label.end()));
  }

  // Echoed at the parked cursor (80, 25), `x` scrolls the whole picture up
  // one row at once; `y` then echoes at column 1 of row 25.
  tmux_->SendKeys("x", true);
  EXPECT_TRUE(ShowsAfter(key + " x"));
  tmux_->SendKeys("y", true);
  EXPECT_TRUE(ShowsAfter(key + " x y"));

  tmux_->SendKeys("Enter");
  EXPECT_TRUE(ShowsAfter(key + " x y enter"));  // the about screen

  tmux_->SendKeys("Enter");
  EXPECT_TRUE(Shows(menu->screen)) << "the main menu, item 1 highlighted";

  tmux_->SendKeys("q", true);
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandScreenE2eTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& param_info) {
                           return std::string("Command") + param_info.param.initial;
                         });

class CommandRoundTripE2eTest : public ProgramInTmux {};

TEST_F(CommandRoundTripE2eTest, CEnterEnterComesBackToAWorkingMenu) {
  const std::optional<Expected> menu = ExpectedAfter("");
  ASSERT_TRUE(menu);
  Start(80, 25);
  ASSERT_TRUE(Shows(menu->screen));

  // One key at a time, each taken before the next is sent.
  tmux_->SendKeys("c", true);
  ASSERT_TRUE(ShowsAfter("c"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(ShowsAfter("c enter"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(Shows(menu->screen));
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("down")) << "the menu takes keys again";

  // The same typed in one go: the keys wait for the reads that take them.
  tmux_->SendKeys("c Enter Enter Down Down");
  EXPECT_TRUE(ShowsAfter("down c enter enter down down"));

  tmux_->SendKeys("q", true);
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

// ---------------------------------------------------------------------------
// The help screen, in real time

class HelpScreenE2eTest : public ProgramInTmux {
 protected:
  // Opens the about screen with F1 and leaves it with Enter: the animation
  // starts. `enter_sent_` and `enter_taken_` bracket the moment it started.
  void StartAnimation() {
    Start(80, 25);
    ASSERT_TRUE(ShowsAfter(""));
    tmux_->SendKeys("F1");
    ASSERT_TRUE(ShowsAfter("f1"));
    enter_sent_ = Clock::now();
    tmux_->SendKeys("Enter");
    enter_taken_ = Clock::now();
  }

  Clock::time_point enter_sent_, enter_taken_;
};

// Pictures that show a while as the animation runs, from..until ms after
// the about screen is left.
struct Moment {
  int from_ms, until_ms;
  const char* what;
};

constexpr Moment kMoments[] = {
    {2400, 2800, "rows 9-16 of double bars on red"},
    {4800, 5600, "left half blocks over rows 12-13"},
    {7800, 8700, "the finished help picture"},
    {10200, 10800, "a double line across row 12"},
    {13700, 14600, "the two frames side by side"},
    {14600, 15800, "the left frame black inside"},
    {15800, 16700, "the right frame black inside"},
};

// How late a picture may show in tmux, beyond the program's own schedule
// (measured: within 40 ms).
constexpr int kLateSlackMs = 200;
// How early it may seem to show: clocks read around the captures.
constexpr int kEarlySlackMs = 20;

// Milliseconds from `base` to `t`.
long long MsAfter(std::chrono::steady_clock::time_point t,
                  std::chrono::steady_clock::time_point base) {
  return std::chrono::duration_cast<milliseconds>(t - base).count();
}

TEST_F(HelpScreenE2eTest, AnimationRunsOnTimeAndAKeyBringsBackTheMenu) {
  // The model's pictures at those times: nothing is drawn before the help
  // screen's own delays, so its virtual clock counts from the same start.
  std::vector<int> times;
  for (const Moment& moment : kMoments) times.push_back((moment.from_ms + moment.until_ms) / 2);
  times.push_back(17500);
  const auto pictures = ExpectedAt("f1 enter", times);
  ASSERT_TRUE(pictures);

  StartAnimation();
  for (std::size_t i = 0; i < std::size(kMoments); ++i) {
    const Moment& moment = kMoments[i];
    SCOPED_TRACE(moment.what);
    Clock::time_point last_miss = enter_sent_;
    std::string failure;
    const auto seen =
        FirstSeen((*pictures)[i].screen,
                  enter_taken_ + milliseconds(moment.until_ms + kLateSlackMs), last_miss, failure);
    ASSERT_TRUE(seen) << "never shown; last capture:\n" << failure;
    // It showed between the last capture without it and the first with it.
    EXPECT_GE(MsAfter(*seen, enter_sent_), moment.from_ms - kEarlySlackMs)
        << "shown too early: ms after Enter";
    EXPECT_LE(MsAfter(last_miss, enter_taken_), moment.from_ms + kLateSlackMs)
        << "shown too late: ms after Enter";
  }

  // After 17 s the bare work screen, waiting for one key.
  ASSERT_TRUE(Shows(pictures->back().screen));
  EXPECT_GE(MsAfter(Clock::now(), enter_sent_), 17000 - kEarlySlackMs);

  // Down: the final read takes its 0, the menu its pending scan code, which
  // moves the highlight to item 2.
  tmux_->SendKeys("Down");
  EXPECT_TRUE(ShowsAfter("f1 enter down"));
  tmux_->SendKeys("q", true);
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
}

TEST_F(HelpScreenE2eTest, CtrlCDuringTheAnimationEndsTheProgramAtOnce) {
  // Ctrl-C during the 0.8 s delay that starts at 4.8 s: the program draws
  // the next step, writes ^C there and ends with 255.
  const Moment& moment = kMoments[1];
  const auto pictures = ExpectedAt("f1 enter", {moment.from_ms + 100});
  const std::optional<Expected> after =
      ExpectedAfter("f1 enter break@" + std::to_string(moment.from_ms + 100));
  ASSERT_TRUE(pictures);
  ASSERT_TRUE(after);

  StartAnimation();
  Clock::time_point last_miss = enter_sent_;
  std::string failure;
  ASSERT_TRUE(FirstSeen(pictures->front().screen,
                        enter_taken_ + milliseconds(moment.until_ms + kLateSlackMs), last_miss,
                        failure))
      << failure;
  const Clock::time_point pressed = Clock::now();
  tmux_->SendKeys("C-c");
  // The longest delay of the animation is 1.2 s; no wait may hold up Ctrl-C
  // for longer than that.
  EXPECT_EQ(WaitForStatus(1200 + 800), 255);
  EXPECT_LE(Clock::now() - pressed, milliseconds(1200 + 500));
  ExpectModesRestored();
  EXPECT_NE(tmux_->CapturePlain().find("^C"), std::string::npos);
  EXPECT_TRUE(SamePicture(tmux_->Cells(), after->screen, 1, kRows - 1));
}

}  // namespace
}  // namespace kesmir::e2e
