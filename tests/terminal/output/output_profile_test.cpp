// The output profile's tables: how each glyph and colour goes out.
#include "output_profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "kesmir/cp437.h"
#include "recode.h"

namespace kesmir {
namespace {

// Fields without a parameter here, such as erase, keep the defaults of TerminalProfile; a test
// that needs them sets them on a copy.
TerminalProfile With(ColorMode colors, GlyphMode glyphs, bool dec_in_utf8 = false,
                     std::string charset = "") {
  TerminalProfile p;
  p.colors = colors;
  p.glyphs = glyphs;
  p.dec_in_utf8 = dec_in_utf8;
  p.charset = std::move(charset);
  return p;
}

// The bytes alone do not say what appears: "q" is a letter as text and a horizontal line from the
// line-drawing set, so lines is compared as well.
struct GlyphCase {
  const char* name;
  TerminalProfile profile;
  std::uint8_t code;
  std::string bytes;
  bool lines;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GlyphCase; without it a failing case would be printed as raw memory.
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class GlyphTableTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTableTest, EachCodeGoesOutAsItsProfileSays) {
  const GlyphCase& c = GetParam();
  const OutputProfile output(c.profile);
  const Glyph& glyph = output.glyph(c.code);
  EXPECT_EQ(std::string(glyph.text()), c.bytes);
  EXPECT_EQ(glyph.lines, c.lines);
}

// Two pairs differ in one setting each, so a changed result points at that setting: kUtf8 and
// kUtf8Lines in dec_in_utf8, kLatin1 and kLatin1Ascii in the glyph mode.
const TerminalProfile kUtf8 = With(ColorMode::k16, GlyphMode::kUnicode);
const TerminalProfile kUtf8Lines = With(ColorMode::k16, GlyphMode::kUnicode, true);
const TerminalProfile kDec = With(ColorMode::k16, GlyphMode::kDecGraphics);
const TerminalProfile kAscii = With(ColorMode::k16, GlyphMode::kAscii);
const TerminalProfile kLatin1 = With(ColorMode::k16, GlyphMode::kDecGraphics, false, "ISO-8859-1");
const TerminalProfile kLatin1Ascii = With(ColorMode::k16, GlyphMode::kAscii, false, "ISO-8859-1");
const TerminalProfile kKoi8 = With(ColorMode::k16, GlyphMode::kDecGraphics, false, "KOI8-R");
const TerminalProfile kUnknownSet = With(ColorMode::k16, GlyphMode::kAscii, false, "NO-SUCH-SET");

INSTANTIATE_TEST_SUITE_P(
    Codes, GlyphTableTest,
    ::testing::Values(
        GlyphCase{"Utf8DoubleLine", kUtf8, 205, "\xE2\x95\x90", false},
        GlyphCase{"Utf8CodeZeroIsABlank", kUtf8, 0, " ", false},
        GlyphCase{"Utf8SingleLineFromTheLineSet", kUtf8Lines, 196, "q", true},
        GlyphCase{"Utf8DoubleLineStaysUtf8", kUtf8Lines, 205, "\xE2\x95\x90", false},
        GlyphCase{"Utf8LetterIsText", kUtf8Lines, 'q', "q", false},
        GlyphCase{"DecDoubleLineAsSingle", kDec, 205, "q", true},
        GlyphCase{"DecShadeAsCheckerboard", kDec, 178, "a", true},
        GlyphCase{"DecFullBlockStandIn", kDec, 219, "#", false},
        GlyphCase{"AsciiCorner", kAscii, 201, "+", false},
        GlyphCase{"AsciiAccent", kAscii, 130, "e", false},
        GlyphCase{"Latin1LetterAsItself", kLatin1, 130, "\xE9", false},
        GlyphCase{"Latin1SharpS", kLatin1Ascii, 225, "\xDF", false},
        GlyphCase{"Latin1PoundAsItselfNotFromTheLineSet", kLatin1, 156, "\xA3", false},
        GlyphCase{"Latin1DegreeAsItself", kLatin1, 248, "\xB0", false},
        GlyphCase{"Latin1FrameFromTheLineSet", kLatin1, 205, "q", true},
        GlyphCase{"Latin1FrameStandsInWithoutTheLineSet", kLatin1Ascii, 201, "+", false},
        GlyphCase{"Latin1LetterItLacksStandsIn", kLatin1, 159, "f", false},
        GlyphCase{"Latin1NoBreakSpaceIsABlank", kLatin1, 255, " ", false},
        GlyphCase{"Koi8DoubleLineAsItself", kKoi8, 205, "\xA0", false},
        GlyphCase{"Koi8CornerAsItself", kKoi8, 201, "\xA5", false},
        GlyphCase{"Koi8LineInTheC1RangeFromTheLineSet", kKoi8, 196, "q", true},
        GlyphCase{"Koi8LetterItLacksStandsIn", kKoi8, 130, "e", false},
        GlyphCase{"UnknownCharacterSetStandsIn", kUnknownSet, 130, "e", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Every line-set glyph is a byte the set maps, and nothing else claims it.
TEST(GlyphTableTest, LineSetGlyphsAreBytesTheSetMaps) {
  for (const TerminalProfile& profile : {kUtf8Lines, kDec}) {
    const OutputProfile output(profile);
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
      const Glyph& glyph = output.glyph(static_cast<std::uint8_t>(code));
      if (!glyph.lines) continue;
      ASSERT_EQ(glyph.size, 1) << code;
      const auto byte = static_cast<unsigned char>(glyph.bytes[0]);
      EXPECT_TRUE(byte >= 0x5F && byte <= 0x7E) << code;
    }
  }
}

// In a single-byte locale every glyph its character set holds goes out as
// the set's own byte for it, as iconv encodes it, and every other glyph as
// the line-drawing set or an ASCII stand-in. No byte 0x80-0x9F goes out: a
// terminal that reads eight bits takes those as C1 controls.
TEST(GlyphTableTest, SingleByteSetsShowWhatTheyHoldAsThemselves) {
  for (const TerminalProfile& profile : {kLatin1, kLatin1Ascii, kKoi8}) {
    const OutputProfile output(profile);
    int own = 0;
    // Codes 0, 32 and 255 are left out as blanks. For 255 the comparison below would not fit: its
    // own byte in Latin-1 is 0xA0, while the table above wants a space.
    for (int code = 1; code < 255; ++code) {
      if (code == 32) continue;
      const Glyph& glyph = output.glyph(static_cast<std::uint8_t>(code));
      ASSERT_EQ(glyph.size, 1) << profile.charset << " code " << code;
      // Where char is signed, 0xE9 would read as -23 and slip past the range checks below; the
      // cast keeps it at 233.
      const auto byte = static_cast<unsigned char>(glyph.bytes[0]);
      const std::optional<unsigned char> encoded =
          testing::GraphicByteOf(profile.charset, kCp437ToUnicode[code]);
      EXPECT_FALSE(byte >= 0x80 && byte < 0xA0) << profile.charset << " code " << code;
      if (encoded) {
        ++own;
        EXPECT_EQ(byte, *encoded) << profile.charset << " code " << code;
        // A set's own byte must go out as ordinary text, since under the line-drawing set a
        // terminal would show a different glyph for it.
        EXPECT_FALSE(glyph.lines) << profile.charset << " code " << code;
      } else {
        EXPECT_TRUE(byte < 0x80) << profile.charset << " code " << code << ": a byte of the "
                                 << "set for a glyph it does not hold";
      }
    }
    EXPECT_GT(own, 20) << profile.charset << ": the letters, lines and symbols the set shares";
  }
}

TEST(ColourTableTest, EachModeNamesTheColoursItsOwnWay) {
  struct Case {
    ColorMode mode;
    int pc;
    const char *fg, *bg;
  };
  // PC colours swap red and blue against the terminal's order: PC 1 is blue, terminal colour 4,
  // hence 34 and 44. PC 14 is bright yellow, 90 + 3 = 93, and falls back to 33 with eight colours.
  // In the 256-colour cube blue is 16 + 3 = 19.
  const Case cases[] = {
      {ColorMode::k16, 1, "34", "44"},
      {ColorMode::k16, 14, "93", "103"},
      {ColorMode::k8, 14, "33", ""},
      {ColorMode::k8, 6, "33", "43"},
      {ColorMode::k256, 1, "38;5;19", "48;5;19"},
      {ColorMode::kTrueColor, 6, "38;2;170;85;0", "48;2;170;85;0"},
  };
  for (const Case& c : cases) {
    const OutputProfile output(With(c.mode, GlyphMode::kUnicode));
    EXPECT_EQ(output.fg(c.pc), c.fg) << int(c.mode) << " " << c.pc;
    EXPECT_EQ(output.bg(c.pc), c.bg) << int(c.mode) << " " << c.pc;
  }
}

// A full block that does not blink is kept as a blank in its colour where
// a run of them can be erased in that colour, and outside UTF-8, where the
// blank is its only exact form.
TEST(ColourTableTest, FullBlocksBecomeBlanksWhereErasedOrWithoutUtf8) {
  TerminalProfile erase = kUtf8;
  erase.erase = true;
  // In 0x1C the low four bits are the foreground, 12, and the next three the background, 1. A full
  // block hides its background, so the equal blank has 12 as its background colour.
  const Cell block{219, 0x1C};  // bright red on blue
  EXPECT_EQ(OutputProfile(erase).LookOf(block), BlankLook(12));
  EXPECT_EQ(CodeOf(OutputProfile(kUtf8).LookOf(block)), 219);
  // 0x9C is 0x1C with the blink bit, 0x80. A blinking block alternates between two colours, which
  // a blank cannot show, so the block stays.
  EXPECT_EQ(CodeOf(OutputProfile(erase).LookOf(Cell{219, 0x9C})), 219) << "blinking";
  TerminalProfile eight = erase;
  eight.colors = ColorMode::k8;
  EXPECT_EQ(CodeOf(OutputProfile(eight).LookOf(block)), 219) << "no bright backgrounds";
  // Foreground 4 is among the eight colours and so exists as a background, unlike 12 above.
  EXPECT_EQ(OutputProfile(eight).LookOf(Cell{219, 0x14}), BlankLook(4));
  for (const TerminalProfile& narrow : {kDec, kAscii, kLatin1}) {
    EXPECT_EQ(OutputProfile(narrow).LookOf(block), BlankLook(12)) << "without erase";
    EXPECT_EQ(CodeOf(OutputProfile(narrow).LookOf(Cell{219, 0x9C})), 219) << "blinking";
  }
  // Leaving UTF-8 does not lift the colour limit: 12 still has no background among eight colours,
  // so the block stays, while 7 has one and becomes a blank.
  TerminalProfile narrow_eight = kDec;
  narrow_eight.colors = ColorMode::k8;
  EXPECT_EQ(CodeOf(OutputProfile(narrow_eight).LookOf(block)), 219) << "no bright backgrounds";
  EXPECT_EQ(OutputProfile(narrow_eight).LookOf(Cell{219, 0x17}), BlankLook(7));
}

}  // namespace
}  // namespace kesmir
