// Framed windows: a box of the screen given by its edges, inclusive, with
// a single or double frame on them, its inside filled, a title on the top
// edge and a shadow. Unlike the toolkit's frames, everything is clipped to
// the screen: a window in a corner never wraps or scrolls it.
#pragma once

#include <cstdint>
#include <optional>

#include "kesmir/colours.h"
#include "kesmir/console.h"
#include "kesmir/export.h"
#include "kesmir/screen.h"

namespace kesmir {

// Columns left to right and rows top to bottom, both edges included; empty
// where right < left or bottom < top.
struct Box {
  int left = 1, top = 1, right = kColumns, bottom = kRows;
  constexpr int width() const { return right - left + 1; }
  constexpr int height() const { return bottom - top + 1; }
  friend constexpr bool operator==(const Box&, const Box&) = default;
};

// The box with `by` cells more on every side: the window round a bar
// menu's Area, say.
constexpr Box Grown(const Box& box, int by = 1) {
  return Box{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

enum class FrameStyle : std::uint8_t {
  kSingle,  // ┌─┐ │ └─┘
  kDouble,  // ╔═╗ ║ ╚═╝
};

struct WindowStyle {
  FrameStyle frame = FrameStyle::kDouble;
  // The inside's colours, and the frame's and the title's unless `border`
  // gives others.
  Colours colours{TextColour(kWhite), TextBackground(kBlue)};
  std::optional<Colours> border = std::nullopt;
  // The code the inside is filled with.
  std::uint8_t fill = ' ';
  // A shadow on the two columns right of the window, from its second row
  // to the row below it, and on that row from its third column: the cells
  // there keep their codes, in dark grey on black.
  bool shadow = false;
};

// Draws the window of `box` (at least 2x2: smaller draws nothing) and gives
// its inside, one cell in from every edge. A title shows centred on the
// top edge with a blank either side, cut to fit. The cursor and TextAttr
// stay as they are.
KESMIR_EXPORT Box DrawWindow(Console& console, const Box& box, const WindowStyle& style,
                             const Text& title = {});

// Fills the cells of `box` that are on the screen with `code` in `colours`.
KESMIR_EXPORT void FillBox(Console& console, const Box& box, std::uint8_t code, Colours colours);

}  // namespace kesmir
