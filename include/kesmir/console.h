// The text console: an 80x25 colour screen, a cursor, the keyboard and a
// millisecond wait. It keeps the whole screen itself and hands it to its
// backend before every blocking point, so a backend sees each update whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "kesmir/backend.h"
#include "kesmir/screen.h"

namespace kesmir {

// Exit status when a key is awaited and the input is gone for good.
inline constexpr int kExitInputClosed = 1;
// Exit status after Ctrl-Break.
inline constexpr int kExitBreak = 255;

// The codes WriteText acts on instead of storing them in a cell.
namespace control {
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kCarriageReturn = 13;
}  // namespace control

class Console {
 public:
  // A fresh console: blank cells in light grey on black, the cursor at
  // (1, 1) and visible, TextAttr 7.
  explicit Console(Backend& backend);

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Bits 0-3 of TextAttr become c mod 16; bit 7 becomes 1 if c > 15.
  void SetTextColor(std::uint8_t c);
  // Bits 4-6 of TextAttr become c mod 8.
  void SetTextBackground(std::uint8_t c);
  std::uint8_t TextAttr() const { return text_attr_; }

  // Both arguments are taken mod 256; a position off the screen is ignored.
  void MoveCursor(int column, int row);
  int CursorColumn() const { return cursor_.column; }
  int CursorRow() const { return cursor_.row; }

  // Every cell becomes code 32 in TextAttr; the cursor goes to (1, 1).
  void ClearScreen();

  // 7 rings, 8 steps left (not past column 1), 13 goes to column 1, 10 one
  // row down; every other code is stored in TextAttr and the cursor moves
  // right, wrapping to the next row. Moving down from row 25 scrolls.
  void WriteText(const Text& text);
  void WriteText(std::uint8_t code);

  // Waits for a key. A key without a character gives 0; the next call gives
  // its scan code without waiting.
  std::uint8_t ReadKey();

  // Reads a line with echo and discards it; Enter ends it.
  void ReadLine();

  // Waits ms milliseconds; 0 (or less) returns at once.
  void Delay(int ms);

  // Ends the program; the screen stays as it is.
  [[noreturn]] void EndProgram(int status);

  // The screen as 4000 bytes, row by row, code then attribute.
  std::array<std::uint8_t, kScreenBytes> ScreenCells() const { return screen_.Bytes(); }
  void SetScreenCells(const std::array<std::uint8_t, kScreenBytes>& bytes) {
    screen_.SetBytes(bytes);
  }

  // The cursor-shape service: start line, end line. Bit 5 of the start line
  // hides the cursor; any other shape shows it.
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);

  const Screen& screen() const { return screen_; }
  const CursorState& cursor() const { return cursor_; }

 private:
  void Put(std::uint8_t code);  // one code, no Ctrl-Break check
  void LineFeed();
  void Scroll();
  void CheckBreak();
  [[noreturn]] void ActOnBreak();
  void Present();

  Backend& backend_;
  Screen screen_;
  CursorState cursor_;
  std::uint8_t text_attr_ = 7;
  std::optional<std::uint8_t> pending_scan_;
};

}  // namespace kesmir
