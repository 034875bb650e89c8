// Code page 437: the PC's character set, as Unicode code points.
#pragma once

#include <array>
#include <cstdint>

namespace kesmir {

// Index: a character code. Code 0 maps to U+0020 and 255 to U+00A0; both
// show as blank cells.
extern const std::array<char32_t, 256> kCp437ToUnicode;

}  // namespace kesmir
