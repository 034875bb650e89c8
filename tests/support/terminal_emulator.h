// A real terminal emulator (libvterm) for the tests and the benchmarks: bytes
// in; the cells, their colours and the cursor out. Built without libvterm it
// shows nothing, and the tests that need it are skipped (emulator.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kesmir/colours.h"
#include "kesmir/screen.h"

namespace kesmir::testing {

#if defined(KESMIR_HAVE_VTERM)
inline constexpr bool kHaveLibvterm = true;
#else
inline constexpr bool kHaveLibvterm = false;
#endif
// Why a test that needs the emulator did not run, and what to do about it.
inline constexpr const char* kNoLibvterm =
    "libvterm was not found when the tests were built: install libvterm-dev "
    "(bash tools/setup-packages.sh) and build again";

// A colour as the emulator holds it.
struct EmulatorColour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = -1;  // the palette entry, for kIndexed
  // The colour itself: as sent for kRgb, as the emulator's palette has the
  // entry for kIndexed.
  Rgb rgb;
  bool is_default() const { return kind == Kind::kDefault; }
};

// One cell as the emulator shows it.
struct EmulatorCell {
  char32_t glyph = U' ';  // an erased cell shows a blank
  EmulatorColour fg, bg;
  bool bold = false, blink = false, reverse = false, underline = false, italic = false;
};

class Emulator {
 public:
  // `utf8`: the bytes are read as UTF-8, otherwise one byte a character.
  Emulator(int columns, int rows, bool utf8 = true);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes);
  // libvterm 0.1.4 loses the glyph after a repeat (REP, CSI n b) that ends
  // just short of the last column. With this on, repeats are spelt out
  // before they reach it, and everything else goes through as sent.
  void SpellOutRepeats(bool on);

  void Resize(int columns, int rows);

  // Columns and rows count from 1.
  EmulatorCell CellAt(int column, int row) const;
  char32_t GlyphAt(int column, int row) const { return CellAt(column, row).glyph; }
  // The text of a row, as UTF-8.
  std::string RowText(int row) const;

  int CursorColumn() const;
  int CursorRow() const;
  bool cursor_visible() const;
  int bells() const;
  // What the emulator has answered (cursor reports, device attributes)
  // since the last call.
  std::string TakeOutput();
  // The cells (column, row) that may have changed since the last call.
  std::vector<std::pair<int, int>> TakeChanged();
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Bytes made readable in failure messages.
  static std::string Visible(std::string_view bytes);

 private:
  class Engine;  // libvterm, or nothing without it
  std::unique_ptr<Engine> engine_;
  int columns_, rows_;
};

// Whether the emulator's top-left 80x25 cells look to the eye as `screen`
// means them, whatever form the bytes took: the same glyph in every cell,
// the same colours (the nearest PC colour to what is shown, reverse video
// undone, the terminal's default colours taken as light grey on black) and
// blinking where they can be seen. A blank shows no foreground, but its
// blinking; a full block that does not blink is the same to the eye as a
// blank in its colour. Otherwise `why` names the first cell that differs.
bool LooksLike(const Emulator& emulator, const Screen& screen, std::string* why = nullptr);

}  // namespace kesmir::testing
