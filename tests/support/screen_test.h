// Building expected screens and comparing them cell by cell, with a readable
// report of the first cells that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "screen.h"

namespace kesmir::testing {

// The attribute byte of SetColors(background, foreground).
constexpr std::uint8_t Attr(int background, int foreground) {
  return static_cast<std::uint8_t>(16 * (background % 8) + (foreground % 16) +
                                   (foreground > 15 ? 128 : 0));
}

// Writes codes into an expected screen from (column, row) along the row.
inline void Paint(Screen& screen, int column, int row, std::string_view codes,
                  std::uint8_t attr) {
  for (char c : codes) screen.at(column++, row) = Cell{static_cast<std::uint8_t>(c), attr};
}

// Fills columns first..last of rows top..bottom with one code.
inline void PaintBlock(Screen& screen, int first, int last, int top, int bottom,
                       std::uint8_t code, std::uint8_t attr) {
  for (int row = top; row <= bottom; ++row)
    for (int column = first; column <= last; ++column) screen.at(column, row) = Cell{code, attr};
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
