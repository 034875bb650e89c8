// Typed characters as code page 437 codes: a Unicode character to its code,
// and the bytes of a single-byte locale (ISO-8859-1, KOI8-R ...) to the
// characters they stand for. Pure: the character set is named, never taken
// from the process locale, so every set is testable in any locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kesmir {

// The code page 437 code of a character outside ASCII; 0 when it has none.
// Only printable codes are given: the glyphs of codes 1-31 and 127 (arrows,
// notes, smileys) typed or pasted must not act as Esc, Enter or other
// control keys, and the blank codes 0 and 255 are never typed.
std::uint8_t Cp437Of(char32_t cp);

// Bytes 0x80-0xFF of a single-byte character set as Unicode, 0 where the
// set has no character (or a C1 control). Nothing for UTF-8, for multi-byte
// sets, for ASCII and for sets iconv does not know: their input is read as
// UTF-8.
using HighByteTable = std::array<char32_t, 128>;
std::optional<HighByteTable> SingleByteCharset(std::string_view codeset);

// The code a byte typed in that character set gives; 0 for none.
std::uint8_t TypedCode(std::uint8_t byte, std::string_view codeset);

}  // namespace kesmir
