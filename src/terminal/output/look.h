// What one cell looks like on the terminal, as the renderer compares cells:
// glyph, foreground, background and blink in one number. A blank keeps its
// background and its blink (a blinking blank shows where a terminal draws
// blink as a bright background) but drops its foreground, which no one sees.
#pragma once

#include <cstdint>

#include "screen.h"

namespace kesmir {

// Bits 0-3 foreground, 4-7 background (0-15: a full block can become a
// blank in a bright background), 8 blink, 16-23 the glyph's code.
using Look = std::uint32_t;

// No cell looks like this: what the terminal shows there is not known.
inline constexpr Look kUnknownLook = 0;
inline constexpr std::uint8_t kBlankCode = 32;
inline constexpr std::uint8_t kFullBlockCode = 219;

constexpr Look MakeLook(std::uint8_t code, int fg, int bg, bool blink) {
  return (Look{code} << 16) | (blink ? 0x100u : 0u) | (static_cast<Look>(bg & 15) << 4) |
         static_cast<Look>(fg & 15);
}
constexpr Look BlankLook(int bg, bool blink = false) { return MakeLook(kBlankCode, 0, bg, blink); }

constexpr std::uint8_t CodeOf(Look look) { return static_cast<std::uint8_t>(look >> 16); }
constexpr int FgOf(Look look) { return static_cast<int>(look & 15); }
constexpr int BgOf(Look look) { return static_cast<int>((look >> 4) & 15); }
constexpr bool BlinkOf(Look look) { return (look & 0x100) != 0; }
constexpr bool IsBlank(Look look) { return CodeOf(look) == kBlankCode; }

constexpr bool IsBlankCode(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// The look of a console cell. `solid_blocks`: a full block that does not
// blink is the same to the eye as a blank in its colour, and is kept as one
// (where the terminal can show that background and erase in it); bright
// colours count only where `bright_backgrounds`.
constexpr Look LookOf(Cell cell, bool solid_blocks = false, bool bright_backgrounds = false) {
  const int fg = Foreground(cell.attr);
  const int bg = Background(cell.attr);
  const bool blink = Blinks(cell.attr);
  if (IsBlankCode(cell.code)) return BlankLook(bg, blink);
  if (solid_blocks && cell.code == kFullBlockCode && !blink && (fg < 8 || bright_backgrounds))
    return BlankLook(fg);
  return MakeLook(cell.code, fg, bg, blink);
}

}  // namespace kesmir
