#include "shot_run.h"

#include <gtest/gtest.h>

#include "kesmir/console.h"
#include "screen_test.h"

namespace kesmir::testing {
namespace {

using shot::FrameAtTime;
using shot::FrameAtWait;
using shot::ParseKeyScript;
using shot::RunScript;
using shot::ShotRun;

ShotRun RunKeys(const char* script) {
  const auto parsed = ParseKeyScript(script);
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  return RunScript(parsed.keys);
}

// The menu line the highlight stands on in a picture: the row whose item
// shows blue on black, or 0.
int HighlightedRow(const Screen& screen) {
  for (int row = 8; row <= 15; ++row) {
    if (screen.at(6, row).attr == Attr(0, 1) && screen.at(19, row).attr == Attr(0, 1)) return row;
  }
  return 0;
}

TEST(ShotRunTest, EachKeyWaitShowsThePictureTheUserLooksAt) {
  const ShotRun run = RunKeys("Down Down");
  // Three waits: two answered by the script, the third finds it empty.
  ASSERT_EQ(run.waits.size(), 3u);
  EXPECT_EQ(run.exit_status, kExitInputClosed);
  const int expected_rows[] = {8, 9, 10};
  for (int n = 1; n <= 3; ++n) {
    const auto frame = FrameAtWait(run, n);
    ASSERT_TRUE(frame.has_value()) << n;
    EXPECT_EQ(HighlightedRow(run.frames[*frame].screen), expected_rows[n - 1]) << n;
  }
  EXPECT_FALSE(FrameAtWait(run, 0).has_value());
  EXPECT_FALSE(FrameAtWait(run, 4).has_value());
}

TEST(ShotRunTest, KeysReachTheProgramInOrderAndItsEndIsKept) {
  struct Case {
    const char* script;
    int exit_status;
    int waits;
    int highlighted_row;  // in the last picture; 0 for none
  };
  const Case cases[] = {
      {"", kExitInputClosed, 1, 8},
      {"Down*9", kExitInputClosed, 10, 9},  // round the eight lines and one more
      {"Up", kExitInputClosed, 2, 15},
      {"Down q", 0, 2, 0},                 // quitting leaves no highlight
      {"Down Break@1", kExitBreak, 2, 9},  // Ctrl-Break at the second wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ShotRun run = RunKeys(c.script);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.waits.size(), static_cast<std::size_t>(c.waits));
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(HighlightedRow(run.frames.back().screen), c.highlighted_row);
  }
  // Ctrl-Break writes ^C where the cursor stood, behind the highlight.
  EXPECT_EQ(RunKeys("Down Break@1").frames.back().screen.RowText(9, 20, 21), "^C");
  // A Ctrl-Break typed before the program starts acts at its first output,
  // before any key is read.
  const ShotRun at_once = RunKeys("Down Break");
  EXPECT_EQ(at_once.exit_status, kExitBreak);
  EXPECT_TRUE(at_once.waits.empty());
}

TEST(ShotRunTest, TheClockStartsAtTheLastKeyRead) {
  EXPECT_EQ(RunKeys("").last_key_ms, 0);
  EXPECT_EQ(RunKeys("Down Down").last_key_ms, 0);
  const ShotRun late = RunKeys("Down Down@5000");
  EXPECT_EQ(late.last_key_ms, 5000);
  // The picture after the late key shows from then on.
  const auto at_key = FrameAtTime(late, 0);
  ASSERT_TRUE(at_key.has_value());
  EXPECT_EQ(HighlightedRow(late.frames[*at_key].screen), 10);
}

ShotRun Timeline(std::int64_t last_key_ms, std::initializer_list<std::int64_t> times) {
  ShotRun run;
  run.last_key_ms = last_key_ms;
  for (std::int64_t t : times) run.frames.push_back({t, Screen{}, CursorState{}});
  return run;
}

TEST(ShotRunTest, APictureShowsFromItsTimeUntilTheNext) {
  // Frames at 1000 (the last key), 1000, 1400, 1800 and 2700 ms.
  const ShotRun run = Timeline(1000, {0, 1000, 1000, 1400, 1800, 2700});
  struct Case {
    std::int64_t after_ms;
    int frame;  // -1: none
  };
  const Case cases[] = {
      {0, 2},  // of two frames at one moment the later is what shows
      {399, 2}, {400, 3}, {401, 3}, {799, 3}, {800, 4}, {1700, 5}, {99999, 5},  // the last stays
      {-1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_ms);
    const auto frame = FrameAtTime(run, c.after_ms);
    if (c.frame < 0) {
      EXPECT_FALSE(frame.has_value());
    } else {
      ASSERT_TRUE(frame.has_value());
      EXPECT_EQ(*frame, static_cast<std::size_t>(c.frame));
    }
  }
  EXPECT_FALSE(FrameAtTime(Timeline(0, {}), 0).has_value());
  EXPECT_FALSE(FrameAtTime(Timeline(0, {50}), 10).has_value());
}

}  // namespace
}  // namespace kesmir::testing
