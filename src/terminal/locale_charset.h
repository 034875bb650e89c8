// The locale's single-byte character set (ISO-8859-1, KOI8-R ...), byte by
// byte: what the terminal's bytes 0x80-0xFF stand for, for typed letters
// and for the glyphs drawn. Pure: the set is named, never taken from the
// process locale, so every set is testable in any locale.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kesmir {

// Bytes 0x80-0xFF of a single-byte character set as Unicode, 0 where the
// set has no character (or a C1 control). Nothing for UTF-8, for multi-byte
// sets, for ASCII and for sets iconv does not know: their input is read as
// UTF-8.
using HighByteTable = std::array<char32_t, 128>;
std::optional<HighByteTable> SingleByteCharset(std::string_view codeset);

}  // namespace kesmir
