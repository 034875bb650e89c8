// The help screen and its finale on the scripted console: the timeline of
// frames against the schedule, the finished pictures cell by cell, the two
// restores of the work screen, and what keys and Ctrl-Break do around the
// animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::AppTest;
using testing::Attr;
using testing::Paint;
using testing::PaintBlock;
using testing::SameCells;
using Frame = ScriptedBackend::Frame;

constexpr std::uint8_t kLine = Attr(7, 1);         // blue on light grey
constexpr std::uint8_t kBackdrop = Attr(1, 15);    // white on blue
constexpr std::uint8_t kRed = Attr(7, 4);          // red on light grey
constexpr std::uint8_t kGreyOnBlue = Attr(1, 7);   // light grey on blue
constexpr std::uint8_t kGreyOnRed = Attr(4, 7);    // light grey on red
constexpr std::uint8_t kBlueOnBlack = Attr(0, 1);  // blue on black
constexpr std::uint8_t kBlue = Attr(1, 1);         // blue on blue
constexpr std::uint8_t kBlack = Attr(0, 0);        // black on black
constexpr std::uint8_t kName = 0xDA;               // blinking light green on magenta
constexpr std::uint8_t kGreen = 0xA5;              // blinking magenta on green
static_assert(Attr(117, 122) == kName && Attr(122, 117) == kGreen);

const std::string kTitle = "This is an Help Message for ..";
const std::string kHint = "Use <Enter> or <Esc> to return to Menu";

// When each picture of the two animations reaches the screen, in ms from the
// end of the work screen; the last is the wait for the closing key.
constexpr std::int64_t kSchedule[] = {0,     400,   800,   1200,  1600,  2000,  2400,  2800,  3200,
                                      3600,  4000,  4400,  4800,  5600,  5800,  6200,  6600,  7000,
                                      7400,  7800,  8700,  9000,  9300,  9600,  10200, 10800, 11400,
                                      12000, 12600, 13200, 13700, 14600, 15800, 16700, 17000};
constexpr std::size_t kVisitFrames = std::size(kSchedule);
constexpr std::size_t kPictureFrame = 19;  // 7.8 s: the finished help picture
constexpr std::size_t kFirstRestore = 23;  // 9.6 s
constexpr std::size_t kLastPicture = 33;   // 16.7 s: the marks without dots
constexpr std::size_t kFinalWait = 34;     // 17.0 s

// A full row: `first` at column 1 and `last` at column 80 in the frame
// colours, `middle` over columns 2-79.
void FrameRow(Screen& s, int row, std::uint8_t first, Cell middle, std::uint8_t last) {
  s.at(1, row) = Cell{first, kLine};
  PaintBlock(s, 2, 79, row, row, middle.code, middle.attr);
  s.at(80, row) = Cell{last, kLine};
}

Screen WorkScreen() { return testing::ExpectedWorkScreen(); }

// A frame of single horizontal and double vertical lines in the frame
// colours, columns left-right, rows top-bottom.
void PaintRuleFrame(Screen& s, int left, int right, int top, int bottom) {
  testing::PaintBox(s, left, top, right, bottom, testing::kRuleBox, kLine);
}

// The finished help picture, from the outside in.
Screen HelpPicture() {
  Screen s = WorkScreen();
  PaintBlock(s, 2, 79, 2, 2, 32, kRed);
  Paint(s, 26, 2, kTitle, kRed);
  PaintBlock(s, 2, 79, 23, 23, 32, kRed);
  Paint(s, 22, 23, kHint, kRed);
  PaintRuleFrame(s, 5, 76, 5, 20);
  PaintBlock(s, 6, 75, 6, 19, 255, kBlue);         // the blue border
  PaintBlock(s, 9, 72, 7, 18, 196, kRed);          // the red-on-grey field
  PaintBlock(s, 11, 70, 8, 8, 178, kGreyOnBlue);   // the shaded bar
  PaintBlock(s, 11, 70, 9, 16, 186, kGreyOnRed);   // the band of double bars
  PaintBlock(s, 18, 63, 9, 16, 220, kGreyOnBlue);  // its middle
  PaintBlock(s, 23, 58, 11, 14, 254, kLine);       // the block of squares
  PaintBlock(s, 23, 33, 12, 13, 16, kLine);        // right pointers
  PaintBlock(s, 34, 40, 12, 13, 221, kLine);       // half blocks
  Paint(s, 41, 12, " KESMIR ", kName);
  PaintBlock(s, 41, 48, 13, 13, 32, kBlue);          // the strip under the name
  PaintBlock(s, 49, 58, 12, 13, 17, kLine);          // left pointers
  PaintBlock(s, 11, 70, 17, 17, 176, kBlueOnBlack);  // the light shade row
  return s;
}

