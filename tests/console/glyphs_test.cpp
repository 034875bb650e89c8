// The glyph names against the code page they name codes of.
#include "kesmir/glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "kesmir/cp437.h"

namespace kesmir {
namespace {

// One row pairs a glyph's name with the character it must show. The expected character is written
// out by hand rather than looked up, so a wrong constant and a wrong table entry both fail.
struct GlyphCase {
  const char* name;
  std::uint8_t code;
  char32_t shows;  // what the PC shows for it
  // Found by gtest through the argument's type, so that a failure prints the name and not the raw
  // bytes of the struct.
  friend void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }
};

class GlyphNameTest : public ::testing::TestWithParam<GlyphCase> {};

// The code is used as an index into the table from code page 437 to Unicode, so a constant passes
// only if its entry is the expected character.
TEST_P(GlyphNameTest, NamesTheCodeOfItsGlyph) {
  EXPECT_EQ(kCp437ToUnicode[GetParam().code], GetParam().shows);
}

// The first string of each row becomes the test's name and must be unique and alphanumeric. Code 0
// is expected as a plain space, not U+0000. Corners are named by where their arms go:
// DoubleDownRight is ╔, and DownDoubleRightSingle is ╓, double downwards and single to the right.
INSTANTIATE_TEST_SUITE_P(
    Names, GlyphNameTest,
    ::testing::Values(GlyphCase{"Nul", glyph::kNul, U' '},
                      GlyphCase{"NoBreakSpace", glyph::kNoBreakSpace, U'\u00A0'},
                      GlyphCase{"RightPointer", glyph::kRightPointer, U'►'},
                      GlyphCase{"LeftPointer", glyph::kLeftPointer, U'◄'},
                      GlyphCase{"BlackRectangle", glyph::kBlackRectangle, U'▬'},
                      GlyphCase{"UpArrow", glyph::kUpArrow, U'↑'},
                      GlyphCase{"DownArrow", glyph::kDownArrow, U'↓'},
                      GlyphCase{"LightShade", glyph::kLightShade, U'░'},
                      GlyphCase{"MediumShade", glyph::kMediumShade, U'▒'},
                      GlyphCase{"DarkShade", glyph::kDarkShade, U'▓'},
                      GlyphCase{"FullBlock", glyph::kFullBlock, U'█'},
                      GlyphCase{"LowerHalfBlock", glyph::kLowerHalfBlock, U'▄'},
                      GlyphCase{"LeftHalfBlock", glyph::kLeftHalfBlock, U'▌'},
                      GlyphCase{"UpperHalfBlock", glyph::kUpperHalfBlock, U'▀'},
                      GlyphCase{"BlackSquare", glyph::kBlackSquare, U'■'},
                      GlyphCase{"DoubleHorizontal", glyph::kDoubleHorizontal, U'═'},
                      GlyphCase{"DoubleVertical", glyph::kDoubleVertical, U'║'},
                      GlyphCase{"DoubleDownRight", glyph::kDoubleDownRight, U'╔'},
                      GlyphCase{"DoubleDownLeft", glyph::kDoubleDownLeft, U'╗'},
                      GlyphCase{"DoubleUpRight", glyph::kDoubleUpRight, U'╚'},
                      GlyphCase{"DoubleUpLeft", glyph::kDoubleUpLeft, U'╝'},
                      GlyphCase{"DoubleVerticalRight", glyph::kDoubleVerticalRight, U'╠'},
                      GlyphCase{"DoubleVerticalLeft", glyph::kDoubleVerticalLeft, U'╣'},
                      GlyphCase{"LightHorizontal", glyph::kLightHorizontal, U'─'},
                      GlyphCase{"DownDoubleRightSingle", glyph::kDownDoubleRightSingle, U'╓'},
                      GlyphCase{"DownDoubleLeftSingle", glyph::kDownDoubleLeftSingle, U'╖'},
                      GlyphCase{"UpDoubleRightSingle", glyph::kUpDoubleRightSingle, U'╙'},
                      GlyphCase{"UpDoubleLeftSingle", glyph::kUpDoubleLeftSingle, U'╜'}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The text holds the code page's byte, 0xDB, and not the three bytes █ takes in UTF-8, so its
// length is the number of cells it fills.
TEST(GlyphText, IsOneCellOfTheCode) { EXPECT_EQ(GlyphText(glyph::kFullBlock), Text(1, '\xDB')); }

}  // namespace
}  // namespace kesmir
