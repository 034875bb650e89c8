// A terminal in a single-byte locale (ISO-8859-1, KOI8-R ...) for tests: the
// bytes sent to it read in that character set, then shown by libvterm; and a
// check that it shows a console screen cell by cell, each glyph the set
// holds as itself.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "emulator.h"
#include "kesmir/cp437.h"
#include "kesmir/screen.h"
#include "recode.h"
#include "terminal_profile.h"

namespace kesmir::testing {

// What a terminal in `charset` makes of the bytes it is sent, as UTF-8 for
// libvterm: bytes 0xA0-0xFF are characters of the set; escape sequences and
// the line-drawing set are ASCII and pass as they are. A byte 0x80-0x9F is
// counted in `c1`: such a terminal takes it as a C1 control.
inline std::string ReadIn(const std::string& charset, std::string_view bytes, int& c1) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else if (byte < 0xA0) {
      ++c1;
    } else {
      utf8 += Recode("UTF-8", charset.c_str(), std::string_view(&c, 1)).value_or("?");
    }
  }
  return utf8;
}

// Whether the emulator, fed through ReadIn, shows rows 1..rows of `screen`:
// a glyph that `profile.charset` holds as itself, a full block as a blank in
// its colour (SeenAs), any other glyph as the line-drawing set or an ASCII
// stand-in shows it; colours and blink as the profile's colour mode gives
// them.
inline ::testing::AssertionResult ShowsScreenInCharset(const Emulator& emulator,
                                                       const Screen& screen,
                                                       const TerminalProfile& profile,
                                                       int rows = kRows) {
  std::ostringstream report;
  int wrong = 0;
  const auto fail = [&](int column, int row, const std::string& what) {
    if (wrong++ < 10) report << "  (" << column << "," << row << ") " << what << "\n";
  };
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const EmulatorCell got = emulator.CellAt(column, row);
      const char32_t glyph = got.glyph;
      const Seen seen = SeenAs(screen.at(column, row), profile);
      const std::uint8_t code = seen.cell.code;
      const bool blank = IsBlankCode(code);
      const char32_t own = kCp437ToUnicode[code];
      std::ostringstream what;
      if (!blank && GraphicByteOf(profile.charset, own)) {
        if (glyph != own)
          what << "U+" << std::hex << unsigned(glyph) << " for U+" << unsigned(own) << std::dec
               << " (code " << int(code) << "), which " << profile.charset << " holds";
      } else if (!AcceptableStandIn(code, glyph, profile.glyphs)) {
        what << "stand-in U+" << std::hex << unsigned(glyph) << std::dec << " for code "
             << int(code);
      }
      if (!what.str().empty()) fail(column, row, what.str());
      const std::string bg = CheckColour(got.bg, false, seen.background, false, profile.colors);
      if (!bg.empty()) fail(column, row, "background: " + bg);
      if (got.blink != Blinks(seen.cell.attr)) fail(column, row, "blink differs");
      if (blank) continue;
      const std::string fg =
          CheckColour(got.fg, got.bold, Foreground(seen.cell.attr), true, profile.colors);
      if (!fg.empty()) fail(column, row, "foreground: " + fg);
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  if (wrong > 10) report << "  ... " << wrong - 10 << " more\n";
  return ::testing::AssertionFailure() << wrong << " cells differ:\n" << report.str();
}

}  // namespace kesmir::testing
