// Building expected screens and comparing them cell by cell, with a readable
// report of the first cells that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "kesmir/screen.h"

namespace kesmir::testing {

// The attribute byte of SetColors(background, foreground).
constexpr std::uint8_t Attr(int background, int foreground) {
  return static_cast<std::uint8_t>(16 * (background % 8) + (foreground % 16) +
                                   (foreground > 15 ? 128 : 0));
}

// A screen of blanks in one attribute; light grey on black is how a fresh
// console starts.
inline Screen BlankScreen(std::uint8_t attr = 7) {
  Screen screen;
  screen.Fill(Cell{32, attr});
  return screen;
}

// Writes codes into an expected screen from (column, row) along the row.
inline void Paint(Screen& screen, int column, int row, std::string_view codes, std::uint8_t attr) {
  for (char c : codes) screen.at(column++, row) = Cell{static_cast<std::uint8_t>(c), attr};
}

// Fills columns first..last of rows top..bottom with one code.
inline void PaintBlock(Screen& screen, int first, int last, int top, int bottom, std::uint8_t code,
                       std::uint8_t attr) {
  for (int row = top; row <= bottom; ++row)
    for (int column = first; column <= last; ++column) screen.at(column, row) = Cell{code, attr};
}

// The glyphs of a box: its corners, its edge rows and its side columns.
struct BoxGlyphs {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
inline constexpr BoxGlyphs kDoubleBox{201, 205, 187, 186, 200, 188};  // ╔═╗║╚╝
inline constexpr BoxGlyphs kRuleBox{214, 196, 183, 186, 211, 189};    // ╓─╖║╙╜

// Draws a box whose corners stand at (left, top) and (right, bottom): the
// edges along rows top and bottom, the sides on the rows between.
inline void PaintBox(Screen& screen, int left, int top, int right, int bottom, const BoxGlyphs& g,
                     std::uint8_t attr) {
  PaintBlock(screen, left + 1, right - 1, top, top, g.horizontal, attr);
  PaintBlock(screen, left + 1, right - 1, bottom, bottom, g.horizontal, attr);
  for (int row = top + 1; row < bottom; ++row) {
    screen.at(left, row) = Cell{g.vertical, attr};
    screen.at(right, row) = Cell{g.vertical, attr};
  }
  screen.at(left, top) = Cell{g.top_left, attr};
  screen.at(right, top) = Cell{g.top_right, attr};
  screen.at(left, bottom) = Cell{g.bottom_left, attr};
  screen.at(right, bottom) = Cell{g.bottom_right, attr};
}

// The work screen every pass starts from: a backdrop of 177 in white on
// blue, a double frame over rows 1-24 with dividers on rows 3 and 22, an
// empty title bar of code 0 on row 2, all lines blue on light grey; row 25
// blank in white on blue.
inline Screen ExpectedWorkScreen() {
  constexpr std::uint8_t line = Attr(7, 1), backdrop = Attr(1, 15);
  Screen s;
  PaintBlock(s, 1, 80, 1, 24, 177, backdrop);
  PaintBlock(s, 1, 80, 25, 25, 32, backdrop);
  PaintBox(s, 1, 1, 80, 24, kDoubleBox, line);
  for (int row : {3, 22}) {
    PaintBox(s, 1, row, 80, row, BoxGlyphs{204, 205, 185, 186, 204, 185}, line);
  }
  PaintBlock(s, 2, 79, 2, 2, 0, line);
  return s;
}

// Lists up to `limit` differing cells as "(col,row) code/attr != code/attr".
inline std::string DescribeDifferences(const Screen& actual, const Screen& expected,
                                       int limit = 12) {
  std::ostringstream out;
  int shown = 0, total = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& a = actual.at(column, row);
      const Cell& e = expected.at(column, row);
      if (a == e) continue;
      ++total;
      if (shown++ < limit) {
        out << "  (" << column << "," << row << ") got " << int(a.code) << "/" << int(a.attr)
            << " want " << int(e.code) << "/" << int(e.attr) << "\n";
      }
    }
  }
  if (total > limit) out << "  ... " << total - limit << " more cells differ\n";
  return out.str();
}

inline ::testing::AssertionResult SameCells(const Screen& actual, const Screen& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screens differ:\n"
                                       << DescribeDifferences(actual, expected);
}

}  // namespace kesmir::testing
