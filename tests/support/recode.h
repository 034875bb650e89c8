// Texts recoded by iconv from one character set to another, for the tests
// of single-byte locales: what a set holds, and the byte it holds it as.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "kesmir/cp437.h"

namespace kesmir::testing {

// iconv from one set to another, for one short text; nothing where it fails.
inline std::optional<std::string> Recode(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  char out[16] = {};
  char* in_ptr = in.data();
  char* out_ptr = out;
  std::size_t in_left = in.size(), out_left = sizeof out;
  const bool done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!done || in_left != 0) return std::nullopt;
  return std::string(out, sizeof out - out_left);
}

// The byte 0xA0-0xFF that encodes `u` in `charset`, or nothing.
inline std::optional<unsigned char> GraphicByteOf(const std::string& charset, char32_t u) {
  std::string utf8;
  AppendUtf8(utf8, u);
  const std::optional<std::string> encoded = Recode(charset.c_str(), "UTF-8", utf8);
  if (!encoded || encoded->size() != 1 || static_cast<unsigned char>((*encoded)[0]) < 0xA0)
    return std::nullopt;
  return static_cast<unsigned char>((*encoded)[0]);
}

}  // namespace kesmir::testing
