/*
 * Draws frames, shadows and fills on a text console by moving its cursor and writing codes in the
 * colours in force, so the order of moves, colour changes and writes decides the picture. Short
 * runs are built as one Text by Repeat, while WriteTimes writes code by code and may run on over
 * rows. Coordinates count from 1. The toolkit keeps two things between calls: the place where
 * ParkCursor leaves the cursor, and one saved screen, which SaveScreen must fill before
 * RestoreScreen puts it back.
 */
#include "kesmir/toolkit.h"

#include <algorithm>

#include "kesmir/colours.h"
#include "kesmir/glyphs.h"

namespace kesmir {

namespace {
Text Repeat(std::uint8_t code, int count) {
  // A negative count gives an empty text, and a large one stops at the capacity of a Text.
  const int n = std::clamp(count, 0, static_cast<int>(kTextCapacity));
  return Text(static_cast<std::size_t>(n), static_cast<char>(code));
}

// The cursor-shape start line with this bit set hides the cursor.
constexpr std::uint8_t kCursorHidden = 0x20;
}  // namespace

// A text already longer than the width comes back whole, not cut.
Text PadRight(Text text, std::uint8_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

Text CenterText(Text text, std::uint8_t width) {
  // The test also keeps the unsigned subtraction below from wrapping round when the text is wider
  // than the field.
  if (text.size() < width) {
    // The smaller half goes in front: an odd difference leaves the extra
    // blank on the right.
    text.insert(0, (width - text.size()) / 2, ' ');
  }
  return PadRight(std::move(text), width);
}

// A count of zero or less still gives one cell.
Text BlankRun(std::int16_t count) { return Repeat(glyph::kNul, std::max<int>(count, 1)); }

Text HorizontalEdge(std::int16_t count, std::uint8_t code) { return Repeat(code, count); }

void Toolkit::SetColors(std::uint8_t background, std::uint8_t foreground) {
  console_.SetTextBackground(background);
  console_.SetTextColor(foreground);
}

// There is a single slot, so a second save replaces the first. The colours in force are not part
// of it.
void Toolkit::SaveScreen() {
  saved_column_ = static_cast<std::int16_t>(console_.CursorColumn());
  saved_row_ = static_cast<std::int16_t>(console_.CursorRow());
  saved_cells_ = console_.ScreenCells();
}

void Toolkit::RestoreScreen() {
  console_.SetScreenCells(saved_cells_);
  console_.MoveCursor(saved_column_, saved_row_);
}

void Toolkit::SetCursorLines(std::int16_t first, std::int16_t last) {
  if (first == 0 && last == 0) {
    console_.SetCursorShape(kCursorHidden, 0);
  } else {
    console_.SetCursorShape(static_cast<std::uint8_t>(first & 0xFF),
                            static_cast<std::uint8_t>(last & 0xFF));
  }
}

// Brings the parking place back onto the screen and keeps the corrected value for the next call.
// One step past an edge carries into the next row, and rows wrap: column 81 of row 25 becomes
// column 1 of row 26, then of row 1.
void Toolkit::ParkCursor() {
  if (park_column_ < 1) {
    park_column_ = kColumns;
    --park_row_;
  }
  if (park_column_ > kColumns) {
    park_column_ = 1;
    ++park_row_;
  }
  if (park_row_ < 1) park_row_ = kRows;
  if (park_row_ > kRows) park_row_ = 1;
  console_.MoveCursor(park_column_, park_row_);
}

void Toolkit::WriteTimes(std::uint8_t code, int times) {
  // One code written over and over: after 4000 writes every row has been
  // written or scrolled away and the cursor runs along row 25, so from there
  // on the screen repeats every 80 writes. A run of any length ends exactly
  // as its shortest equal.
  constexpr int kSettled = 4000;
  // The remainder keeps the end column the same: 5000 writes become 4000 + 1000 % 80 = 4040.
  if (times > kSettled + kColumns) times = kSettled + (times - kSettled) % kColumns;
  for (int i = 0; i < times; ++i) console_.WriteText(code);
}

void Toolkit::FillBackdrop() {
  console_.ClearScreen();
  // One row short of the screen, 24 * 80 = 1920 writes, so the last row stays as cleared.
  WriteTimes(glyph::kMediumShade, (kRows - 1) * kColumns);
}

// The bottom edge stands on row bottom - 1, because row bottom itself is kept for the shadow. The
// frame is drawn in the colours in force.
void Toolkit::DoubleFrame(std::int16_t left, std::int16_t top, std::int16_t right,
                          std::int16_t bottom, std::uint8_t shadow, std::uint8_t dividers) {
  // Positions are worked out in int: a coordinate near the 16-bit limits
  // never wraps round into a loop over the whole range.
  const int l = left, t = top, r = right, b = bottom;
  // The corners take two of the columns. A frame too narrow for anything between them gets -1 or 0
  // here, which Repeat turns into an empty edge.
  const Text edge = HorizontalEdge(static_cast<std::int16_t>(std::clamp(r - l - 1, -1, 255)),
                                   glyph::kDoubleHorizontal);
  auto edge_row = [&](int row, std::uint8_t first, std::uint8_t last) {
    console_.MoveCursor(l, row);
    console_.WriteText(first);
    console_.WriteText(edge);
    console_.WriteText(last);
  };

  edge_row(t, glyph::kDoubleDownRight, glyph::kDoubleDownLeft);
  for (int row = t + 1; row <= b - 2; ++row) {
    console_.MoveCursor(l, row);
    console_.WriteText(glyph::kDoubleVertical);
    console_.MoveCursor(r, row);
    console_.WriteText(glyph::kDoubleVertical);
    if (shadow) {
      // The shadow lies one row lower than the side it belongs to, so the top row casts none
      // beside it.
      console_.MoveCursor(r + 1, row + 1);
      console_.WriteText(Repeat(glyph::kDarkShade, 2));
    }
  }
  edge_row(b - 1, glyph::kDoubleUpRight, glyph::kDoubleUpLeft);
  if (shadow) {
    console_.MoveCursor(l + 1, b);
    // The run ends at column r + 2, under the two shadow columns at the side: from 10 to 20 it is
    // 12 cells, columns 11 to 22.
    WriteTimes(glyph::kDarkShade, r - l + 2);
  }
  // The dividers come after the sides, whose glyphs they replace with joints.
  if (dividers) {
    edge_row(t + 2, glyph::kDoubleVerticalRight, glyph::kDoubleVerticalLeft);
    edge_row(b - 3, glyph::kDoubleVerticalRight, glyph::kDoubleVerticalLeft);
  }
  ParkCursor();
}

void Toolkit::RuleFrame(std::int16_t left, std::int16_t top, std::int16_t extent,
                        std::int16_t height, std::uint8_t shadow) {
  const int l = left, t = top, h = height;
  // The frame leaves the same margin on both sides of a row extent columns wide: left 4 of 80
  // gives right 77, with 72 cells between the corners.
  const int right = extent - l + 1;
  const int w = extent - 2 * l;
  auto edge_row = [&](int row, std::uint8_t first, std::uint8_t last) {
    console_.MoveCursor(l, row);
    console_.WriteText(first);
    WriteTimes(glyph::kLightHorizontal, w);
    console_.WriteText(last);
  };

  SetColors(kLightGrey, kBlue);
  edge_row(t, glyph::kDownDoubleRightSingle, glyph::kDownDoubleLeftSingle);
  // The last pass puts sides on the row of the bottom edge, which then covers them; it is needed
  // for the shadow cells one row below.
  for (int k = 1; k <= h - 1; ++k) {
    console_.MoveCursor(l, t + k);
    console_.WriteText(glyph::kDoubleVertical);
    console_.MoveCursor(right, t + k);
    console_.WriteText(glyph::kDoubleVertical);
    if (shadow) {
      SetColors(kBlue, kBlack);
      console_.MoveCursor(right + 1, t + k + 1);
      console_.WriteText(Repeat(glyph::kDarkShade, 2));
    }
  }
  if (h >= 2) edge_row(t + h - 1, glyph::kUpDoubleRightSingle, glyph::kUpDoubleLeftSingle);
  if (shadow) {
    SetColors(kBlue, kBlack);
    console_.MoveCursor(l + 1, t + h);
    // This run stops at the right side, as the loop has already put the two cells beyond it on
    // this row.
    WriteTimes(glyph::kDarkShade, right - l);
  }
}

// Fills the rows below top, not top itself, with two cells to a pair: top 5, 3 pairs and 2 rows
// give 6 cells on each of rows 6 and 7.
void Toolkit::BlockFill(std::int16_t left, std::int16_t top, std::int16_t pairs, std::int16_t rows,
                        std::uint8_t code) {
  console_.MoveCursor(left, top);
  for (int i = 1; i <= rows; ++i) {
    console_.MoveCursor(left, top + i);
    WriteTimes(code, 2 * pairs);
  }
}

// Unlike RestoreScreen, this also puts back whether the cursor was shown.
void SavedScreen::Restore(Console& console) const {
  console.SetScreenCells(cells_);
  console.MoveCursor(cursor_.column, cursor_.row);
  console.ShowCursor(cursor_.visible);
}

}  // namespace kesmir
