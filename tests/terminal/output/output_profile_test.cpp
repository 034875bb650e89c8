// The output profile's tables: how each glyph and colour goes out.
#include "output_profile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kesmir {
namespace {

TerminalProfile With(ColorMode colors, GlyphMode glyphs, bool dec_in_utf8 = false) {
  TerminalProfile p;
  p.colors = colors;
  p.glyphs = glyphs;
  p.dec_in_utf8 = dec_in_utf8;
  return p;
}

struct GlyphCase {
  const char* name;
  TerminalProfile profile;
  std::uint8_t code;
  std::string bytes;
  bool lines;
};
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class GlyphTableTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTableTest, EachCodeGoesOutAsItsProfileSays) {
  const GlyphCase& c = GetParam();
  const OutputProfile output(c.profile);
  const Glyph& glyph = output.glyph(c.code);
  EXPECT_EQ(std::string(glyph.text()), c.bytes);
  EXPECT_EQ(glyph.lines, c.lines);
}

const TerminalProfile kUtf8 = With(ColorMode::k16, GlyphMode::kUnicode);
const TerminalProfile kUtf8Lines = With(ColorMode::k16, GlyphMode::kUnicode, true);
const TerminalProfile kDec = With(ColorMode::k16, GlyphMode::kDecGraphics);
const TerminalProfile kAscii = With(ColorMode::k16, GlyphMode::kAscii);

INSTANTIATE_TEST_SUITE_P(
    Codes, GlyphTableTest,
    ::testing::Values(GlyphCase{"Utf8DoubleLine", kUtf8, 205, "\xE2\x95\x90", false},
                      GlyphCase{"Utf8CodeZeroIsABlank", kUtf8, 0, " ", false},
                      GlyphCase{"Utf8SingleLineFromTheLineSet", kUtf8Lines, 196, "q", true},
                      GlyphCase{"Utf8DoubleLineStaysUtf8", kUtf8Lines, 205, "\xE2\x95\x90", false},
                      GlyphCase{"Utf8LetterIsText", kUtf8Lines, 'q', "q", false},
                      GlyphCase{"DecDoubleLineAsSingle", kDec, 205, "q", true},
                      GlyphCase{"DecShadeAsCheckerboard", kDec, 178, "a", true},
                      GlyphCase{"DecFullBlockStandIn", kDec, 219, "#", false},
                      GlyphCase{"AsciiCorner", kAscii, 201, "+", false},
                      GlyphCase{"AsciiAccent", kAscii, 130, "e", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Every line-set glyph is a byte the set maps, and nothing else claims it.
TEST(GlyphTableTest, LineSetGlyphsAreBytesTheSetMaps) {
  for (const TerminalProfile& profile : {kUtf8Lines, kDec}) {
    const OutputProfile output(profile);
    for (int code = 0; code < 256; ++code) {
      const Glyph& glyph = output.glyph(static_cast<std::uint8_t>(code));
      if (!glyph.lines) continue;
      ASSERT_EQ(glyph.size, 1) << code;
      const auto byte = static_cast<unsigned char>(glyph.bytes[0]);
      EXPECT_TRUE(byte >= 0x5F && byte <= 0x7E) << code;
    }
  }
}

TEST(ColourTableTest, EachModeNamesTheColoursItsOwnWay) {
  struct Case {
    ColorMode mode;
    int pc;
    const char *fg, *bg;
  };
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

// A full block that does not blink is kept as a blank in its colour only
// where a run of them can be erased in that colour.
TEST(ColourTableTest, FullBlocksBecomeBlanksOnlyWhereTheyCanBeErased) {
  TerminalProfile erase = kUtf8;
  erase.erase = true;
  const Cell block{219, 0x1C};  // bright red on blue
  EXPECT_EQ(OutputProfile(erase).LookOf(block), BlankLook(12));
  EXPECT_EQ(CodeOf(OutputProfile(kUtf8).LookOf(block)), 219);
  EXPECT_EQ(CodeOf(OutputProfile(erase).LookOf(Cell{219, 0x9C})), 219) << "blinking";
  TerminalProfile eight = erase;
  eight.colors = ColorMode::k8;
  EXPECT_EQ(CodeOf(OutputProfile(eight).LookOf(block)), 219) << "no bright backgrounds";
  EXPECT_EQ(OutputProfile(eight).LookOf(Cell{219, 0x14}), BlankLook(4));
}

}  // namespace
}  // namespace kesmir