// The finale's last picture, row by row, with or without the two dots.
Screen FinalePicture(bool dots) {
  Screen s;
  FrameRow(s, 1, 201, Cell{205, kLine}, 187);
  FrameRow(s, 2, 186, Cell{0, kBlueOnBlack}, 186);
  FrameRow(s, 3, 186, Cell{0, kBlack}, 186);
  FrameRow(s, 4, 200, Cell{205, kLine}, 188);
  FrameRow(s, 5, 201, Cell{205, kLine}, 187);
  FrameRow(s, 6, 200, Cell{205, kLine}, 188);
  FrameRow(s, 7, 186, Cell{0, kBlack}, 186);
  FrameRow(s, 8, 186, Cell{0, kBlack}, 186);
  FrameRow(s, 9, 200, Cell{205, kLine}, 188);
  FrameRow(s, 10, 201, Cell{205, kLine}, 187);
  FrameRow(s, 11, 186, Cell{177, kBlueOnBlack}, 186);
  FrameRow(s, 12, 186, Cell{205, kLine}, 186);
  for (int row = 13; row <= 17; ++row) FrameRow(s, row, 186, Cell{177, kBackdrop}, 186);
  FrameRow(s, 18, 201, Cell{205, kLine}, 187);
  for (int row = 19; row <= 23; ++row) FrameRow(s, row, 186, Cell{176, kBlueOnBlack}, 186);
  FrameRow(s, 24, 200, Cell{205, kLine}, 188);
  PaintBlock(s, 1, 80, 25, 25, 32, kBackdrop);

  PaintRuleFrame(s, 17, 40, 2, 23);
  PaintRuleFrame(s, 41, 64, 2, 23);
  PaintBlock(s, 18, 39, 3, 22, 255, kBlueOnBlack);
  PaintBlock(s, 42, 63, 3, 22, 255, kBlack);
  // The exclamation mark and the question mark.
  PaintBlock(s, 26, 29, 6, 12, 219, kGreyOnBlue);
  PaintBlock(s, 49, 52, 6, 6, 223, kGreyOnBlue);
  PaintBlock(s, 53, 58, 6, 9, 219, kGreyOnBlue);
  PaintBlock(s, 49, 52, 10, 12, 219, kGreyOnBlue);
  PaintBlock(s, 53, 58, 10, 10, 223, kGreyOnBlue);
  if (dots) {
    PaintBlock(s, 26, 29, 14, 14, 219, kGreyOnBlue);
    PaintBlock(s, 49, 52, 14, 14, 219, kGreyOnBlue);
  }
  return s;
}

Screen BlackScreen() {
  Screen s;
  s.Fill(Cell{32, kBlueOnBlack});
  return s;
}

// Where one visit starts: the first frame presented at or after the Enter
// that left the about screen.
std::size_t VisitStart(const std::vector<Frame>& frames, std::int64_t enter_at) {
  std::size_t first = 0;
  while (first < frames.size() && frames[first].time_ms < enter_at) ++first;
  return first;
}

// The frames of one visit, from its start through the wait for the closing
// key.
std::vector<Frame> VisitFrames(const std::vector<Frame>& frames, std::int64_t enter_at) {
  const std::size_t first = VisitStart(frames, enter_at);
  const std::size_t last = std::min(frames.size(), first + kVisitFrames);
  return std::vector<Frame>(frames.begin() + static_cast<std::ptrdiff_t>(first),
                            frames.begin() + static_cast<std::ptrdiff_t>(last));
}

