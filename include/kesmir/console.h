// The text console: an 80x25 colour screen, a cursor, the keyboard and a
// millisecond wait. It keeps the whole screen itself and hands it to its
// backend before every blocking point, so a backend sees each update whole.
//
// Besides the console's own calls, a few that programs built on it need:
// colours by type, a text written at a position, a key awaited for a
// while only, and a line read and given back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "kesmir/backend.h"
#include "kesmir/colours.h"
#include "kesmir/export.h"
#include "kesmir/keys.h"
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

class KESMIR_EXPORT Console {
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
  // TextAttr becomes these colours.
  void SetTextAttr(Colours colours) { text_attr_ = colours.Attr(); }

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

  // Writes the codes of `text` from (column, row) rightwards in `colours`,
  // each as its glyph (none acts as a control), cut at the right edge: it
  // never wraps or scrolls. A position off the screen writes nothing. The
  // cursor and TextAttr stay as they are.
  void WriteAt(int column, int row, const Text& text, Colours colours);

  // Waits for a key. A key without a character gives 0; the next call gives
  // its scan code without waiting.
  std::uint8_t ReadKey();

  // Waits for a key and gives it whole, its code and scan code: ReadKey's
  // two calls in one. After ReadKey gave 0 it gives that key's scan code at
  // once, as Key::Extended.
  Key ReadWholeKey();

  // Waits at most ms milliseconds for a key (not at all when ms <= 0) and
  // gives it whole as ReadWholeKey does, or nothing when none came.
  // Ctrl-Break and the end of input act as in ReadKey.
  std::optional<Key> ReadKeyWithin(int ms);

  // Reads a line with echo and discards it; Enter ends it.
  void ReadLine();

  // Reads a line with echo at the cursor in TextAttr and gives it: codes 32
  // and above are echoed and kept, at most max_length of them and never
  // past column 79, so that the cursor stands behind the text on its row;
  // Backspace takes back the last; keys without a character are ignored.
  // Enter gives the text, Esc (or Ctrl-Break taken as a key) nothing; the
  // echo stays on the screen either way, and no new line is written. The
  // cursor shows while the line is read, then as it was.
  std::optional<Text> ReadText(std::size_t max_length);

  // Waits ms milliseconds; 0 (or less) returns at once.
  void Delay(int ms);

  // Ends the program; the screen stays as it is. On a terminal the process
  // ends by std::exit (see Backend::End): objects on the stack are not
  // destroyed.
  [[noreturn]] void EndProgram(int status);

  // The screen as 4000 bytes, row by row, code then attribute.
  std::array<std::uint8_t, kScreenBytes> ScreenCells() const { return screen_.Bytes(); }
  void SetScreenCells(const std::array<std::uint8_t, kScreenBytes>& bytes) {
    screen_.SetBytes(bytes);
  }

  // The cursor-shape service: start line, end line. Bit 5 of the start line
  // hides the cursor; any other shape shows it.
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);

  // Shows or hides the cursor, whatever its shape.
  void ShowCursor(bool shown) { cursor_.visible = shown; }

  const Screen& screen() const { return screen_; }
  const CursorState& cursor() const { return cursor_; }

 private:
  void Put(std::uint8_t code);  // one code, no Ctrl-Break check
  // The key an input event gives, Ctrl-Break and the end of input acted on.
  Key KeyOf(const InputEvent& event);
  // The scan code ReadKey left after a 0, as a key, taken.
  std::optional<Key> TakePendingScan();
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
