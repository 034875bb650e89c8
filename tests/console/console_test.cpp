/*
 * Drives a Console over a scripted backend that plays the keys, counts bells and pictures
 * presented, and keeps its own clock, so no test waits in real time. Writes change only the
 * console's own screen, cursor and attribute, which the tests read directly; the backend sees them
 * when the console waits or the program ends. Calls that end the program run inside RunToEnd,
 * which hands back the exit status. Columns and rows count from 1, and an attribute holds the
 * foreground in bits 0 to 3, the background in 4 to 6 and blinking in 7.
 */
#include "kesmir/console.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::BlankScreen;
using testing::ConsoleTest;
using testing::Paint;
using testing::SameCells;

TEST_F(ConsoleTest, StartsBlankLightGreyOnBlackWithCursorHome) {
  EXPECT_TRUE(SameCells(console.screen(), BlankScreen(7)));
  EXPECT_EQ(console.TextAttr(), 7);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_TRUE(console.cursor().visible);
}

TEST_F(ConsoleTest, ScreenCellsLayoutIsCodeThenAttributeRowByRow) {
  console.MoveCursor(3, 2);
  console.SetTextColor(14);
  console.WriteText(Text{"Z"});
  const auto bytes = console.ScreenCells();
  // Two bytes a cell and 80 cells a row: column 3 of row 2 is cell 80 + 2 = 82, so its code is
  // byte 164 and its attribute byte 165.
  const std::size_t at = std::size_t{2} * (80 * (2 - 1) + 3 - 1);
  EXPECT_EQ(bytes[at], 'Z');
  EXPECT_EQ(bytes[at + 1], 14);
  // The whole screen is taken, changed in its first cell and put back; bytes 0 and 1 are the cell
  // at (1, 1).
  auto copy = bytes;
  copy[0] = 'Q';
  copy[1] = 0x1F;
  console.SetScreenCells(copy);
  EXPECT_EQ(console.screen().at(1, 1), (Cell{'Q', 0x1F}));
}

struct ColorCase {
  std::uint8_t start;
  bool set_foreground;  // SetTextColor, else SetTextBackground
  std::uint8_t value;
  std::uint8_t expected;
};

TEST_F(ConsoleTest, ColourSettersChangeOnlyTheirBits) {
  // The foreground sets the low nibble and bit 7 together: 122 is hex 7A, whose A and blinking
  // turn 70 into FA, while 3 is below 16 and clears the blinking of F1, giving 73. The background
  // keeps only its low three bits and leaves blinking alone: 117 gives 5, so 8F becomes DF.
  const ColorCase cases[] = {
      {0x07, true, 1, 0x01},   {0x07, true, 15, 0x0F},   {0x07, true, 16, 0x80},
      {0x70, true, 122, 0xFA}, {0xF1, true, 3, 0x73},    {0x07, false, 1, 0x17},
      {0x87, false, 15, 0xF7}, {0x8F, false, 117, 0xDF}, {0x7F, false, 0, 0x0F},
      {0x00, true, 255, 0x8F},
  };
  for (const ColorCase& c : cases) {
    // Reach the start attribute through the setters themselves.
    console.SetTextBackground(static_cast<std::uint8_t>((c.start >> 4) & 7));
    // The background setter cannot reach bit 7, so blinking goes in as 16 on the colour: a start
    // of 0x87 is background 0 and colour 7 + 16 = 23.
    console.SetTextColor(static_cast<std::uint8_t>((c.start & 0x0F) | ((c.start & 0x80) ? 16 : 0)));
    ASSERT_EQ(console.TextAttr(), c.start);
    if (c.set_foreground) {
      console.SetTextColor(c.value);
    } else {
      console.SetTextBackground(c.value);
    }
    EXPECT_EQ(console.TextAttr(), c.expected)
        << "start " << int(c.start) << (c.set_foreground ? " color " : " background ")
        << int(c.value);
  }
}

