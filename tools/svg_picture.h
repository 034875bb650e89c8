// Pictures of the text screen as SVG: 80x25 cells in the PC palette, each
// cell a background and a glyph of code page 437. Pure: a screen in, a
// document out.
//
// How a picture is laid out, so that tools and tests can read it back:
//   - every cell is kCellWidth x kCellHeight user units; cell (c, r) has its
//     top-left corner at (kCellWidth * (c - 1), kCellHeight * (r - 1));
//   - backgrounds: <rect class="bg"> elements, each a run of cells of one
//     row with the same background; together they cover every cell once;
//   - letters, digits and symbols: <text> elements, one per row and
//     foreground, each character centred in its cell by its own x;
//   - line glyphs (codes 179-218): <use xlink:href="#gXXXX">, one per cell,
//     XXXX the glyph's Unicode code point in hex, drawn as bars that meet
//     their neighbours' bars exactly;
//   - block and shade glyphs (codes 176-178, 219-223): <rect class="gXXXX">
//     covering the painted part of a run of cells; shades fill with a pixel
//     pattern in the foreground colour (fill="url(#pXXXX-RRGGBB)");
//   - blank cells (codes 0, 32 and 255) hold no glyph element;
//   - blinking cells are shown with their foreground, as a still.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kesmir/screen.h"

namespace kesmir::shot {

inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;
inline constexpr int kPictureWidth = kColumns * kCellWidth;
inline constexpr int kPictureHeight = kRows * kCellHeight;

// The standard PC text palette, colour number to "#RRGGBB".
extern const std::array<std::string_view, 16> kPalette;

// How a glyph is drawn.
enum class GlyphKind { kBlank, kText, kLine, kShade, kBlock };
GlyphKind KindOf(std::uint8_t code);

// A rectangle in a cell's own units, (0, 0) its top-left corner.
struct Bar {
  int x, y, width, height;
  friend bool operator==(const Bar&, const Bar&) = default;
};

// The bars of a line glyph (codes 179-218); empty for any other code.
std::vector<Bar> LineGlyphBars(std::uint8_t code);

struct PictureOptions {
  std::string title;        // the document's <title>; none when empty
  bool show_cursor = true;  // draw the cursor when it is visible
};

// One still picture of the screen, with the cursor when it shows.
std::string ScreenToSvg(const Screen& screen, const CursorState& cursor,
                        const PictureOptions& options = {});

// A looping animation: each frame shows from its time until the next one's,
// the last until loop_ms, then the loop starts over. Times in milliseconds,
// the first frame at 0, in order.
struct TimedScreen {
  std::int64_t time_ms;
  Screen screen;
};
std::string TimelineToSvg(const std::vector<TimedScreen>& frames, std::int64_t loop_ms,
                          const PictureOptions& options = {});

// Text for XML: & < > and " become entities.
std::string EscapeXml(std::string_view text);

}  // namespace kesmir::shot
