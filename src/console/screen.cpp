/*
 * Copies the cells to and from a flat byte array in their memory layout, and reads part of a row
 * as text.
 */
#include "kesmir/screen.h"

#include <cstring>

namespace kesmir {

std::array<std::uint8_t, kScreenBytes> Screen::Bytes() const {
  std::array<std::uint8_t, kScreenBytes> bytes;
  std::memcpy(bytes.data(), cells.data(), kScreenBytes);
  return bytes;
}

void Screen::SetBytes(const std::array<std::uint8_t, kScreenBytes>& bytes) {
  std::memcpy(cells.data(), bytes.data(), kScreenBytes);
}

// Both ends are included; first beyond last gives an empty string.
std::string Screen::RowText(int row, int first, int last) const {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(at(column, row).code));
  }
  return text;
}

}  // namespace kesmir