bool IsMenu(const Screen& s) {
  return s.RowText(2, 29, 51) == "KESMIR: Kesmira, v 1.oo" &&
         s.RowText(16, 6, 18) == "<F1> for help";
}

// Which menu item shows highlighted, 0 for none.
int HighlightedItem(const Screen& s) {
  int found = 0;
  for (int item = 1; item <= 8; ++item) {
    if (s.at(6, 7 + item).attr == kBlueOnBlack) found = found ? -1 : item;
  }
  return found;
}

int CountFrames(const std::vector<Frame>& frames, const Screen& picture) {
  int n = 0;
  for (const Frame& f : frames) n += f.screen == picture;
  return n;
}

Key Ch(char c) { return Key::Char(static_cast<std::uint8_t>(c)); }
Key Ex(std::uint8_t scan) { return Key::Extended(scan); }

void Type(ScriptedBackend& backend, const Key& key, std::int64_t at_ms) {
  key.code ? backend.Char(key.code, at_ms) : backend.Extended(key.scan, at_ms);
}

// The about screen is left with Enter at kEnterAt; the animation runs from
// there.
constexpr std::int64_t kEnterAt = 1000;

class HelpTest : public AppTest {
 protected:
  // F1 in the menu, Enter on the about screen.
  void OpenHelp() { backend.Extended(scan::kF1).Char(keycode::kEnter, kEnterAt); }
};

TEST_F(HelpTest, FramesFollowTheScheduleAndTheHelpReturnsOnTheClosingKey) {
  backend.Char(keycode::kEnter, kEnterAt).Char('x', kEnterAt + 20000);
  EXPECT_EQ(RunToEnd([&] { program.ShowHelp(); }), std::nullopt);

  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);
  for (std::size_t i = 0; i < kVisitFrames; ++i) {
    EXPECT_EQ(visit[i].time_ms - kEnterAt, kSchedule[i]) << "frame " << i;
  }
  EXPECT_EQ(backend.frames().back().time_ms, visit.back().time_ms) << "nothing after the wait";
  EXPECT_EQ(backend.now_ms(), kEnterAt + 20000);
  EXPECT_EQ(program.LastKey, 'x');
  EXPECT_EQ(console.TextAttr(), kGreyOnBlue);
  EXPECT_EQ(program.TextBuffer, kHint);
  EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(HelpTest, WholePicturesMatchTheirDescriptionsCellForCell) {
  backend.Char(keycode::kEnter, kEnterAt).Char('x');
  RunToEnd([&] { program.ShowHelp(); });
  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);

  EXPECT_TRUE(SameCells(visit[0].screen, WorkScreen())) << "the bare work screen";
  EXPECT_TRUE(SameCells(visit[kPictureFrame].screen, HelpPicture())) << "the help picture";
  EXPECT_TRUE(SameCells(visit[kPictureFrame + 1].screen, BlackScreen())) << "the black screen";
  EXPECT_TRUE(SameCells(visit[kLastPicture].screen, FinalePicture(false))) << "the marks";
}

TEST_F(HelpTest, BothRestoresBringBackTheSavedWorkScreen) {
  backend.Char(keycode::kEnter, kEnterAt).Char('x');
  RunToEnd([&] { program.ShowHelp(); });
  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);

  // The first frame is the screen just as DrawWorkScreen saved it.
  for (std::size_t i : {kFirstRestore, kFinalWait}) {
    EXPECT_TRUE(SameCells(visit[i].screen, WorkScreen())) << "frame " << i;
    EXPECT_TRUE(visit[i].screen == visit[0].screen) << "frame " << i;
    EXPECT_EQ(visit[i].cursor.column, 80);
    EXPECT_EQ(visit[i].cursor.row, 2);
  }
  // No other picture of the finale is the work screen.
  EXPECT_EQ(CountFrames(visit, WorkScreen()), 3);
}

// What each picture adds, as cells that show it.
struct Probe {
  std::int64_t at_ms;
  int column, row;
  std::uint8_t code, attr;
};

