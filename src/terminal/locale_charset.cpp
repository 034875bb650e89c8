// The locale's character set: the common sets from the program's own
// tables, any other through iconv, which reads a set by name without
// touching the process locale. The tables spare a program linked wholly
// static the C library's converters, which it could only load from a
// machine with the very glibc it was built with.
#include "locale_charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace kesmir {

namespace {

// One byte through iconv: its character; 0 when the set has none there;
// nothing when the byte only starts a character of several bytes.
std::optional<char32_t> Convert(iconv_t cd, std::uint8_t byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    if (errno == EINVAL) return std::nullopt;
    return 0;
  }
  // A set that composes (CP1255, CP1258) holds a letter back in case a
  // combining mark follows; the end of the text lets it out.
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  if (sizeof out - out_left != 4) return 0;
  const char32_t cp = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                      static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
  return cp < 0xA0 ? 0 : cp;
}

const CarriedCharset* FindCarried(std::string_view codeset) {
  const std::string key = CharsetKey(codeset);
  const std::span<const CarriedCharset> sets = CarriedCharsets();
  const auto found = std::find_if(sets.begin(), sets.end(), [&key](const CarriedCharset& set) {
    return CharsetKey(set.name) == key;
  });
  return found == sets.end() ? nullptr : &*found;
}

}  // namespace

std::string CharsetKey(std::string_view codeset) {
  std::string key;
  for (const char c : codeset) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key += c;
    }
  }
  // The code pages go by several prefixes: WINDOWS-1252, IBM850.
  for (const std::string_view prefix : {"windows", "ibm"}) {
    if (key.starts_with(prefix) && key.size() > prefix.size() &&
        std::all_of(key.begin() + static_cast<std::ptrdiff_t>(prefix.size()), key.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return "cp" + key.substr(prefix.size());
    }
  }
  return key;
}

bool IsUtf8Codeset(std::string_view codeset) { return CharsetKey(codeset) == "utf8"; }

std::string_view CodesetOfLocaleName(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = locale.substr(dot + 1);
  return rest.substr(0, rest.find('@'));
}

std::optional<HighByteTable> IconvCharset(std::string_view codeset) {
  if (codeset.empty() || IsUtf8Codeset(codeset)) return std::nullopt;
  const std::string name(codeset);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented (iconv_t)-1 failure
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  HighByteTable table{};
  bool multi_byte = false;
  for (std::size_t i = 0; i < table.size() && !multi_byte; ++i) {
    const std::optional<char32_t> cp = Convert(cd, static_cast<std::uint8_t>(0x80 + i));
    if (cp) {
      table[i] = *cp;
    } else {
      multi_byte = true;  // EUC-JP, GB18030 ...: not one byte a character
    }
  }
  iconv_close(cd);
  // A set without characters above 0x7F (ASCII, the C locale's) says
  // nothing of those bytes: they are read as UTF-8, as most terminals send.
  const bool empty = std::all_of(table.begin(), table.end(), [](char32_t c) { return c == 0; });
  if (multi_byte || empty) return std::nullopt;
  return table;
}

std::optional<HighByteTable> SingleByteCharset(std::string_view codeset) {
  if (codeset.empty() || IsUtf8Codeset(codeset)) return std::nullopt;
  if (const CarriedCharset* carried = FindCarried(codeset)) {
    HighByteTable table{};
    std::copy(carried->high.begin(), carried->high.end(), table.begin());
    return table;
  }
  return IconvCharset(codeset);
}

}  // namespace kesmir
