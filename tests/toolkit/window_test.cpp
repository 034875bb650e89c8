// Framed windows: the frame on the box's edges, the inside filled, the
// title, the shadow, and everything clipped to the screen.
#include "kesmir/window.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "kesmir/glyphs.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::BlankScreen;
using testing::kDoubleBox;
using testing::Paint;
using testing::PaintBlock;
using testing::PaintBox;
using testing::SameCells;

constexpr testing::BoxGlyphs kSingleBox{218, 196, 191, 179, 192, 217};  // ┌─┐│└┘
constexpr Colours kInside{TextColour(kWhite), TextBackground(kBlue)};
constexpr Colours kBorder{TextColour(kYellow), TextBackground(kBlue)};
constexpr std::uint8_t kShadowAttr = 0x08;  // dark grey on black
constexpr std::uint8_t kUnder = 0x1F;       // what the screen held: x in white on blue

class WindowTest : public testing::ConsoleTest {
 protected:
  // The screen a window is drawn over: x everywhere, so that a shadow shows
  // that it keeps the codes under it.
  Screen Under() {
    Screen under;
    under.Fill(Cell{'x', kUnder});
    console.SetScreenCells(under.Bytes());
    return under;
  }
};

TEST_F(WindowTest, DoubleFrameWithTitleFillAndShadow) {
  Screen want = Under();
  console.MoveCursor(40, 20);
  const WindowStyle style{.colours = kInside, .border = kBorder, .fill = 177, .shadow = true};
  const Box inside = DrawWindow(console, Box{3, 2, 10, 6}, style, "Ab");
  EXPECT_EQ(inside, (Box{4, 3, 9, 5}));
  PaintBox(want, 3, 2, 10, 6, kDoubleBox, kBorder.Attr());
  Paint(want, 5, 2, " Ab ", kBorder.Attr());
  PaintBlock(want, 4, 9, 3, 5, 177, kInside.Attr());
  PaintBlock(want, 11, 12, 3, 7, 'x', kShadowAttr);
  PaintBlock(want, 5, 10, 7, 7, 'x', kShadowAttr);
  EXPECT_TRUE(SameCells(console.screen(), want));
  EXPECT_EQ(console.CursorColumn(), 40);
  EXPECT_EQ(console.CursorRow(), 20);
  EXPECT_EQ(console.TextAttr(), 7);
}

TEST_F(WindowTest, SingleFrameInTheWindowsColoursAndNoShadow) {
  Screen want = Under();
  DrawWindow(console, Box{30, 10, 33, 11}, WindowStyle{.frame = FrameStyle::kSingle});
  PaintBox(want, 30, 10, 33, 11, kSingleBox, WindowStyle{}.colours.Attr());
  EXPECT_TRUE(SameCells(console.screen(), want)) << "a 4x2 window is its frame alone";
}

TEST_F(WindowTest, TitleIsCutToTheTopEdge) {
  struct Case {
    int right;
    Text title;
    int column;  // where the shown title starts
    Text shown;
  };
  const Case cases[] = {
      {10, "Address", 4, " Addr "},  // six cells between the corners
      {11, "Ab", 5, " Ab "},         // seven: the odd one goes to the right
      {5, "Ab", 0, ""},              // two cells: no room for a title
  };
  for (const Case& c : cases) {
    ScriptedBackend fresh;
    Console on(fresh);
    DrawWindow(on, Box{3, 2, c.right, 4}, WindowStyle{.colours = kInside}, c.title);
    Screen want = BlankScreen();
    PaintBox(want, 3, 2, c.right, 4, kDoubleBox, kInside.Attr());
    PaintBlock(want, 4, c.right - 1, 3, 3, ' ', kInside.Attr());
    if (c.column != 0) Paint(want, c.column, 2, c.shown, kInside.Attr());
    EXPECT_TRUE(SameCells(on.screen(), want)) << c.title << " to column " << c.right;
  }
}

TEST_F(WindowTest, AWindowOffTheCornerIsClippedAndNothingScrolls) {
  Screen want = Under();
  const WindowStyle style{.colours = kInside, .shadow = true};
  DrawWindow(console, Box{76, 23, 84, 27}, style);
  Paint(want, 76, 23, "\xC9\xCD\xCD\xCD\xCD", kInside.Attr());  // ╔ and the top edge
  for (int row : {24, 25}) {
    Paint(want, 76, row, "\xBA    ", kInside.Attr());  // the left side, the inside
  }
  EXPECT_TRUE(SameCells(console.screen(), want));
}

TEST_F(WindowTest, ABoxBelowTwoByTwoDrawsNothing) {
  const Screen want = Under();
  for (const Box& box : {Box{5, 5, 5, 9}, Box{5, 5, 9, 5}, Box{9, 5, 5, 9}}) {
    DrawWindow(console, box, WindowStyle{.shadow = true}, "title");
    EXPECT_TRUE(SameCells(console.screen(), want));
  }
}

TEST_F(WindowTest, FillBoxFillsWhatIsOnTheScreen) {
  Screen want = Under();
  FillBox(console, Box{-2, 24, 3, 30}, glyph::kFullBlock, kBorder);
  PaintBlock(want, 1, 3, 24, 25, glyph::kFullBlock, kBorder.Attr());
  EXPECT_TRUE(SameCells(console.screen(), want));
}

}  // namespace
}  // namespace kesmir