TEST_F(HelpTest, EachPictureShowsItsStepOnTime) {
  const Probe probes[] = {
      {400, 5, 5, 214, kLine},
      {400, 76, 20, 189, kLine},
      {400, 40, 12, 177, kBackdrop},
      {800, 40, 12, 255, kBlue},
      {1200, 9, 7, 196, kRed},
      {1200, 72, 18, 196, kRed},
      {1600, 11, 8, 219, kGreyOnBlue},
      {2000, 70, 8, 178, kGreyOnBlue},
      {2400, 11, 9, 186, kGreyOnRed},
      {2400, 70, 16, 186, kGreyOnRed},
      {2800, 11, 17, 176, kBlueOnBlack},
      {3200, 18, 9, 220, kGreyOnBlue},
      {3200, 63, 16, 220, kGreyOnBlue},
      {3600, 23, 11, 254, kLine},
      {3600, 58, 14, 254, kLine},
      {4000, 23, 12, 16, kLine},
      {4000, 48, 13, 16, kLine},
      {4400, 34, 12, 255, kBlueOnBlack},
      {4400, 55, 13, 255, kBlueOnBlack},
      {4800, 43, 13, 221, kLine},
      {4800, 44, 12, 255, kBlueOnBlack},
      {5600, 41, 12, 255, kLine},
      {5600, 52, 13, 255, kLine},
      {5800, 42, 12, 'K', kName},
      {5800, 41, 13, 255, kLine},
      {6200, 41, 13, 255, kGreen},
      {6200, 52, 13, 255, kGreen},
      {6600, 41, 13, 32, kBlue},
      {6600, 49, 13, 255, kGreen},
      {7000, 49, 12, 17, kLine},
      {7000, 58, 13, 17, kLine},
      {7000, 26, 2, 0, kLine},
      {7400, 26, 2, 'T', kRed},
      {7400, 22, 23, 177, kBackdrop},
      {7800, 22, 23, 'U', kRed},
      {9000, 1, 1, 201, kBlueOnBlack},
      {9000, 79, 3, 186, kBlueOnBlack},
      {9000, 1, 4, 200, kBlueOnBlack},
      {9000, 1, 5, 32, kBlueOnBlack},
      {9300, 1, 6, 201, kGreyOnBlue},
      {9300, 79, 9, 22, kGreyOnBlue},
      {9300, 80, 10, 188, kGreyOnBlue},
      {9300, 1, 11, 32, kBlueOnBlack},
      {10200, 1, 3, 186, kLine},
      {10200, 1, 12, 200, kLine},
      {10200, 40, 12, 205, kLine},
      {10800, 1, 4, 200, kBlueOnBlack},
      {10800, 80, 8, 187, kBlueOnBlack},
      {11400, 1, 5, 201, kLine},
      {11400, 1, 4, 200, kLine},
      {12000, 1, 8, 186, kLine},
      {12000, 80, 12, 186, kLine},
      {12000, 1, 22, 186, kLine},
      {12000, 80, 6, 186, kLine},
      {12600, 1, 10, 201, kLine},
      {12600, 80, 9, 188, kLine},
      {13200, 1, 18, 201, kLine},
      {13200, 1, 6, 200, kLine},
      {13200, 2, 2, 0, kBlueOnBlack},
      {13200, 2, 3, 0, kBlack},
      {13200, 79, 8, 0, kBlack},
      {13200, 2, 11, 177, kBlueOnBlack},
      {13200, 79, 23, 176, kBlueOnBlack},
      {13700, 17, 2, 214, kLine},
      {13700, 40, 3, 186, kLine},
      {13700, 41, 3, 186, kLine},
      {13700, 64, 23, 189, kLine},
      {13700, 30, 13, 177, kBackdrop},
      {14600, 30, 13, 255, kBlueOnBlack},
      {14600, 50, 13, 177, kBackdrop},
      {15800, 50, 13, 255, kBlack},
      {16700, 26, 6, 219, kGreyOnBlue},
      {16700, 26, 14, 255, kBlueOnBlack},
  };
  backend.Char(keycode::kEnter, kEnterAt).Char('x');
  RunToEnd([&] { program.ShowHelp(); });
  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);

  for (const Probe& p : probes) {
    const auto it = std::find_if(visit.begin(), visit.end(),
                                 [&](const Frame& f) { return f.time_ms - kEnterAt == p.at_ms; });
    ASSERT_NE(it, visit.end()) << "no frame at " << p.at_ms;
    const Cell& cell = it->screen.at(p.column, p.row);
    EXPECT_EQ(cell, (Cell{p.code, p.attr}))
        << "at " << p.at_ms << " ms, cell (" << p.column << "," << p.row << ") is "
        << int(cell.code) << "/" << int(cell.attr);
  }
}