TEST_F(ConsoleTest, MoveCursorTakesArgumentsModulo256AndIgnoresOffScreen) {
  struct Case {
    int column, row;
    int want_column, want_row;
  };
  // Each argument is reduced to a byte before the range check: 257 and -255 become 1, 336 becomes
  // 80 and 281 becomes 25, all on the screen. -1 and 32767 both become 255, which is off it, so
  // the cursor stays.
  const Case cases[] = {
      {1, 1, 1, 1},       {80, 25, 80, 25}, {0, 5, 80, 25},     {81, 5, 80, 25},
      {5, 0, 80, 25},     {5, 26, 80, 25},  {257, 2, 1, 2},     {-255, 3, 1, 3},
      {336, 281, 80, 25}, {-1, 1, 80, 25},  {32767, 1, 80, 25}, {40, 12 + 256, 40, 12},
  };
  for (const Case& c : cases) {
    // Parks the cursor at a known place, so that an ignored move reads as (80, 25).
    console.MoveCursor(80, 25);
    console.MoveCursor(c.column, c.row);
    EXPECT_EQ(console.CursorColumn(), c.want_column) << c.column << "," << c.row;
    EXPECT_EQ(console.CursorRow(), c.want_row) << c.column << "," << c.row;
  }
}

// The blanks take the current attribute, background 1 and foreground 14, hence 0x1E, and not the 7
// the console starts with.
TEST_F(ConsoleTest, ClearScreenUsesTextAttrAndHomesCursor) {
  console.MoveCursor(40, 12);
  console.SetTextBackground(1);
  console.SetTextColor(14);
  console.ClearScreen();
  EXPECT_TRUE(SameCells(console.screen(), BlankScreen(0x1E)));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
}

// WriteText: controls, storing, wrapping and scrolling.
struct WriteCase {
  const char* name;
  int column, row;
  Text text;
  int want_column, want_row;
  bool scrolled;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

// ConsoleTest is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class WriteTextTest : public ConsoleTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTextTest, MovesCursorAsTheRulesSay) {
  const WriteCase& c = GetParam();
  // A marker on row 1 shows whether the screen scrolled.
  console.MoveCursor(1, 1);
  console.WriteText(Text{"M"});
  console.MoveCursor(c.column, c.row);
  console.WriteText(c.text);
  EXPECT_EQ(console.CursorColumn(), c.want_column);
  EXPECT_EQ(console.CursorRow(), c.want_row);
  // A scroll puts the blank row 2 in place of row 1, so the M is there exactly when nothing
  // scrolled.
  EXPECT_EQ(console.screen().at(1, 1).code == 'M', !c.scrolled);
}

