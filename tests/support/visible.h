// Terminal bytes made readable in failure messages: ESC as \e, other
// controls as ^X.
#pragma once

#include <string>
#include <string_view>

namespace kesmir::testing {

inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 32) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace kesmir::testing
