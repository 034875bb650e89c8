// What one cell looks like on the terminal, as the renderer compares cells:
// glyph, foreground, background and blink in one number. Which console
// cells look alike on a terminal (a blank's unseen foreground, a full block
// as a blank) is the output profile's to say.
#pragma once

#include <cstdint>

#include "kesmir/cp437.h"

namespace kesmir {

// Bits 0-3 foreground, 4-7 background (0-15: a full block can become a
// blank in a bright background), 8 blink, 16-23 the glyph's code.
using Look = std::uint32_t;

// No cell looks like this: what the terminal shows there is not known.
inline constexpr Look kUnknownLook = 0;
inline constexpr std::uint8_t kBlankCode = 32;
inline constexpr std::uint8_t kFullBlockCode = 219;
// The bits of a look that the SGR draws: foreground, background, blink.
inline constexpr Look kColourBits = 0x1FF;
inline constexpr Look kBlinkBit = 0x100;

constexpr Look MakeLook(std::uint8_t code, int fg, int bg, bool blink) {
  return (Look{code} << 16) | (blink ? kBlinkBit : 0u) | (static_cast<Look>(bg & 15) << 4) |
         static_cast<Look>(fg & 15);
}
constexpr Look BlankLook(int bg, bool blink = false) { return MakeLook(kBlankCode, 0, bg, blink); }

constexpr std::uint8_t CodeOf(Look look) { return static_cast<std::uint8_t>(look >> 16); }
constexpr int FgOf(Look look) { return static_cast<int>(look & 15); }
constexpr int BgOf(Look look) { return static_cast<int>((look >> 4) & 15); }
constexpr bool BlinkOf(Look look) { return (look & kBlinkBit) != 0; }
constexpr Look ColoursOf(Look look) { return look & kColourBits; }
constexpr bool IsBlank(Look look) { return CodeOf(look) == kBlankCode; }

}  // namespace kesmir
