/*
 * Checks the toolkit's text helpers, colours, screen saving, cursor moves and box drawing against
 * results worked out by hand. Text helpers are compared as plain strings, one named case each. A
 * drawing test lets the toolkit draw on the fixture's console, paints the same picture into a
 * separate Screen and compares all cells, so a stray write anywhere fails too. Cursor and TextAttr
 * are not part of that comparison and are checked on their own where a routine must leave them in
 * a known state. Columns and rows count from 1, column first in calls that take a position.
 */
#include "kesmir/toolkit.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::Paint;
using testing::PaintBlock;
using testing::PaintBox;
using testing::SameCells;

// ---- Texts ----

struct TextCase {
  const char* name;
  // Worked out while the suite's parameters are built, so the routine under test has already run
  // when the test body compares.
  Text result;
  Text expected;
  // GoogleTest finds this by argument-dependent lookup and shows the case's name instead of a dump
  // of its bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class TextRoutineTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoutineTest, GivesTheExpectedCodes) {
  EXPECT_EQ(GetParam().result, GetParam().expected);
}

// An odd spare blank goes to the right: 15 codes in 78 leave 63, split 31 and 32. Text already as
// wide as asked comes back whole, never cut. BlankRun is made of code 0, not of spaces, and its
// length is held to 1-255, while HorizontalEdge gives an empty text for zero or less. The expected
// "\0  " needs its length of 3, or the leading code 0 would end it. Case names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoutineTest,
    ::testing::Values(TextCase{"pad_longer_unchanged", PadRight("abc", 2), "abc"},
                      TextCase{"pad_empty_to_3", PadRight("", 3), "   "},
                      TextCase{"pad_width0", PadRight("ab", 0), "ab"},
                      TextCase{"pad_keeps_code0", PadRight(Text(1, '\0'), 3), Text("\0  ", 3)},
                      TextCase{"center_2_in_7", CenterText("ab", 7), "  ab   "},
                      TextCase{"center_longer_whole", CenterText("abcdefgh", 5), "abcdefgh"},
                      TextCase{"center_exact", CenterText("abcde", 5), "abcde"},
                      TextCase{"center_16_in_78", CenterText(Text(16, 'x'), 78),
                               Text(31, ' ') + Text(16, 'x') + Text(31, ' ')},
                      TextCase{"center_15_in_78", CenterText(Text(15, 'x'), 78),
                               Text(31, ' ') + Text(15, 'x') + Text(32, ' ')},
                      TextCase{"center_empty_in_4", CenterText("", 4), "    "},
                      TextCase{"blank_run_0", BlankRun(0), Text(1, '\0')},
                      TextCase{"blank_run_negative", BlankRun(-5), Text(1, '\0')},
                      TextCase{"blank_run_1", BlankRun(1), Text(1, '\0')},
                      TextCase{"blank_run_78", BlankRun(78), Text(78, '\0')},
                      TextCase{"blank_run_255", BlankRun(255), Text(255, '\0')},
                      TextCase{"blank_run_above_capacity", BlankRun(1000), Text(255, '\0')},
                      TextCase{"edge_78", HorizontalEdge(78, 205), Text(78, '\xCD')},
                      TextCase{"edge_0", HorizontalEdge(0, 205), ""},
                      TextCase{"edge_negative", HorizontalEdge(-3, 205), ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Drawing ----

class ToolkitTest : public testing::ConsoleTest {
 protected:
  // A failure is reported at these lines and not at the caller's, so look at the test's name to
  // find the call.
  void ExpectCursor(int column, int row) {
    EXPECT_EQ(console.CursorColumn(), column);
    EXPECT_EQ(console.CursorRow(), row);
  }
  // The base class's console is constructed before this member, and each test gets a fresh pair.
  Toolkit toolkit{console};
};

TEST_F(ToolkitTest, SetColorsRewritesEveryBitOfTextAttr) {
  struct Case {
    std::uint8_t background, foreground, attr;
  };
  // The background gives its low three bits, so 15 acts as 7 and 7 * 16 + 1 = 113. The foreground
  // gives its low four bits, and its bit of value 16 turns blink on: for 117, 122 the background
  // is 5, the foreground 10 and blink is set, which makes 0xDA.
  const Case cases[] = {{7, 1, 113},      {15, 1, 113},     {1, 15, 31}, {0, 0, 0},
                        {117, 122, 0xDA}, {122, 117, 0xA5}, {1, 7, 0x17}};
  for (const Case& c : cases) {
    toolkit.SetColors(4, 30);  // something else first: blink on, red background
    toolkit.SetColors(c.background, c.foreground);
    // The casts print numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(console.TextAttr(), c.attr) << int(c.background) << "," << int(c.foreground);
  }
}

TEST_F(ToolkitTest, RestoreBringsBackCellsAndCursorButNotTextAttr) {
  toolkit.SetColors(1, 14);
  console.MoveCursor(10, 5);
  console.WriteText(Text{"saved"});
  toolkit.SaveScreen();
  // A copy, since the console's own screen changes below.
  const Screen saved = console.screen();
  toolkit.SetColors(4, 2);
  console.ClearScreen();
  console.WriteText(Text{"other"});
  toolkit.RestoreScreen();
  EXPECT_TRUE(SameCells(console.screen(), saved));
  // Five letters written from column 10 leave the cursor on column 15.
  ExpectCursor(15, 5);
  EXPECT_EQ(console.TextAttr(), Attr(4, 2));
  // The save area is not used up: a second restore shows the same.
  console.ClearScreen();
  toolkit.RestoreScreen();
  EXPECT_TRUE(SameCells(console.screen(), saved));
}

TEST_F(ToolkitTest, RestoreBeforeAnySaveBlackensEveryCellAndKeepsTheCursor) {
  console.MoveCursor(33, 7);
  toolkit.RestoreScreen();
  Screen black;
  // Code 0 with attribute 0, not spaces in the current colours.
  black.Fill(Cell{0, 0});
  EXPECT_TRUE(SameCells(console.screen(), black));
  ExpectCursor(33, 7);
}

TEST_F(ToolkitTest, SavedScreensAreAsManyAsWantedEachRestoredAsOftenAsWanted) {
  console.WriteText(Text{"first"});
  console.ShowCursor(false);
  const SavedScreen first(console);
  const Screen first_cells = console.screen();
  console.MoveCursor(20, 10);
  console.WriteText(Text{"second"});
  console.ShowCursor(true);
  const SavedScreen second(console);
  const Screen second_cells = console.screen();
  toolkit.SaveScreen();  // the toolkit's one save area is apart from them
  console.ClearScreen();
  // Colours that no save was made under, so the TextAttr check below can tell whether a restore
  // touches them.
  toolkit.SetColors(4, 2);

  first.Restore(console);
  EXPECT_TRUE(SameCells(console.screen(), first_cells));
  // "first" has five letters and starts at the top left, so the cursor was saved on column 6.
  ExpectCursor(6, 1);
  EXPECT_FALSE(console.cursor().visible);
  second.Restore(console);
  EXPECT_TRUE(SameCells(console.screen(), second_cells));
  ExpectCursor(26, 10);
  EXPECT_TRUE(console.cursor().visible);
  first.Restore(console);
  EXPECT_TRUE(SameCells(console.screen(), first_cells)) << "not used up";
  EXPECT_EQ(console.TextAttr(), Attr(4, 2)) << "TextAttr is not restored";
  toolkit.RestoreScreen();
  EXPECT_TRUE(SameCells(console.screen(), second_cells));
}

TEST_F(ToolkitTest, ParkCursorAlwaysGoesToTheBottomRightCell) {
  for (int call = 0; call < 3; ++call) {
    // Moving away each time shows that parking does not depend on where the last call left the
    // cursor.
    console.MoveCursor(5, 5);
    toolkit.ParkCursor();
    ExpectCursor(80, 25);
    EXPECT_EQ(toolkit.park_column(), 80);
    EXPECT_EQ(toolkit.park_row(), 25);
  }
}

TEST_F(ToolkitTest, SetCursorLinesZeroZeroHidesTheCursor) {
  // Shows the cursor first, so that the next call has something to hide.
  toolkit.SetCursorLines(6, 7);
  EXPECT_TRUE(console.cursor().visible);
  toolkit.SetCursorLines(0, 0);
  EXPECT_FALSE(console.cursor().visible);
  // (0, 256) is not (0, 0): the whole 16-bit values are compared.
  toolkit.SetCursorLines(0, 256);
  EXPECT_TRUE(console.cursor().visible);
}

TEST_F(ToolkitTest, FillBackdropCoversRows1To24AndLeavesRow25BlankWithoutScrolling) {
  toolkit.SetColors(1, 15);
  toolkit.FillBackdrop();
  // The two blocks cover all 25 rows, so what a new Screen holds does not matter here.
  Screen expected;
  PaintBlock(expected, 1, 80, 1, 24, 177, 0x1F);
  PaintBlock(expected, 1, 80, 25, 25, 32, 0x1F);
  EXPECT_TRUE(SameCells(console.screen(), expected));
  ExpectCursor(1, 25);
}

// Paints the edge rows and sides of a double frame spanning columns 1-80.
void PaintEdge(Screen& s, int row, std::uint8_t first, std::uint8_t last, std::uint8_t attr) {
  s.at(1, row) = Cell{first, attr};
  PaintBlock(s, 2, 79, row, row, 205, attr);
  s.at(80, row) = Cell{last, attr};
}
// Paints nothing when top is greater than bottom, which frames without side rows rely on.
void PaintSides(Screen& s, int top, int bottom, std::uint8_t attr) {
  for (int row = top; row <= bottom; ++row) {
    s.at(1, row) = Cell{186, attr};
    s.at(80, row) = Cell{186, attr};
  }
}

struct FrameCase {
  const char* name;
  // Passed to DoubleFrame as they are; the bottom edge lands on row bottom - 1, even when that is
  // above the top edge: 8 and 5 give edges on rows 8 and 4.
  int top, bottom;
  std::uint8_t dividers;
  int top_edge, bottom_edge;  // rows
  int sides_from, sides_to;   // rows; none when from > to
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface and not TestWithParam, because ToolkitTest already brings in the Test base
// class.
class DoubleFrameTest : public ToolkitTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DoubleFrameTest, PutsEdgesSidesAndDividersOnTheirRows) {
  const FrameCase& c = GetParam();
  const std::uint8_t attr = Attr(7, 1);
  toolkit.SetColors(7, 1);
  toolkit.DoubleFrame(1, static_cast<std::int16_t>(c.top), 80, static_cast<std::int16_t>(c.bottom),
                      0, c.dividers);
  Screen expected = testing::BlankScreen();
  PaintEdge(expected, c.top_edge, 201, 187, attr);
  PaintSides(expected, c.sides_from, c.sides_to, attr);
  PaintEdge(expected, c.bottom_edge, 200, 188, attr);
  // Painted last, since dividers replace the side codes on their rows.
  if (c.dividers) {
    PaintEdge(expected, c.top + 2, 204, 185, attr);
    PaintEdge(expected, c.bottom - 3, 204, 185, attr);
  }
  EXPECT_TRUE(SameCells(console.screen(), expected));
  ExpectCursor(80, 25);
}

// In the short frame, top 10 and bottom 14 put the dividers on rows 12 and 11, in reverse order
// and over both side rows.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DoubleFrameTest,
    ::testing::Values(FrameCase{"whole_screen", 1, 25, 0, 1, 24, 2, 23},
                      FrameCase{"whole_screen_dividers", 1, 25, 1, 1, 24, 2, 23},
                      FrameCase{"height_two_no_sides", 5, 7, 0, 5, 6, 1, 0},
                      FrameCase{"bottom_equals_top", 5, 5, 0, 5, 4, 1, 0},
                      FrameCase{"bottom_above_top", 8, 5, 0, 8, 4, 1, 0},
                      FrameCase{"short_with_dividers", 10, 14, 1, 10, 13, 11, 12}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ToolkitTest, DoubleFrameHeightOneBottomEdgeCoversTheTop) {
  toolkit.DoubleFrame(1, 5, 80, 6, 0, 0);
  Screen expected = testing::BlankScreen();
  // Both edges fall on row 5, as 6 - 1 = 5, and the bottom one is drawn later, so its corners
  // stay. Attribute 7 is the console's own, as no colours were set.
  PaintEdge(expected, 5, 200, 188, 7);
  EXPECT_TRUE(SameCells(console.screen(), expected));
}

TEST_F(ToolkitTest, DoubleFrameShadowFollowsTheRightAndBottomEdges) {
  toolkit.SetColors(0, 8);
  toolkit.DoubleFrame(10, 5, 30, 15, 1, 0);
  const std::uint8_t a = Attr(0, 8);
  Screen expected = testing::BlankScreen();
  PaintBox(expected, 10, 5, 30, 14, testing::kDoubleBox, a);
  // The side strip starts two rows below the top edge, and the bottom strip one column right of
  // the left side.
  PaintBlock(expected, 31, 32, 7, 14, 178, a);
  PaintBlock(expected, 11, 32, 15, 15, 178, a);
  EXPECT_TRUE(SameCells(console.screen(), expected));
}

TEST_F(ToolkitTest, DoubleFrameNarrowPutsTheRightCornerNextToTheLeft) {
  toolkit.DoubleFrame(10, 5, 10, 8, 0, 0);
  // Left and right are both 10, yet the right corner takes column 11.
  EXPECT_EQ(console.screen().RowText(5, 10, 11), "\xC9\xBB");
  EXPECT_EQ(console.screen().RowText(7, 10, 11), "\xC8\xBC");
}

TEST_F(ToolkitTest, RuleFrameWithoutShadowIsAllBlueOnLightGrey) {
  toolkit.SetColors(0, 0);
  toolkit.RuleFrame(4, 3, 80, 20, 0);
  const std::uint8_t a = Attr(7, 1);
  Screen expected = testing::BlankScreen();
  // The third argument is a width with equal margins: 3 columns are free on the left of column 4,
  // so the right side stands on 80 - 3 = 77. The fourth is the height, rows 3 to 22.
  PaintBox(expected, 4, 3, 77, 22, testing::kRuleBox, a);
  EXPECT_TRUE(SameCells(console.screen(), expected));
  EXPECT_EQ(console.TextAttr(), a);
  ExpectCursor(78, 22);
}

TEST_F(ToolkitTest, RuleFrameWithShadowSwitchesColoursFromTheFirstShadowCell) {
  toolkit.RuleFrame(5, 7, 24, 10, 1);
  const std::uint8_t grey = Attr(7, 1), blue = Attr(1, 0);
  Screen expected = testing::BlankScreen();
  // From the sides of row 9 on, everything is in the shadow's colours.
  PaintBox(expected, 5, 7, 20, 16, testing::kRuleBox, blue);
  // Rows 7 and 8 are painted back to grey. The first shadow pair, on row 9, comes right after the
  // sides of row 8, so the sides of row 9 are already in the new colours.
  PaintBlock(expected, 5, 20, 7, 7, 196, grey);
  Paint(expected, 5, 7, "\xD6", grey);
  Paint(expected, 20, 7, "\xB7", grey);
  Paint(expected, 5, 8, "\xBA", grey);
  Paint(expected, 20, 8, "\xBA", grey);
  PaintBlock(expected, 21, 22, 9, 17, 178, blue);
  // The side strip reaches down into row 17, so this one stops at column 20 and the cursor ends on
  // 21.
  PaintBlock(expected, 6, 20, 17, 17, 178, blue);
  EXPECT_TRUE(SameCells(console.screen(), expected));
  EXPECT_EQ(console.TextAttr(), blue);
  ExpectCursor(21, 17);
}

TEST_F(ToolkitTest, BlockFillStartsOneRowBelowTop) {
  toolkit.SetColors(0, 1);
  // Width counts in pairs: 39 pairs fill 78 columns, 2 to 79, and 18 rows below row 3 are rows 4
  // to 21.
  toolkit.BlockFill(2, 3, 39, 18, 196);
  Screen expected = testing::BlankScreen();
  PaintBlock(expected, 2, 79, 4, 21, 196, Attr(0, 1));
  EXPECT_TRUE(SameCells(console.screen(), expected));
  ExpectCursor(80, 21);
}

TEST_F(ToolkitTest, BlockFillWithNothingToFillMovesOnlyTheCursor) {
  struct Case {
    std::int16_t pairs, rows;
    int column, row;
  };
  // With no pairs the cursor still goes down the three rows, from 4 to 7; with no rows it stays at
  // the starting place.
  for (const Case& c : {Case{5, 0, 10, 4}, Case{5, -3, 10, 4}, Case{0, 3, 10, 7}}) {
    toolkit.BlockFill(10, 4, c.pairs, c.rows, 'x');
    EXPECT_TRUE(SameCells(console.screen(), testing::BlankScreen()));
    ExpectCursor(c.column, c.row);
  }
}

TEST_F(ToolkitTest, ShadowPastTheRightEdgeWrapsIntoTheNextRow) {
  // The shadow of a frame reaching column 80 lands where the cursor stands:
  // MoveCursor(81, r) is ignored, so the pair follows the right side into
  // columns 1-2 of the next row, and the next side covers column 1.
  toolkit.DoubleFrame(1, 1, 80, 6, 1, 0);
  // 0xBA is the side, 0xB2 the second code of the shadow pair; the first was in column 1 and is
  // covered.
  EXPECT_EQ(console.screen().RowText(3, 1, 2), "\xBA\xB2");
  EXPECT_EQ(console.screen().RowText(4, 1, 2), "\xBA\xB2");
}

TEST_F(ToolkitTest, HugeRunsOfOneCodeEndAsTheirShortEquals) {
  // Writing a code n times settles into a cycle of 80 writes; a long run
  // must end exactly as a run that many cycles shorter.
  Screen a_screen, b_screen;
  // The longer run is 28101, which still fits the int16_t that RuleFrame takes. Each pass builds
  // its own backend, console and toolkit, so both runs start from the same state.
  for (int n : {4101, 4101 + 80 * 300}) {
    ScriptedBackend b;
    Console c(b);
    Toolkit t(c);
    c.MoveCursor(7, 3);
    t.RuleFrame(1, 1, static_cast<std::int16_t>(n), 1, 0);
    (n == 4101 ? a_screen : b_screen) = c.screen();
  }
  EXPECT_TRUE(SameCells(a_screen, b_screen));
}

}  // namespace
}  // namespace kesmir
