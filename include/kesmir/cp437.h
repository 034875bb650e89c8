// Code page 437: the PC's character set, as Unicode code points, and a
// code point as UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kesmir {

// Index: a character code. Code 0 maps to U+0020 and 255 to U+00A0; both
// show as blank cells.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The codes that show as a blank cell: NUL, the space and 255.
constexpr bool IsBlankCode(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// Appends `cp` to `out` as UTF-8 (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kesmir
