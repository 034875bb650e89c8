// Code page 437: the PC's character set, as Unicode code points; a code
// point as UTF-8; and texts from UTF-8 to code page 437 and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kesmir/export.h"
#include "kesmir/screen.h"

namespace kesmir {

// Index: a character code. Code 0 maps to U+0020 and 255 to U+00A0; both
// show as blank cells.
KESMIR_EXPORT extern const std::array<char32_t, 256> kCp437ToUnicode;

// The codes that show as a blank cell: NUL, the space and 255.
constexpr bool IsBlankCode(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// The code whose glyph is `cp`, nothing when the PC has no such glyph;
// U+0020 gives 32 (not 0), U+00A0 gives 255.
KESMIR_EXPORT std::optional<std::uint8_t> CodeOfGlyph(char32_t cp);

// Appends `cp` to `out` as UTF-8 (one to four bytes).
KESMIR_EXPORT void AppendUtf8(std::string& out, char32_t cp);

// A text written in UTF-8 (a string literal in the source, a name read
// from a file) as the codes that show it: ASCII as it stands, controls
// included; every other character as the code of its glyph ("née" gives
// n, 130, e; "☺" gives 1, "═" 205); a character the PC has no glyph for,
// and each byte that is not UTF-8, as `missing`.
KESMIR_EXPORT Text TextFromUtf8(std::string_view utf8, std::uint8_t missing = '?');

// A text as UTF-8, for files, pipes and standard output: each code as the
// character of its glyph (kCp437ToUnicode): code 1 is ☺, 0 a space.
// TextFromUtf8 gives back every code but 0, which comes back as 32.
KESMIR_EXPORT std::string TextToUtf8(const Text& text);

}  // namespace kesmir
