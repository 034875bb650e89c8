// Checks that a terminal emulator (libvterm, terminal_emulator.h) shows a
// console screen the way a PC would, in each colour and glyph mode; and the
// skip for a test that needs the emulator where it was not built in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "kesmir/cp437.h"
#include "kesmir/screen.h"
#include "line_set_scanner.h"
#include "palette.h"
#include "terminal_emulator.h"
#include "terminal_profile.h"
#include "visible.h"

// Ends the test as skipped where the tests were built without libvterm,
// saying what to install.
#define KESMIR_SKIP_WITHOUT_LIBVTERM()    \
  if (::kesmir::testing::kHaveLibvterm) { \
  } else                                  \
    GTEST_SKIP() << ::kesmir::testing::kNoLibvterm

namespace kesmir::testing {

// What the colour `pc` looks like in the emulator's cell colour `colour`
// (bold given for the 8-colour mode): empty when right, else a description.
inline std::string CheckColour(const EmulatorColour& colour, bool bold, int pc, bool foreground,
                               ColorMode mode) {
  using Kind = EmulatorColour::Kind;
  std::ostringstream why;
  if (colour.is_default()) {
    why << "default colour for PC " << pc;
    return why.str();
  }
  const Rgb want_rgb = kPcRgb[static_cast<std::size_t>(pc)];
  switch (mode) {
    case ColorMode::kTrueColor:
      if (colour.kind != Kind::kRgb || colour.rgb != want_rgb)
        why << "not the exact PC colour " << pc;
      break;
    case ColorMode::k256:
      if (colour.kind != Kind::kIndexed || colour.index < 16) {
        why << "not a fixed 256-colour entry for PC " << pc;
      } else if (!Near(XtermRgb(colour.index), want_rgb, 12)) {
        why << "entry " << colour.index << " is far from PC colour " << pc;
      }
      break;
    case ColorMode::k16: {
      const int want = AnsiOfPc(pc);
      if (colour.kind != Kind::kIndexed || colour.index != want)
        why << "index " << colour.index << " for PC " << pc << " (want " << want << ")";
      break;
    }
    case ColorMode::k8: {
      const int want = AnsiOfPc(pc & 7);
      if (colour.kind != Kind::kIndexed || colour.index != want ||
          (foreground && bold != (pc >= 8)))
        why << "index " << colour.index << (bold ? " bold" : "") << " for PC " << pc;
      break;
    }
  }
  return why.str();
}

// How the glyph of a code may look in a terminal without UTF-8: a double
// line as its single line, a shade as the checkerboard, other codes as some
// printable ASCII character, and plain ASCII as itself.
inline bool AcceptableStandIn(std::uint8_t code, char32_t shown, GlyphMode mode) {
  if (IsBlankCode(code)) return shown == U' ';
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
// `Terminal` is the Emulator, or a model with the same CellAt, columns and
// rows.
template <typename Terminal>
::testing::AssertionResult ShowsScreen(const Terminal& emulator, const Screen& screen,
                                       const TerminalProfile& profile, int rows = kRows) {
  std::ostringstream report;
  int wrong = 0;
  const auto fail = [&](int column, int row, const std::string& what) {
    if (wrong++ < 10) report << "  (" << column << "," << row << ") " << what << "\n";
  };
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = 1; column <= emulator.columns(); ++column) {
      const EmulatorCell got = emulator.CellAt(column, row);
      const char32_t glyph = got.glyph;
      if (column > kColumns || row > rows) {
        if (glyph != U' ' || !got.bg.is_default())
          fail(column, row, "outside the picture, not a plain blank");
        continue;
      }
      const Seen seen = SeenAs(screen.at(column, row), profile);
      const Cell want = seen.cell;
      const bool blank = IsBlankCode(want.code);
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
      if (got.blink != Blinks(want.attr)) fail(column, row, "blink differs");
      if (blank) continue;
      const std::string fg =
          CheckColour(got.fg, got.bold, Foreground(want.attr), true, profile.colors);
      if (!fg.empty()) fail(column, row, "foreground: " + fg);
      if (profile.colors != ColorMode::k8 && got.bold) fail(column, row, "bold");
      if (got.reverse || got.underline || got.italic)
        fail(column, row, "reverse, underline or italic");
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  if (wrong > 10) report << "  ... " << wrong - 10 << " more\n";
  return ::testing::AssertionFailure() << wrong << " cells differ:\n" << report.str();
}

// Whether a cell shows the console cell `want`: its glyph (in UTF-8, or a
// stand-in the glyph mode allows) and background, and its foreground where
// it is not a blank.
template <typename Terminal>
bool CellShows(const Terminal& terminal, int column, int row, Cell want,
               const TerminalProfile& profile) {
  const EmulatorCell got = terminal.CellAt(column, row);
  const Seen seen = SeenAs(want, profile);
  const bool blank = IsBlankCode(seen.cell.code);
  const bool glyph = profile.glyphs == GlyphMode::kUnicode
                         ? got.glyph == (blank ? U' ' : kCp437ToUnicode[seen.cell.code])
                         : AcceptableStandIn(seen.cell.code, got.glyph, profile.glyphs);
  if (!glyph || !CheckColour(got.bg, false, seen.background, false, profile.colors).empty())
    return false;
  return blank ||
         CheckColour(got.fg, got.bold, Foreground(seen.cell.attr), true, profile.colors).empty();
}

// Whether a picture cell shows its look in `before` or its look in `after`.
template <typename Terminal>
bool ShowsOldOrNew(const Terminal& terminal, int column, int row, const Screen& before,
                   const Screen& after, const TerminalProfile& profile) {
  return column > kColumns || row > kRows ||
         CellShows(terminal, column, row, before.at(column, row), profile) ||
         CellShows(terminal, column, row, after.at(column, row), profile);
}

// The first picture cell that shows neither its look in `before` nor its
// look in `after`, as "(column,row)"; empty where every cell shows one.
template <typename Terminal>
std::string CellOfNeither(const Terminal& terminal, const Screen& before, const Screen& after,
                          const TerminalProfile& profile) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      if (!ShowsOldOrNew(terminal, column, row, before, after, profile))
        return "(" + std::to_string(column) + "," + std::to_string(row) + ")";
  return {};
}

// Watches an update fed to the emulator a part at a time (testing::PartEnd)
// for cells that show neither their look before it nor their look after.
// No part may leave one, but the line feed that scrolls the picture: the
// rows move at once, and a cell that what moved into it does not suit (the
// glyph an echo scrolled up with it) shows that until the update draws it,
// a few cells at most (a row that did not move is far more).
class MidwayWatch {
 public:
  static constexpr std::size_t kMostLeftByAScroll = 8;

