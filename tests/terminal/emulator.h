// A real terminal emulator (libvterm) for tests: bytes in, the cells, their
// colours and the cursor out, and a check that it shows a console screen
// the way a PC would, in each colour and glyph mode.
#pragma once

#if defined(KESMIR_HAVE_VTERM)

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "cp437.h"
#include "line_set_scanner.h"
#include "screen.h"
#include "terminal_profile.h"
#include "visible.h"

namespace kesmir::testing {

class Emulator {
 public:
  Emulator(int columns, int rows, bool utf8 = true) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = [](VTermProp prop, VTermValue* value, void* user) -> int {
        if (prop == VTERM_PROP_CURSORVISIBLE)
          static_cast<Emulator*>(user)->cursor_visible_ = value->boolean != 0;
        return 1;
      };
      c.bell = [](void* user) -> int {
        ++static_cast<Emulator*>(user)->bells_;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
  }

  // Columns and rows count from 1.
  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t GlyphAt(int column, int row) const {
    const uint32_t c = CellAt(column, row).chars[0];
    return c == 0 ? U' ' : static_cast<char32_t>(c);  // erased cells hold nothing
  }
  // The text of a row, as UTF-8.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) AppendUtf8(text, GlyphAt(column, row));
    return text;
  }

  int CursorColumn() const { return CursorPos().col + 1; }
  int CursorRow() const { return CursorPos().row + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Bytes made readable in failure messages.
  static std::string Visible(std::string_view bytes) { return testing::Visible(bytes); }

  static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

 private:
  VTermPos CursorPos() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  int columns_, rows_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

// The PC text palette, as the hardware shows it.
struct Rgb {
  int r, g, b;
};
inline constexpr Rgb kPcRgb[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};
// The ANSI number of each of the eight PC colours.
inline constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour an xterm-compatible 256-colour palette gives an index >= 16.
inline Rgb XtermRgb(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

// What the colour `pc` looks like in the emulator's cell colour `color`
// (bold given for the 8-colour mode): empty when right, else a description.
inline std::string CheckColour(const VTermColor& color, bool bold, int pc, bool foreground,
                               ColorMode mode) {
  std::ostringstream why;
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    why << "default colour for PC " << pc;
    return why.str();
  }
  switch (mode) {
    case ColorMode::kTrueColor: {
      const Rgb want = kPcRgb[pc];
      if (!VTERM_COLOR_IS_RGB(&color) || color.rgb.red != want.r || color.rgb.green != want.g ||
          color.rgb.blue != want.b)
        why << "not the exact PC colour " << pc;
      break;
    }
    case ColorMode::k256: {
      if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx < 16) {
        why << "not a fixed 256-colour entry for PC " << pc;
        break;
      }
      const Rgb got = XtermRgb(color.indexed.idx);
      const Rgb want = kPcRgb[pc];
      if (std::abs(got.r - want.r) > 12 || std::abs(got.g - want.g) > 12 ||
          std::abs(got.b - want.b) > 12)
        why << "entry " << int(color.indexed.idx) << " is far from PC colour " << pc;
      break;
    }
    case ColorMode::k16: {
      const int want = (pc >= 8 ? 8 : 0) + kAnsiOfPc[pc & 7];
      if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx != want)
        why << "index " << int(color.indexed.idx) << " for PC " << pc << " (want " << want << ")";
      break;
    }
    case ColorMode::k8: {
      const int want = kAnsiOfPc[pc & 7];
      if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx != want ||
          (foreground && bold != (pc >= 8)))
        why << "index " << int(color.indexed.idx) << (bold ? " bold" : "") << " for PC " << pc;
      break;
    }
  }
  return why.str();
}

