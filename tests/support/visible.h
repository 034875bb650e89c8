// Terminal bytes made readable in failure messages and reports (ESC as \e,
// other controls, DEL among them, as ^X), and cut into their parts: the
// escape sequences, the characters, the text.
#pragma once

#include <algorithm>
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

// The length of the escape sequence starting at `at` (an ESC): CSI up to its final byte, OSC
// and other strings up to BEL or ST, a designation (ESC ( X), else ESC and one byte.
inline std::size_t EscapeLength(std::string_view out, std::size_t at) {
  if (at + 1 >= out.size()) return 1;
  const char kind = out[at + 1];
  std::size_t end = at + 2;
  if (kind == '[') {
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e)) ++end;
    return std::min(end + 1, out.size()) - at;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    while (end < out.size() && out[end] != '\a' && !(out[end] == '\\' && out[end - 1] == '\x1b'))
      ++end;
    return std::min(end + 1, out.size()) - at;
  }
  if (kind == '(' || kind == ')' || kind == '*' || kind == '+')
    return std::min<std::size_t>(3, out.size() - at);
  return 2;
}

// The text in the program's output: every escape sequence and control byte left out, so that
// words read whole however the renderer chose to reach them.
inline std::string TextOf(std::string_view out) {
  std::string text;
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b) {
      i += EscapeLength(out, i);
      continue;
    }
    if (c >= 0x20 && c != 0x7f) text += out[i];
    ++i;
  }
  return text;
}

// Where the part of the output that starts at `at` ends: an escape
// sequence, a UTF-8 character, or a byte.
inline std::size_t PartEnd(std::string_view out, std::size_t at) {
  const auto c = static_cast<unsigned char>(out[at]);
  if (c == 0x1b) return at + EscapeLength(out, at);
  std::size_t end = at + 1;
  if (c >= 0xC0)
    while (end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) ++end;
  return end;
}

}  // namespace kesmir::testing