struct ClosingKeyCase {
  const char* name;
  Key closing;               // ends the final wait
  std::vector<Key> after;    // typed after it, for a second visit
  int status;                // how the program ends
  int visits;                // help pictures shown
  int highlighted;           // in the menu on the last screen
  std::size_t frames_after;  // frames presented after the last visit's final wait
  friend void PrintTo(const ClosingKeyCase& c, std::ostream* os) { *os << c.name; }
};

class HelpClosingKeyTest : public HelpTest, public ::testing::WithParamInterface<ClosingKeyCase> {};

TEST_P(HelpClosingKeyTest, EndsTheHelpAndOnlyAScanCodeReachesTheMenu) {
  const ClosingKeyCase& c = GetParam();
  OpenHelp();
  Type(backend, c.closing, kEnterAt + 30000);
  for (const Key& key : c.after) Type(backend, key, 0);
  EXPECT_EQ(RunProgram(), c.status);

  const std::vector<Frame>& frames = backend.frames();
  EXPECT_EQ(CountFrames(frames, HelpPicture()), c.visits);
  std::size_t last_picture = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].screen == HelpPicture()) last_picture = i;
  }
  const std::size_t final_wait = last_picture + (kFinalWait - kPictureFrame);
  ASSERT_LT(final_wait, frames.size());
  EXPECT_TRUE(SameCells(frames[final_wait].screen, WorkScreen()));
  EXPECT_EQ(frames.size() - 1 - final_wait, c.frames_after);
  EXPECT_TRUE(IsMenu(backend.last_screen()));
  EXPECT_EQ(HighlightedItem(backend.last_screen()), c.highlighted);
}

