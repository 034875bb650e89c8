// Pictures in single-byte locales, read back cell by cell from libvterm as a
// terminal in that locale shows them: every glyph the character set holds
// as itself (é, £, ° in ISO-8859-1; the double lines in KOI8-R), full blocks
// solid in their colour, the rest from the line-drawing set or as stand-ins,
// and never a byte that such a terminal takes as a C1 control.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "charset_terminal.h"
#include "emulator.h"
#include "record_for.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;

struct Locale {
  const char* name;
  TerminalProfile profile;
};
void PrintTo(const Locale& c, std::ostream* out) { *out << c.name; }

TerminalProfile Narrow(ColorMode colours, GlyphMode glyphs, bool rep, bool erase,
                       const char* charset) {
  TerminalProfile profile{colours, glyphs, rep, erase, false, false};
  profile.charset = charset;
  return profile;
}

const Locale kLocales[] = {
    {"Latin1Xterm", Narrow(ColorMode::k16, GlyphMode::kDecGraphics, true, true, "ISO-8859-1")},
    {"Latin1Vt100", Narrow(ColorMode::k8, GlyphMode::kDecGraphics, false, false, "ISO-8859-1")},
    {"Latin1Ascii", Narrow(ColorMode::k8, GlyphMode::kAscii, false, false, "ISO-8859-1")},
    {"Latin9Xterm", Narrow(ColorMode::k256, GlyphMode::kDecGraphics, true, true, "ISO-8859-15")},
    {"Koi8Xterm", Narrow(ColorMode::k256, GlyphMode::kDecGraphics, true, true, "KOI8-R")},
};

// Every code in many colours: row r holds codes from 80 * r on, so each
// code stands in ten or so different attributes over the screen, blinking
// and bright ones among them. Light grey on blue, the colours of the help
// screen's big marks and of the about screen's fills, is on rows 1 and 2.
Screen EveryCode(int shift) {
  static constexpr std::uint8_t kAttrs[] = {
      Attr(1, 7),  Attr(1, 7),  Attr(0, 1),        Attr(4, 15),        Attr(7, 1),
      Attr(0, 14), Attr(1, 12), Attr(2, 5),        Attr(5, 10) | 0x80, Attr(7, 4),
      Attr(0, 7),  Attr(3, 8),  Attr(6, 9) | 0x80, Attr(1, 15)};
  Screen screen;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      screen.at(column, row) = Cell{static_cast<std::uint8_t>((80 * row + column + shift) % 256),
                                    kAttrs[(row + shift) % std::size(kAttrs)]};
  return screen;
}

class SingleByteLocaleTest : public ::testing::TestWithParam<Locale> {};

// Two pictures in turn, every way of drawing an update: the second moves
// every code to another cell and colour.
TEST_P(SingleByteLocaleTest, EveryCodeShowsAsTheCharacterSetAllows) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile& profile = GetParam().profile;
  for (const Renderer::Order order :
       {Renderer::Order::kShortest, Renderer::Order::kRowByRow, Renderer::Order::kByColour}) {
    const TerminalRecord record = testing::RecordFor(profile);
    Renderer renderer(record);
    renderer.set_order(order);
    testing::Emulator emulator(kColumns, kRows);
    for (const int shift : {0, 37}) {
      const Screen screen = EveryCode(shift);
      std::string out;
      renderer.Render(screen, CursorState{1, 1, false}, out);
      int c1 = 0;
      emulator.Feed(testing::ReadIn(profile.charset, out, c1));
      EXPECT_EQ(c1, 0) << "C1 bytes sent, order " << int(order);
      EXPECT_TRUE(testing::ShowsScreenInCharset(emulator, screen, profile))
          << "order " << int(order) << ", shift " << shift;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, SingleByteLocaleTest, ::testing::ValuesIn(kLocales),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The letters a user of ISO-8859-1 types and reads, and the full block:
// each cell as the terminal shows it.
TEST(SingleByteLocaleTest, Latin1LettersAndFullBlocksShowAsThemselves) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile = kLocales[0].profile;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  testing::Emulator emulator(kColumns, kRows);
  Screen screen = testing::BlankScreen(Attr(0, 7));
  // é ü ñ £ ° ß Ä ½ in code page 437, then two full blocks light grey on blue.
  testing::Paint(screen, 1, 1, "\x82\x81\xA4\x9C\xF8\xE1\x8E\xAB", Attr(0, 7));
  testing::Paint(screen, 1, 2, "\xDB\xDB", Attr(1, 7));
  std::string out;
  renderer.Render(screen, CursorState{1, 1, false}, out);
  int c1 = 0;
  emulator.Feed(testing::ReadIn(profile.charset, out, c1));
  EXPECT_EQ(emulator.RowText(1).substr(0, 16), "éüñ£°ßÄ½");
  for (const int column : {1, 2}) {
    const testing::EmulatorCell block = emulator.CellAt(column, 2);
    EXPECT_EQ(block.glyph, U' ') << "column " << column;
    EXPECT_EQ(testing::CheckColour(block.bg, false, 7, false, profile.colors), "")
        << "column " << column << ": the block's own colour behind the blank";
  }
}

}  // namespace
}  // namespace kesmir
