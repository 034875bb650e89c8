// Framed windows, clipped to the screen.
#include "kesmir/window.h"

#include <algorithm>

#include "kesmir/glyphs.h"

namespace kesmir {

namespace {

// The codes of a frame: its corners, its edges and its sides.
struct FrameCodes {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr FrameCodes kFrames[] = {
    // FrameStyle::kSingle
    {glyph::kLightDownRight, glyph::kLightDownLeft, glyph::kLightUpRight, glyph::kLightUpLeft,
     glyph::kLightHorizontal, glyph::kLightVertical},
    // FrameStyle::kDouble
    {glyph::kDoubleDownRight, glyph::kDoubleDownLeft, glyph::kDoubleUpRight, glyph::kDoubleUpLeft,
     glyph::kDoubleHorizontal, glyph::kDoubleVertical},
};

// Where a shadow falls, the cells keep their codes in this attribute.
constexpr Colours kShadow{TextColour(kDarkGrey), TextBackground(kBlack)};

Box OnScreen(const Box& box) {
  return Box{std::max(box.left, 1), std::max(box.top, 1), std::min(box.right, kColumns),
             std::min(box.bottom, kRows)};
}

// The cells of `box` on the screen keep their codes and take `colours`.
void Recolour(Console& console, const Box& box, Colours colours) {
  const Box clipped = OnScreen(box);
  for (int row = clipped.top; row <= clipped.bottom; ++row) {
    const Text codes = console.screen().RowText(row, clipped.left, clipped.right);
    console.WriteAt(clipped.left, row, codes, colours);
  }
}

// The title, a blank either side, centred on the top edge between the
// corners; cut to the room there is.
void WriteTitle(Console& console, const Box& box, const Text& title, Colours colours) {
  const int room = box.width() - 2;
  if (title.empty() || room < 3) return;
  Text shown = " " + title.substr(0, static_cast<std::size_t>(room - 2)) + " ";
  const int column = box.left + 1 + (room - static_cast<int>(shown.size())) / 2;
  console.WriteAt(column, box.top, shown, colours);
}

}  // namespace

void FillBox(Console& console, const Box& box, std::uint8_t code, Colours colours) {
  const Box clipped = OnScreen(box);
  if (clipped.width() < 1) return;
  const Text run(static_cast<std::size_t>(clipped.width()), static_cast<char>(code));
  for (int row = clipped.top; row <= clipped.bottom; ++row) {
    console.WriteAt(clipped.left, row, run, colours);
  }
}

Box DrawWindow(Console& console, const Box& box, const WindowStyle& style, const Text& title) {
  const Box inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  if (box.width() < 2 || box.height() < 2) return inside;
  const FrameCodes& codes = kFrames[static_cast<std::size_t>(style.frame)];
  const Colours border = style.border.value_or(style.colours);
  const auto edge = [&](int row, std::uint8_t first, std::uint8_t last) {
    Text line(static_cast<std::size_t>(box.width()), static_cast<char>(codes.horizontal));
    line.front() = static_cast<char>(first);
    line.back() = static_cast<char>(last);
    console.WriteAt(box.left, row, line, border);
  };
  edge(box.top, codes.top_left, codes.top_right);
  for (int row = inside.top; row <= inside.bottom; ++row) {
    console.WriteAt(box.left, row, GlyphText(codes.vertical), border);
    console.WriteAt(box.right, row, GlyphText(codes.vertical), border);
  }
  edge(box.bottom, codes.bottom_left, codes.bottom_right);
  FillBox(console, inside, style.fill, style.colours);
  WriteTitle(console, box, title, border);
  if (style.shadow) {
    Recolour(console, Box{box.right + 1, box.top + 1, box.right + 2, box.bottom + 1}, kShadow);
    Recolour(console, Box{box.left + 2, box.bottom + 1, box.right, box.bottom + 1}, kShadow);
  }
  return inside;
}

}  // namespace kesmir
