// The locale's single-byte character set (ISO-8859-1, KOI8-R ...), byte by
// byte: what the terminal's bytes 0x80-0xFF stand for, for typed letters
// and for the glyphs drawn. Pure: the set is named, never taken from the
// process locale, so every set is testable in any locale.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kesmir {

// Bytes 0x80-0xFF of a single-byte character set as Unicode, 0 where the
// set has no character (or a C1 control). Nothing for UTF-8, for multi-byte
// sets, for ASCII and for sets iconv does not know: their input is read as
// UTF-8. The common sets come from the program's own tables (CarriedCharsets),
// so that they need no converter of the machine's C library; the others
// from iconv.
using HighByteTable = std::array<char32_t, 128>;
std::optional<HighByteTable> SingleByteCharset(std::string_view codeset);

// The same, always through this machine's iconv: what the carried tables
// are written from and held to.
std::optional<HighByteTable> IconvCharset(std::string_view codeset);

// A set the program carries: its name as nl_langinfo(CODESET) gives it and
// its bytes 0x80-0xFF (every character of these sets is in the BMP).
struct CarriedCharset {
  std::string_view name;
  std::array<char16_t, 128> high;
};
std::span<const CarriedCharset> CarriedCharsets();

// A set's name without case or punctuation, the code pages by one prefix:
// ISO-8859-1, ISO8859-1, iso88591 and ISO_8859-1 are one set, CP1252 and
// WINDOWS-1252 another, CP437 and IBM437 a third.
std::string CharsetKey(std::string_view codeset);

bool IsUtf8Codeset(std::string_view codeset);

// The character set a locale's name carries: the part after the dot, up to
// a modifier (en_US.UTF-8, de_DE.ISO-8859-15@euro); empty for a name
// without one (C, POSIX, de_DE).
std::string_view CodesetOfLocaleName(std::string_view locale);

}  // namespace kesmir
