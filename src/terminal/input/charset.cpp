// Typed characters as code page 437 codes.
#include "charset.h"

#include "kesmir/cp437.h"

namespace kesmir {

std::uint8_t Cp437Of(char32_t cp) {
  if (cp < 0x80) return 0;
  const std::optional<std::uint8_t> code = CodeOfGlyph(cp);
  // The pictures of codes 1-31 and 127, and the blank 255, are not typed.
  return code && *code >= 0x80 && *code != 0xFF ? *code : 0;
}

std::uint8_t TypedCode(std::uint8_t byte, std::string_view codeset) {
  if (byte < 0x80) return byte;
  const std::optional<HighByteTable> table = SingleByteCharset(codeset);
  if (!table) return 0;
  // The table starts at byte 0x80, so byte 0xE9 reads entry 0x69.
  return Cp437Of((*table)[byte - 0x80u]);
}

}  // namespace kesmir