INSTANTIATE_TEST_SUITE_P(
    ClosingKeys, HelpClosingKeyTest,
    ::testing::Values(
        // A key with a character is taken and forgotten: the menu comes back
        // on item 1 and waits (one frame), then the keys run out (another).
        ClosingKeyCase{"enter", Ch(13), {}, kExitInputClosed, 1, 1, 2},
        ClosingKeyCase{"esc", Ch(27), {}, kExitInputClosed, 1, 1, 2},
        ClosingKeyCase{"letter_a_runs_nothing", Ch('a'), {}, kExitInputClosed, 1, 1, 2},
        ClosingKeyCase{"letter_q_does_not_quit", Ch('q'), {}, kExitInputClosed, 1, 1, 2},
        ClosingKeyCase{"space", Ch(' '), {}, kExitInputClosed, 1, 1, 2},
        // A key without a character leaves its scan code for the menu, whose
        // first read takes it without a wait.
        ClosingKeyCase{"down_highlights_item_2", Ex(scan::kDown), {}, kExitInputClosed, 1, 2, 2},
        ClosingKeyCase{"up_highlights_item_8", Ex(scan::kUp), {}, kExitInputClosed, 1, 8, 2},
        ClosingKeyCase{"end_highlights_item_8", Ex(scan::kEnd), {}, kExitInputClosed, 1, 8, 2},
        ClosingKeyCase{"left_changes_nothing", Ex(scan::kLeft), {}, kExitInputClosed, 1, 1, 2},
        ClosingKeyCase{"pgdn_quits", Ex(scan::kPgDn), {}, 0, 1, 0, 1},
        ClosingKeyCase{
            "f1_opens_help_again", Ex(scan::kF1), {Ch(13), Ch('x')}, kExitInputClosed, 2, 1, 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(HelpTest, KeysTypedDuringTheAnimationsWaitInOrder) {
  // 'x' at 3 s ends the final wait, Down at 12 s then moves the highlight.
  OpenHelp();
  backend.Char('x', kEnterAt + 3000).Extended(scan::kDown, kEnterAt + 12000);
  EXPECT_EQ(RunProgram(), kExitInputClosed);

  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);
  for (std::size_t i = 0; i < kVisitFrames; ++i) {
    EXPECT_EQ(visit[i].time_ms - kEnterAt, kSchedule[i]) << "frame " << i;
  }
  EXPECT_TRUE(SameCells(visit[kPictureFrame].screen, HelpPicture()));
  EXPECT_TRUE(SameCells(visit[kFinalWait].screen, WorkScreen()));
  EXPECT_EQ(HighlightedItem(backend.last_screen()), 2);
  // Neither wait after the animations had to wait for its key.
  EXPECT_EQ(backend.frames().back().time_ms, kEnterAt + 17000);
}

TEST_F(HelpTest, TwoEntersDuringTheAnimationsEndTheHelpAndRunTheFirstCommand) {
  OpenHelp();
  backend.Char(keycode::kEnter, kEnterAt + 3000).Char(keycode::kEnter, kEnterAt + 12000);
  EXPECT_EQ(RunProgram(), kExitInputClosed);

  const std::vector<Frame> visit = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);
  EXPECT_EQ(visit.back().time_ms, kEnterAt + 17000);
  EXPECT_EQ(program.ChosenItem, 1);
  // The first Enter ended the final wait; the menu shows on item 1 and its
  // first read takes the second Enter, which runs command A.
  const std::size_t menu = VisitStart(backend.frames(), kEnterAt) + kVisitFrames;
  ASSERT_LT(menu + 1, backend.frames().size());
  EXPECT_TRUE(IsMenu(backend.frames()[menu].screen));
  EXPECT_EQ(HighlightedItem(backend.frames()[menu].screen), 1);
  const Screen& command = backend.frames()[menu + 1].screen;
  EXPECT_EQ(command.RowText(2, 33, 48), "Procedure call: ");
  EXPECT_EQ(command.RowText(9, 9, 17), " Aaaaaaa ");
  EXPECT_EQ(backend.frames()[menu + 1].time_ms, kEnterAt + 17000);
}

TEST_F(HelpTest, TheAboutScreenWaitsForEnterAlone) {
  backend.Extended(scan::kF1)
      .Char(keycode::kEsc, 500)
      .Extended(scan::kF5, 600)
      .Extended(scan::kDown, 700)
      .Char('y', 800)
      .Char(keycode::kEnter, kEnterAt)
      .Char('x');
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  // The work screen shows first when Enter is read, and the schedule runs
  // from there.
  const auto& frames = backend.frames();
  const auto first_work = std::find_if(frames.begin(), frames.end(),
                                       [](const Frame& f) { return f.screen == WorkScreen(); });
  ASSERT_NE(first_work, frames.end());
  EXPECT_EQ(first_work->time_ms, kEnterAt);
  const std::vector<Frame> visit = VisitFrames(frames, kEnterAt);
  ASSERT_EQ(visit.size(), kVisitFrames);
  EXPECT_TRUE(SameCells(visit[kPictureFrame].screen, HelpPicture()));
  EXPECT_EQ(HighlightedItem(backend.last_screen()), 1);
}

struct BreakCase {
  std::int64_t at_ms;   // Ctrl-Break, from the end of the work screen
  std::int64_t end_ms;  // the program ends then
  friend void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << "break at " << c.at_ms << " ms, end at " << c.end_ms << " ms";
  }
};