// Wrapping is done as soon as column 80 is stored, not at the next character: x at (80, 5) leaves
// the cursor at (1, 6), and at (80, 25) it scrolls at once. A line feed keeps its column, and only
// a carriage return goes back to 1. Code 0 is built with a count because a literal would end at it
// and give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Controls, WriteTextTest,
    ::testing::Values(WriteCase{"backspace", 10, 5, Text{"\b"}, 9, 5, false},
                      WriteCase{"backspace_column1", 1, 5, Text{"\b"}, 1, 5, false},
                      WriteCase{"carriage_return", 10, 5, Text{"\r"}, 1, 5, false},
                      WriteCase{"line_feed", 10, 5, Text{"\n"}, 10, 6, false},
                      WriteCase{"line_feed_row25_scrolls", 10, 25, Text{"\n"}, 10, 25, true},
                      WriteCase{"bell", 10, 5, Text{"\a"}, 10, 5, false},
                      WriteCase{"code0_stored", 10, 5, Text(1, '\0'), 11, 5, false},
                      WriteCase{"wrap_at_80", 80, 5, Text{"x"}, 1, 6, false},
                      WriteCase{"at_80_25_scrolls", 80, 25, Text{"x"}, 1, 25, true},
                      WriteCase{"at_79_25_no_scroll", 79, 25, Text{"x"}, 80, 25, false},
                      WriteCase{"crlf_row25", 40, 25, Text{"\r\n"}, 1, 25, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ConsoleTest, EveryOtherCodeIsStoredWithTextAttr) {
  console.SetTextBackground(4);
  console.SetTextColor(30);
  Text all;
  for (int code = 0; code < 256; ++code) {
    // Bell, backspace, line feed and carriage return act instead of being stored. The other 252
    // codes fill three rows and 12 cells, so the screen never scrolls and cells can be compared in
    // writing order.
    if (code != 7 && code != 8 && code != 10 && code != 13) all.push_back(static_cast<char>(code));
  }
  console.WriteText(all);
  // Background 4 gives 0x40, and colour 30 is 14 + 16, which gives 0x0E and the blinking bit 0x80:
  // together 0xCE.
  const std::uint8_t attr = 0xCE;
  int index = 0;
  for (char c : all) {
    const Cell& cell = console.screen().cells[index++];
    EXPECT_EQ(cell, (Cell{static_cast<std::uint8_t>(c), attr}));
  }
  EXPECT_EQ(backend.bells(), 0);
}

TEST_F(ConsoleTest, ScrollMovesRows2To25UpAndBlanksRow25InTextAttr) {
  Screen expected = BlankScreen(7);
  for (int row = 1; row <= 25; ++row) {
    console.MoveCursor(1, row);
    console.WriteText(Text(1, static_cast<char>('A' + row - 1)));
    // The picture is painted as it will be after the scroll, each letter one row higher; the A of
    // row 1 has no place in it.
    if (row >= 2) Paint(expected, 1, row - 1, Text(1, static_cast<char>('A' + row - 1)), 7);
  }
  console.SetTextBackground(2);
  console.MoveCursor(79, 25);
  console.WriteText(Text{"yz"});  // 'z' lands at (80, 25), then the scroll
  // Both letters were written on row 25 and moved up with it, keeping their 0x27. The new row 25
  // is blank in that same attribute, not in the 7 of the rows above.
  Paint(expected, 79, 24, "yz", 0x27);
  testing::PaintBlock(expected, 1, 80, 25, 25, 32, 0x27);
  EXPECT_TRUE(SameCells(console.screen(), expected));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(ConsoleTest, BellRingsAndStoresNothing) {
  console.WriteText(Text{"\a\a"});
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_TRUE(SameCells(console.screen(), BlankScreen(7)));
}

TEST_F(ConsoleTest, ReadKeyGivesCharactersAndZeroThenScanCode) {
  backend.Char('a').Extended(72).Char(13).Extended(59);
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 72);
  EXPECT_EQ(console.ReadKey(), 13);
  EXPECT_EQ(console.ReadKey(), 0);
  // Counted between the two halves of the key: waiting for a key presents the screen, so an
  // unchanged count shows that the scan code came from the console itself.
  const int presents = backend.presents();
  EXPECT_EQ(console.ReadKey(), 59);
  EXPECT_EQ(backend.presents(), presents) << "a pending scan code does not wait";
}

TEST_F(ConsoleTest, UpdatesReachTheBackendOnlyAtBlockingPoints) {
  backend.Char('x');
  console.WriteText(Text{"abc"});
  console.ClearScreen();
  EXPECT_EQ(backend.presents(), 0);
  console.WriteText(Text{"hi"});
  // The first wait presents one picture with the final state only: "abc" was cleared before it and
  // is never shown.
  console.ReadKey();
  ASSERT_EQ(backend.presents(), 1);
  EXPECT_EQ(backend.last_screen().at(1, 1).code, 'h');
  EXPECT_EQ(backend.last_cursor(), (CursorState{3, 1, true}));
  console.Delay(0);
  EXPECT_EQ(backend.presents(), 1) << "Delay(0) returns at once";
  console.Delay(250);
  EXPECT_EQ(backend.presents(), 2);
  EXPECT_EQ(backend.now_ms(), 250);
}

TEST_F(ConsoleTest, ReadLineEchoesEditsAndEndsWithCrLf) {
  backend.Type("ab").Char(8).Type("c").Extended(75).Char(27).Char(9).Char(13);
  console.MoveCursor(10, 3);
  console.ReadLine();
  // "ab", Backspace (8 32 8) over 'b', "c": "ac"; arrows, Esc, Tab ignored.
  EXPECT_EQ(console.screen().RowText(3, 10, 12), "ac ");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(backend.keys_left(), 0u);
}

// With nothing typed, a backspace must not step left of column 10 and blank what the program wrote
// there. Enter still moves to row 4.
TEST_F(ConsoleTest, ReadLineBackspaceOnEmptyLineDoesNothing) {
  backend.Char(8).Char(8).Char(13);
  console.MoveCursor(10, 3);
  console.ReadLine();
  EXPECT_TRUE(SameCells(console.screen(), BlankScreen(7)));
  EXPECT_EQ(console.CursorRow(), 4);
}

TEST_F(ConsoleTest, ReadLineAtBottomRightScrollsAsTheEchoDemands) {
  console.MoveCursor(1, 1);
  console.WriteText(Text{"top"});
  console.MoveCursor(1, 2);
  console.WriteText(Text{"second"});
  backend.Type("xy").Char(13);
  console.MoveCursor(80, 25);
  console.SetTextBackground(7);
  console.SetTextColor(1);
  console.ReadLine();
  // 'x' at (80, 25) scrolls at once, 'y' echoes at (1, 25), Enter scrolls again.
  EXPECT_EQ(console.screen().RowText(1, 1, 6), "      ");
  // Two scrolls take x from row 25 to 23; y, echoed after the first, moves only to 24. They also
  // push "top" and "second" off the screen, which is why row 1 is blank.
  EXPECT_EQ(console.screen().at(80, 23), (Cell{'x', 0x71}));
  EXPECT_EQ(console.screen().at(1, 24), (Cell{'y', 0x71}));
  EXPECT_EQ(console.screen().at(1, 25), (Cell{32, 0x71}));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(ConsoleTest, CtrlBreakDuringReadKeyDiscardsKeysWritesCaretCAndEnds255) {
  backend.Break().Char('a');
  console.MoveCursor(5, 10);
  const auto status = RunToEnd([&] { console.ReadKey(); });
  ASSERT_EQ(status, 255);
  // The ^C is written at the cursor, columns 5 and 6 of row 10. A carriage return and line feed
  // follow, so the last picture has its cursor at (1, 11).
  EXPECT_EQ(backend.last_screen().RowText(10, 5, 6), "^C");
  EXPECT_EQ(backend.last_cursor().column, 1);
  EXPECT_EQ(backend.last_cursor().row, 11);
}

TEST_F(ConsoleTest, CtrlBreakIsActedOnAtTheEndOfTheNextWriteText) {
  backend.Char('a').Break(100).Char('b', 200);
  // The clock stops at 150, after a and the break but before b at 200, so b is the one key left at
  // the end. The wait itself does not act on the break; the next write does.
  console.Delay(150);  // Ctrl-Break pressed during the wait
  console.MoveCursor(78, 25);
  const auto status = RunToEnd([&] { console.WriteText(Text{"ok"}); });
  ASSERT_EQ(status, 255);
  // "ok" fills (78..79, 25); "^C" goes to (80, 25) and scrolls, then 13, 10.
  const Screen& s = backend.last_screen();
  // The first scroll comes when ^ fills column 80, the second with the line feed: "ok^" ends on
  // row 23, and C, written at (1, 25) in between, on row 24.
  EXPECT_EQ(s.RowText(23, 78, 80), "ok^");
  EXPECT_EQ(s.at(1, 24).code, 'C');
  EXPECT_EQ(backend.keys_left(), 1u) << "keys typed before the break are discarded";
}

TEST_F(ConsoleTest, CtrlBreakDropsAPendingScanCode) {
  backend.Extended(80).Break(0);
  // The break arrives with the key; the next ReadKey ends the program.
  EXPECT_EQ(RunToEnd([&] { console.ReadKey(); }), 255);
}

// The script is empty, so a wait could never be met; the program ends with its own status instead
// of hanging.
TEST_F(ConsoleTest, EndOfInputWhileWaitingEndsTheProgram) {
  EXPECT_EQ(RunToEnd([&] { console.ReadKey(); }), kExitInputClosed);
}

TEST_F(ConsoleTest, EndProgramPresentsTheLastPictureAndHandsBackTheStatus) {
  console.WriteText(Text{"bye"});
  // WriteText presents nothing, so "bye" can reach the backend only through EndProgram, which must
  // present before it ends.
  EXPECT_EQ(RunToEnd([&] { console.EndProgram(3); }), 3);
  EXPECT_EQ(backend.last_screen().RowText(1, 1, 3), "bye");
}

TEST_F(ConsoleTest, CursorShapeBit5HidesTheCursor) {
  // Bit 5 (0x20) of the first argument hides the cursor, whatever the second says; a later shape
  // without that bit shows it again.
  console.SetCursorShape(0x20, 0);
  EXPECT_FALSE(console.cursor().visible);
  console.SetCursorShape(6, 7);
  EXPECT_TRUE(console.cursor().visible);
}

}  // namespace
}  // namespace kesmir
