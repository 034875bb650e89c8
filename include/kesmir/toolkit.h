// The screen toolkit: padded and centred texts, colours, saving and
// restoring the screen, hiding and parking the cursor, the backdrop, double
// and rule frames and block fills. It draws only through the console, by
// moving the cursor and writing codes, so the console's rules hold for every
// cell: a position off the screen is ignored and the codes that follow land
// where the cursor stands; nothing is clipped or validated.
//
// Beside it, a saved screen as a value of its own, as many as a program
// needs (a window over a window over the screen). Framed windows and the
// bar menu are in window.h and bar_menu.h.
#pragma once

#include <array>
#include <cstdint>

#include "kesmir/console.h"
#include "kesmir/export.h"

namespace kesmir {

// Texts never hold more than 255 codes; longer results are cut there.
KESMIR_EXPORT Text PadRight(Text text, std::uint8_t width);
KESMIR_EXPORT Text CenterText(Text text, std::uint8_t width);
KESMIR_EXPORT Text BlankRun(std::int16_t count);
KESMIR_EXPORT Text HorizontalEdge(std::int16_t count, std::uint8_t code);

class KESMIR_EXPORT Toolkit {
 public:
  explicit Toolkit(Console& console) : console_(console) {}

  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // TextAttr becomes 16 * (background mod 8) + (foreground mod 16), plus 128
  // when the foreground is above 15.
  void SetColors(std::uint8_t background, std::uint8_t foreground);

  void SaveScreen();
  void RestoreScreen();

  // (0, 0) hides the cursor; any other pair sets its start and end lines.
  void SetCursorLines(std::int16_t first, std::int16_t last);
  // Puts the cursor in the bottom-right cell, (80, 25).
  void ParkCursor();

  // Rows 1-24 become code 177 in the current colours, row 25 blanks;
  // the cursor ends at (1, 25).
  void FillBackdrop();

  // Edges on rows top and bottom - 1, sides on rows top + 1 to bottom - 2,
  // dividers on rows top + 2 and bottom - 3; the shadow takes row bottom and
  // the two columns right of the frame. Parks the cursor at the end.
  void DoubleFrame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                   std::uint8_t shadow, std::uint8_t dividers);

  // A frame of single horizontal and double vertical lines over rows top to
  // top + height - 1; its right column is extent - left + 1. Sets its own
  // colours: (7, 1), and (1, 0) from the shadow's first cell on.
  void RuleFrame(std::int16_t left, std::int16_t top, std::int16_t extent, std::int16_t height,
                 std::uint8_t shadow);

  // Fills rows top + 1 to top + rows, columns left to left + 2 * pairs - 1.
  void BlockFill(std::int16_t left, std::int16_t top, std::int16_t pairs, std::int16_t rows,
                 std::uint8_t code);

  // The module state, for tests.
  int park_column() const { return park_column_; }
  int park_row() const { return park_row_; }

 private:
  void WriteTimes(std::uint8_t code, int times);

  Console& console_;
  std::int16_t park_column_ = 0;
  std::int16_t park_row_ = 0;
  std::array<std::uint8_t, kScreenBytes> saved_cells_{};
  std::int16_t saved_column_ = 0;
  std::int16_t saved_row_ = 0;
};

// The screen as it stood when saved: every cell, the cursor's place and
// whether it showed. Restore puts all of it back, as often as called;
// TextAttr is neither saved nor restored.
class KESMIR_EXPORT SavedScreen {
 public:
  explicit SavedScreen(const Console& console)
      : cells_(console.ScreenCells()), cursor_(console.cursor()) {}

  void Restore(Console& console) const;

 private:
  std::array<std::uint8_t, kScreenBytes> cells_;
  CursorState cursor_;
};

}  // namespace kesmir