class HelpBreakTest : public HelpTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(HelpBreakTest, EndsWith255AtTheNextOutputOrKeyRead) {
  OpenHelp();
  backend.Char('x', kEnterAt).Break(kEnterAt + GetParam().at_ms).Char('y', kEnterAt + 100000);
  EXPECT_EQ(RunProgram(), kExitBreak);
  const std::int64_t end = backend.frames().back().time_ms - kEnterAt;
  EXPECT_EQ(end, GetParam().end_ms);
  EXPECT_LE(end - GetParam().at_ms, 1200);
  // The key typed before the break is gone with it; the later one is never
  // read.
  EXPECT_EQ(backend.keys_left(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Breaks, HelpBreakTest,
                         ::testing::Values(BreakCase{1, 400}, BreakCase{5650, 5800},
                                           BreakCase{6300, 6600}, BreakCase{8750, 9000},
                                           BreakCase{9650, 10200}, BreakCase{14601, 15800},
                                           BreakCase{16800, 17000}, BreakCase{17500, 17500}),
                         [](const auto& param_info) {
                           return "at_" + std::to_string(param_info.param.at_ms);
                         });

TEST_F(HelpTest, EveryVisitBehavesTheSame) {
  constexpr int kVisits = 5;
  constexpr std::int64_t kSpacing = 100000;
  for (int v = 0; v < kVisits; ++v) {
    backend.Extended(scan::kF1, v * kSpacing)
        .Char(keycode::kEnter, v * kSpacing + kEnterAt)
        .Char('x', v * kSpacing + kEnterAt + 30000);
  }
  EXPECT_EQ(RunProgram(), kExitInputClosed);

  const std::vector<Frame> first = VisitFrames(backend.frames(), kEnterAt);
  ASSERT_EQ(first.size(), kVisitFrames);
  for (int v = 1; v < kVisits; ++v) {
    const std::vector<Frame> visit = VisitFrames(backend.frames(), v * kSpacing + kEnterAt);
    ASSERT_EQ(visit.size(), kVisitFrames) << "visit " << v;
    for (std::size_t i = 0; i < kVisitFrames; ++i) {
      EXPECT_EQ(visit[i].time_ms - v * kSpacing, first[i].time_ms)
          << "visit " << v << " frame " << i;
      EXPECT_TRUE(visit[i].screen == first[i].screen) << "visit " << v << " frame " << i;
      EXPECT_EQ(visit[i].cursor, first[i].cursor) << "visit " << v << " frame " << i;
    }
  }
  // Per visit: the menu's wait, the about screen's wait and the two
  // animations; then the last menu and the end.
  EXPECT_EQ(backend.frames().size(), kVisits * (2 + kVisitFrames) + 2);
  EXPECT_EQ(HighlightedItem(backend.last_screen()), 1);
}

// A backend that lets a test look at the console after every text output,
// between the frames it presents.
class OutputSpyBackend : public ScriptedBackend {
 public:
  std::function<void()> on_output;
  bool BreakPending() override {
    if (on_output) on_output();
    return ScriptedBackend::BreakPending();
  }
};

TEST(HelpFinale, TheDotsCompleteTheLastPictureAndTheRestoreReplacesItAtOnce) {
  OutputSpyBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};

  program.DrawWorkScreen();  // the save area the finale restores from
  const std::int64_t start = backend.now_ms();
  // The finale's own clock runs from 8.7 s of the help screen's.
  constexpr std::int64_t kDotsAt = 17000 - 8700;
  Screen last_output;
  int outputs_after_dots = 0;
  backend.on_output = [&] {
    if (backend.now_ms() - start != kDotsAt) return;
    last_output = console.screen();
    ++outputs_after_dots;
  };
  program.PlayHelpFinale();

  EXPECT_EQ(outputs_after_dots, 8) << "two dots of four cells each";
  EXPECT_TRUE(SameCells(last_output, FinalePicture(true)));
  // Nothing is presented after the dots: the restore follows them at once.
  ASSERT_FALSE(backend.frames().empty());
  EXPECT_EQ(backend.frames().back().time_ms - start, 16700 - 8700);
  EXPECT_EQ(backend.now_ms() - start, kDotsAt);
  // What the finale leaves: the work screen, the saved cursor, its colours.
  EXPECT_TRUE(SameCells(console.screen(), WorkScreen()));
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.TextAttr(), kGreyOnBlue);
}

}  // namespace
}  // namespace kesmir
