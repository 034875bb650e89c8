// What the examples' tests compare: rows of the screen, written in UTF-8 as
// they show, glyph by glyph, and one attribute over a run of cells.
#pragma once

#include <gtest/gtest.h>
#include <kesmir/cp437.h>
#include <kesmir/screen.h>

#include <string>
#include <vector>

namespace examples {

// Rows top, top + 1 ... of `screen` from column `left` show these glyphs.
inline ::testing::AssertionResult Shows(const kesmir::Screen& screen, int left, int top,
                                        const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = top + static_cast<int>(i);
    const kesmir::Text want = kesmir::TextFromUtf8(rows[i]);
    const kesmir::Text got = screen.RowText(row, left, left + static_cast<int>(want.size()) - 1);
    if (got != want) {
      return ::testing::AssertionFailure()
             << "row " << row << " shows \"" << kesmir::TextToUtf8(got) << "\", not \"" << rows[i]
             << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

// Columns first..last of `row` are all in `attr`.
inline ::testing::AssertionResult InColours(const kesmir::Screen& screen, int row, int first,
                                            int last, std::uint8_t attr) {
  for (int column = first; column <= last; ++column) {
    if (screen.at(column, row).attr != attr) {
      return ::testing::AssertionFailure()
             << "(" << column << "," << row << ") in " << int{screen.at(column, row).attr}
             << ", not " << int{attr};
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace examples
