// Terminal bytes made readable in failure messages and reports: ESC as \e,
// other controls (DEL among them) as ^X.
#pragma once

#include <string>
#include <string_view>

namespace kesmir::testing {

inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 32 || c == 0x7f) {
      out += '^';
      out += static_cast<char>(c ^ 0x40);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace kesmir::testing
