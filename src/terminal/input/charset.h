// Typed characters as code page 437 codes: a Unicode character to its code,
// and a byte typed in a single-byte locale (ISO-8859-1, KOI8-R ...) to the
// code of the character it stands for. Pure: the character set is named,
// never taken from the process locale, so every set is testable in any
// locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "locale_charset.h"

namespace kesmir {

// The code page 437 code of a character outside ASCII; 0 when it has none.
// Only printable codes are given: the glyphs of codes 1-31 and 127 (arrows,
// notes, smileys) typed or pasted must not act as Esc, Enter or other
// control keys, and the blank codes 0 and 255 are never typed.
std::uint8_t Cp437Of(char32_t cp);

// The code a byte typed in that character set gives; 0 for none.
std::uint8_t TypedCode(std::uint8_t byte, std::string_view codeset);

}  // namespace kesmir