// How the glyph of a code may look in a terminal without UTF-8: a double
// line as its single line, a shade as the checkerboard, other codes as some
// printable ASCII character, and plain ASCII as itself.
inline bool AcceptableStandIn(std::uint8_t code, char32_t shown, GlyphMode mode) {
  if (code == 0 || code == 32 || code == 255) return shown == U' ';
  if (code > 32 && code < 127) return shown == code;
  const char32_t u = kCp437ToUnicode[code];
  if (mode == GlyphMode::kDecGraphics) {
    // The line-drawing set's own glyphs, as libvterm shows them.
    static constexpr struct {
      char32_t from, to;
    } kLines[] = {
        {0x2551, 0x2502}, {0x2502, 0x2502}, {0x2550, 0x2500}, {0x2500, 0x2500}, {0x2554, 0x250C},
        {0x2552, 0x250C}, {0x2553, 0x250C}, {0x250C, 0x250C}, {0x2557, 0x2510}, {0x2555, 0x2510},
        {0x2556, 0x2510}, {0x2510, 0x2510}, {0x255A, 0x2514}, {0x2558, 0x2514}, {0x2559, 0x2514},
        {0x2514, 0x2514}, {0x255D, 0x2518}, {0x255B, 0x2518}, {0x255C, 0x2518}, {0x2518, 0x2518},
        {0x2560, 0x251C}, {0x255E, 0x251C}, {0x255F, 0x251C}, {0x251C, 0x251C}, {0x2563, 0x2524},
        {0x2561, 0x2524}, {0x2562, 0x2524}, {0x2524, 0x2524}, {0x2566, 0x252C}, {0x2564, 0x252C},
        {0x2565, 0x252C}, {0x252C, 0x252C}, {0x2569, 0x2534}, {0x2567, 0x2534}, {0x2568, 0x2534},
        {0x2534, 0x2534}, {0x256C, 0x253C}, {0x256A, 0x253C}, {0x256B, 0x253C}, {0x253C, 0x253C},
        {0x2591, 0x2592}, {0x2592, 0x2592}, {0x2593, 0x2592},
    };
    for (const auto& line : kLines)
      if (u == line.from) return shown == line.to;
    if (shown >= 0x80) {
      // A few symbols of the set: diamond, degree, plus-minus, <= and >=
      // (upright or slanted), pi, pound, centred dot.
      static constexpr char32_t kSymbols[] = {0x25C6, 0xB0,   0xB1,  0x2264, 0x2265,
                                              0x2A7D, 0x2A7E, 0x3C0, 0xA3,   0xB7};
      for (char32_t s : kSymbols)
        if (shown == s) return true;
      return false;
    }
  }
  return shown > 32 && shown < 127;
}

// A full block that does not blink looks like a blank in its colour; where
// erased cells take the background, or outside UTF-8 (and that colour can
// be a background) it may be drawn as one. Such a cell is taken as that
// blank.
struct Seen {
  Cell cell;
  int background;  // 0-15
};
inline Seen SeenAs(Cell cell, const TerminalProfile& profile) {
  const int fg = Foreground(cell.attr);
  if (cell.code == 219 && !Blinks(cell.attr) &&
      (profile.erase || profile.glyphs != GlyphMode::kUnicode) &&
      (fg < 8 || profile.colors != ColorMode::k8))
    return Seen{Cell{32, 0}, fg};
  return Seen{cell, Background(cell.attr)};
}

// Compares what the emulator shows with a console screen: rows 1..rows of
// the picture at the top-left, everything outside blank in the default
// colours. A blank shows no foreground, so only its background counts.
inline ::testing::AssertionResult ShowsScreen(const Emulator& emulator, const Screen& screen,
                                              const TerminalProfile& profile, int rows = kRows) {
  std::ostringstream report;
  int wrong = 0;
  const auto fail = [&](int column, int row, const std::string& what) {
    if (wrong++ < 10) report << "  (" << column << "," << row << ") " << what << "\n";
  };
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = 1; column <= emulator.columns(); ++column) {
      const VTermScreenCell got = emulator.CellAt(column, row);
      const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
      if (column > kColumns || row > rows) {
        if (glyph != U' ' || !VTERM_COLOR_IS_DEFAULT_BG(&got.bg))
          fail(column, row, "outside the picture, not a plain blank");
        continue;
      }
      const Seen seen = SeenAs(screen.at(column, row), profile);
      const Cell want = seen.cell;
      const bool blank = want.code == 0 || want.code == 32 || want.code == 255;
      if (profile.glyphs == GlyphMode::kUnicode) {
        const char32_t expected = blank ? U' ' : kCp437ToUnicode[want.code];
        if (glyph != expected) {
          std::ostringstream what;
          what << "glyph U+" << std::hex << unsigned(glyph) << " for code " << std::dec
               << int(want.code);
          fail(column, row, what.str());
        }
      } else if (!AcceptableStandIn(want.code, glyph, profile.glyphs)) {
        std::ostringstream what;
        what << "stand-in U+" << std::hex << unsigned(glyph) << " for code " << std::dec
             << int(want.code);
        fail(column, row, what.str());
      }
      const std::string bg = CheckColour(got.bg, false, seen.background, false, profile.colors);
      if (!bg.empty()) fail(column, row, "background: " + bg);
      // Blink shows on blanks too, where a terminal draws it as a bright
      // background.
      if (bool(got.attrs.blink) != Blinks(want.attr)) fail(column, row, "blink differs");
      if (blank) continue;
      const std::string fg =
          CheckColour(got.fg, got.attrs.bold, Foreground(want.attr), true, profile.colors);
      if (!fg.empty()) fail(column, row, "foreground: " + fg);
      if (profile.colors != ColorMode::k8 && got.attrs.bold) fail(column, row, "bold");
      if (got.attrs.reverse || got.attrs.underline || got.attrs.italic)
        fail(column, row, "reverse, underline or italic");
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  if (wrong > 10) report << "  ... " << wrong - 10 << " more\n";
  return ::testing::AssertionFailure() << wrong << " cells differ:\n" << report.str();
}

}  // namespace kesmir::testing

#endif  // KESMIR_HAVE_VTERM
