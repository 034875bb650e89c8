// The locale's character set through iconv, which reads any set by name
// without touching the process locale.
#include "locale_charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace kesmir {

namespace {

bool IsUtf8Name(std::string_view codeset) {
  std::string lower;
  for (char c : codeset) {
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return lower == "utf8";
}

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
  if (sizeof out - out_left != 4) return 0;
  const char32_t cp = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                      static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
  return cp < 0xA0 ? 0 : cp;
}

}  // namespace

std::optional<HighByteTable> SingleByteCharset(std::string_view codeset) {
  if (codeset.empty() || IsUtf8Name(codeset)) return std::nullopt;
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

}  // namespace kesmir
