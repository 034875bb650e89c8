// Typed characters as code page 437 codes.
#include "charset.h"

#include <algorithm>
#include <utility>

#include "kesmir/cp437.h"

namespace kesmir {

std::uint8_t Cp437Of(char32_t cp) {
  struct Entry {
    char32_t cp;
    std::uint8_t code;
  };
  static const auto table = [] {
    std::array<Entry, 256> t{};
    std::size_t n = 0;
    for (int code = 32; code <= 254; ++code) {
      if (code == 127) continue;
      const char32_t u = kCp437ToUnicode[static_cast<std::size_t>(code)];
      if (u >= 0x80) t[n++] = Entry{u, static_cast<std::uint8_t>(code)};
    }
    std::sort(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Entry& a, const Entry& b) { return a.cp < b.cp; });
    return std::pair{t, n};
  }();
  const auto begin = table.first.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(table.second);
  const auto it =
      std::lower_bound(begin, end, cp, [](const Entry& e, char32_t v) { return e.cp < v; });
  return (it != end && it->cp == cp) ? it->code : 0;
}

std::uint8_t TypedCode(std::uint8_t byte, std::string_view codeset) {
  if (byte < 0x80) return byte;
  const std::optional<HighByteTable> table = SingleByteCharset(codeset);
  if (!table) return 0;
  return Cp437Of((*table)[byte - 0x80u]);
}

}  // namespace kesmir