  MidwayWatch(Emulator& emulator, const Screen& before, const Screen& after,
              const TerminalProfile& profile)
      : emulator_(emulator), before_(before), after_(after), profile_(profile) {
    emulator_.TakeChanged();
  }

  // Feeds one part; what it broke, or nothing.
  std::string Feed(std::string_view part) {
    emulator_.Feed(part);
    const std::vector<std::pair<int, int>> changed = emulator_.TakeChanged();
    // A line feed that changed cells moved the rows of the scroll region.
    const bool scrolled = part == "\n" && !changed.empty();
    for (const auto& [column, row] : changed) {
      const std::pair<int, int> cell{column, row};
      if (ShowsOldOrNew(emulator_, column, row, before_, after_, profile_)) {
        left_.erase(cell);
      } else if (scrolled) {
        left_.insert(cell);
      } else if (!left_.contains(cell)) {
        return "(" + std::to_string(column) + "," + std::to_string(row) + ") shows neither";
      }
    }
    if (left_.size() > kMostLeftByAScroll)
      return std::to_string(left_.size()) + " cells left showing neither by a scroll";
    return {};
  }
  // Once the update is whole: the cells a scroll left, all drawn since.
  bool AllDrawn() const { return left_.empty(); }

 private:
  Emulator& emulator_;
  const Screen& before_;
  const Screen& after_;
  const TerminalProfile& profile_;
  std::set<std::pair<int, int>> left_;
};

}  // namespace kesmir::testing
