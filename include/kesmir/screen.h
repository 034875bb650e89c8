// The 80x25 text screen as plain data: 2,000 cells, each a character code
// (code page 437) and an attribute byte, row by row from the top-left cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kesmir/export.h"

namespace kesmir {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCellCount = kColumns * kRows;
inline constexpr std::size_t kScreenBytes = std::size_t{2} * kCellCount;

// A text: a sequence of at most 255 character codes, code 0 allowed.
// Held as bytes in a std::string; read each char as an unsigned code.
using Text = std::string;
inline constexpr std::size_t kTextCapacity = 255;

// Attribute bits: 0-3 foreground, 4-6 background, 7 blink.
inline constexpr std::uint8_t Foreground(std::uint8_t attr) { return attr & 0x0F; }
inline constexpr std::uint8_t Background(std::uint8_t attr) { return (attr >> 4) & 0x07; }
inline constexpr bool Blinks(std::uint8_t attr) { return (attr & 0x80) != 0; }

struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2);

// The whole screen, laid out exactly as the 4000-byte ScreenCells: cell
// (c, r) starts at byte 2 * (80 * (r - 1) + c - 1), its code then its
// attribute.
struct KESMIR_EXPORT Screen {
  std::array<Cell, kCellCount> cells{};

  // Columns and rows count from 1; the caller keeps them on the screen.
  Cell& at(int column, int row) { return cells[Index(column, row)]; }
  const Cell& at(int column, int row) const { return cells[Index(column, row)]; }
  static constexpr std::size_t Index(int column, int row) {
    // Below 2,000 on the screen: int holds it, and the cast only widens.
    const int index = kColumns * (row - 1) + (column - 1);
    return static_cast<std::size_t>(index);
  }

  void Fill(Cell cell) { cells.fill(cell); }

  std::array<std::uint8_t, kScreenBytes> Bytes() const;
  void SetBytes(const std::array<std::uint8_t, kScreenBytes>& bytes);

  // The codes of one row, columns first..last inclusive (for tests and tools).
  std::string RowText(int row, int first = 1, int last = kColumns) const;

  friend bool operator==(const Screen&, const Screen&) = default;
};
static_assert(sizeof(Screen) == kScreenBytes);

// Where the console's cursor stands and whether it shows.
struct CursorState {
  int column = 1;
  int row = 1;
  bool visible = true;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

}  // namespace kesmir
