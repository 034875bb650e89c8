// Code page 437 glyphs by name, for the codes the screens draw with.
#pragma once

#include <cstdint>

#include "kesmir/screen.h"

namespace kesmir {

namespace glyph {
// Blank cells that are not the space: code 0 (what BlankRun writes) and 255.
inline constexpr std::uint8_t kNul = 0;
inline constexpr std::uint8_t kNoBreakSpace = 255;

// Pictures among the low codes.
inline constexpr std::uint8_t kRightPointer = 16;    // ►
inline constexpr std::uint8_t kLeftPointer = 17;     // ◄
inline constexpr std::uint8_t kBlackRectangle = 22;  // ▬
inline constexpr std::uint8_t kUpArrow = 24;         // ↑
inline constexpr std::uint8_t kDownArrow = 25;       // ↓

// Shades and blocks.
inline constexpr std::uint8_t kLightShade = 176;      // ░
inline constexpr std::uint8_t kMediumShade = 177;     // ▒
inline constexpr std::uint8_t kDarkShade = 178;       // ▓
inline constexpr std::uint8_t kFullBlock = 219;       // █
inline constexpr std::uint8_t kLowerHalfBlock = 220;  // ▄
inline constexpr std::uint8_t kLeftHalfBlock = 221;   // ▌
inline constexpr std::uint8_t kUpperHalfBlock = 223;  // ▀
inline constexpr std::uint8_t kBlackSquare = 254;     // ■

// Double lines.
inline constexpr std::uint8_t kDoubleHorizontal = 205;     // ═
inline constexpr std::uint8_t kDoubleVertical = 186;       // ║
inline constexpr std::uint8_t kDoubleDownRight = 201;      // ╔
inline constexpr std::uint8_t kDoubleDownLeft = 187;       // ╗
inline constexpr std::uint8_t kDoubleUpRight = 200;        // ╚
inline constexpr std::uint8_t kDoubleUpLeft = 188;         // ╝
inline constexpr std::uint8_t kDoubleVerticalRight = 204;  // ╠
inline constexpr std::uint8_t kDoubleVerticalLeft = 185;   // ╣

// Single lines.
inline constexpr std::uint8_t kLightHorizontal = 196;  // ─
inline constexpr std::uint8_t kLightVertical = 179;    // │
inline constexpr std::uint8_t kLightDownRight = 218;   // ┌
inline constexpr std::uint8_t kLightDownLeft = 191;    // ┐
inline constexpr std::uint8_t kLightUpRight = 192;     // └
inline constexpr std::uint8_t kLightUpLeft = 217;      // ┘

// The corners where a single horizontal line meets a double vertical one.
inline constexpr std::uint8_t kDownDoubleRightSingle = 214;  // ╓
inline constexpr std::uint8_t kDownDoubleLeftSingle = 183;   // ╖
inline constexpr std::uint8_t kUpDoubleRightSingle = 211;    // ╙
inline constexpr std::uint8_t kUpDoubleLeftSingle = 189;     // ╜
}  // namespace glyph

// One code as a text of one cell, to join into a longer text.
inline Text GlyphText(std::uint8_t code) { return Text(1, static_cast<char>(code)); }

}  // namespace kesmir
