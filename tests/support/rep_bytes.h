// REP (CSI n b) right after the last byte of a UTF-8 glyph, counted in the
// program's output: what shows that REP after UTF-8 glyphs is in use.
#pragma once

#include <iterator>
#include <regex>
#include <string>

namespace kesmir::e2e {

inline int RepsAfterUtf8(const std::string& bytes) {
  static const std::regex rep_after_utf8(R"([\x80-\xbf]\x1b\[[0-9]*b)");
  return static_cast<int>(std::distance(
      std::sregex_iterator(bytes.begin(), bytes.end(), rep_after_utf8), std::sregex_iterator()));
}

}  // namespace kesmir::e2e
