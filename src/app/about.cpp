// The about screen: a shaded border ring round an inner frame, a black left
// half with the block-letter logo, a grey bar and the features box, and a
// blue right half with the title panel and its notice. It only draws: it
// reads no key and does not wait; each caller follows it with one ReadLine.
#include <array>
#include <string_view>

#include "kesmir/colours.h"
#include "kesmir/glyphs.h"
#include "menu_program.h"

namespace kesmir {

namespace {

// One stroke of the logo, drawn as BlockFill(left, top, pairs, rows, code):
// its cells stand on rows top + 1 to top + rows.
struct Stroke {
  std::int16_t left;
  std::int16_t top;
  std::int16_t pairs;
  std::int16_t rows;
  std::uint8_t code;
};

// A vertical stroke, one pair wide; a horizontal stroke on row 5, 7 or 10.
constexpr std::uint8_t kFull = glyph::kFullBlock;
constexpr std::uint8_t kUpperHalf = glyph::kUpperHalfBlock;

// The letters O, R, V and L over rows 5-10, left to right, each letter's
// strokes before the next letter's. O takes columns 6-13, R 15-22, V 24-31
// and L 33-38, one field column between neighbours; every letter stands on
// the upper half of row 10.
//
//   ██▀▀▀▀██ ██▀▀▀▀██ ██    ██ ██
//   ██    ██ ██    ██ ██    ██ ██
//   ██    ██ ██▀▀▀▀   ██    ██ ██
//   ██    ██ ██  ██    ██  ██  ██
//   ██    ██ ██    ██    ██    ██
//   ▀▀▀▀▀▀▀▀ ▀▀    ▀▀    ▀▀    ▀▀▀▀▀▀
constexpr Stroke kLogo[] = {
    // O
    {6, 4, 1, 5, kFull},       // left side, rows 5-9
    {12, 4, 1, 5, kFull},      // right side
    {8, 4, 2, 1, kUpperHalf},  // top, between the sides
    {6, 9, 4, 1, kUpperHalf},  // foot, the whole width
    // R
    {15, 4, 1, 5, kFull},       // stem, rows 5-9
    {17, 4, 2, 1, kUpperHalf},  // top of the bowl
    {21, 4, 1, 2, kFull},       // right of the bowl, rows 5-6
    {17, 6, 2, 1, kUpperHalf},  // bottom of the bowl, row 7
    {19, 7, 1, 1, kFull},       // the leg, row 8
    {21, 8, 1, 1, kFull},       // the leg, row 9
    {15, 9, 1, 1, kUpperHalf},  // foot of the stem
    {21, 9, 1, 1, kUpperHalf},  // foot of the leg
    // V
    {24, 4, 1, 3, kFull},       // left arm, rows 5-7
    {30, 4, 1, 3, kFull},       // right arm
    {25, 7, 1, 1, kFull},       // left arm, row 8
    {29, 7, 1, 1, kFull},       // right arm, row 8
    {27, 8, 1, 1, kFull},       // the point, row 9
    {27, 9, 1, 1, kUpperHalf},  // its foot
    // L
    {33, 4, 1, 5, kFull},       // stem, rows 5-9
    {33, 9, 3, 1, kUpperHalf},  // foot, reaching column 38
};

// The notice of the title panel. The caption stands on the rule of row 6
// from column 48 and leaves the marker at column 71 free; the row 8 line
// stays inside the panel frame; the ten block lines fill columns 45-71 of
// rows 9-15 and 17-19 exactly.
constexpr std::string_view kCaption = " About this program ";
constexpr std::string_view kNoticeHeading = "Menu programs made simple";
constexpr std::array<std::string_view, 10> kNoticeLines = {
    " Orvalune draws framed     ",  // row 9
    " menus, boxes and shaded   ",  // row 10
    " screens for text-mode     ",  // row 11
    " programs and runs them    ",  // row 12
    " from the keyboard alone.  ",  // row 13
    "                           ",  // row 14
    " Demonstration, v 1.oo     ",  // row 15
    " <Enter>  go on            ",  // row 17
    " <F1>     help in the menu ",  // row 18
    " <Q>      quit the menu    ",  // row 19
};
// The blue bar between the two parts of the block.
constexpr int kNoticeBarRow = 16;

static_assert(kCaption.size() <= 23);
static_assert(kNoticeHeading.size() <= 25);
constexpr bool NoticeLinesFillTheBlock() {
  for (std::string_view line : kNoticeLines) {
    if (line.size() != 27) return false;
  }
  return true;
}
static_assert(NoticeLinesFillTheBlock());

// A feature's first line: the bullet, then its words.
Text Bulleted(std::string_view words) { return GlyphText(glyph::kBlackRectangle) + Text{words}; }

}  // namespace

// The calls are a table, aligned to read against the screen.
// clang-format off
void MenuProgram::ShowAbout() {
  toolkit_.FillBackdrop();  // leaves row 25 blank in the colours at entry
  toolkit_.SetColors(kBlue, kBlack);
  toolkit_.DoubleFrame(1, 1, 80, 25, 0, 0);
  toolkit_.SetColors(kBlue, kBlue);
  toolkit_.BlockFill(2, 1, 39, 22, glyph::kFullBlock);  // all blue
  toolkit_.SetColors(kBlue, kBlack);
  toolkit_.BlockFill(2, 1, 19, 22, glyph::kFullBlock);  // the left half black
  toolkit_.RuleFrame(4, 3, 80, 20, 0);                  // the inner frame

  // The title panel: half-block bars and blue sides, then its frame over
  // them, which leaves only columns 44 and 72 of the sides showing.
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.BlockFill(45, 4, 14, 1, glyph::kLowerHalfBlock);
  toolkit_.BlockFill(43, 4, 1, 16, glyph::kFullBlock);
  toolkit_.BlockFill(72, 4, 1, 16, glyph::kFullBlock);
  toolkit_.SetColors(kBlue, kBlack);
  toolkit_.BlockFill(45, 19, 14, 1, glyph::kLowerHalfBlock);
  toolkit_.RuleFrame(43, 5, 115, 16, 0);

  console_.MoveCursor(45, 5);
  TextBuffer = "Orvalune";
  toolkit_.SetColors(kBlue, kBlack);
  console_.WriteText(CenterText(TextBuffer, 26));

  // The rule of row 6 between two markers, the caption over it.
  TextBuffer = Text{kCaption};
  console_.MoveCursor(45, 6);
  console_.WriteText(glyph::kBlackSquare);
  toolkit_.BlockFill(46, 5, 13, 1, glyph::kDoubleHorizontal);
  console_.MoveCursor(71, 6);
  console_.WriteText(glyph::kBlackSquare);
  console_.MoveCursor(48, 6);
  console_.WriteText(TextBuffer);
  console_.MoveCursor(48, 8);
  console_.WriteText(Text{kNoticeHeading});

  // The notice block: seven lines, a blue bar on row 16, three lines.
  toolkit_.SetColors(kLightGrey, kBlue);
  auto line = kNoticeLines.begin();
  for (int r = 9; r <= 19; ++r) {
    console_.MoveCursor(45, r);
    if (r == kNoticeBarRow) {
      toolkit_.SetColors(kBlue, kBlue);
      console_.WriteText(BlankRun(27));
      toolkit_.SetColors(kLightGrey, kBlue);
      continue;
    }
    console_.WriteText(Text{*line++});
    console_.WriteText(control::kCarriageReturn);
    console_.WriteText(control::kLineFeed);
  }
  toolkit_.ParkCursor();

  // The shaded ring between the outer and the inner frame.
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.BlockFill(78, 1, 1, 22, glyph::kLightShade);
  toolkit_.BlockFill(2, 1, 1, 22, glyph::kLightShade);
  toolkit_.BlockFill(2, 1, 39, 1, glyph::kLightShade);
  toolkit_.BlockFill(2, 22, 39, 1, glyph::kLightShade);

  // The logo: its field of lines, then the letters, blinking magenta on
  // green.
  toolkit_.SetColors(kBlinkingLightGreen, kBlinkingMagenta);
  toolkit_.BlockFill(6, 3, 16, 7, glyph::kLightHorizontal);
  for (const Stroke& s : kLogo) toolkit_.BlockFill(s.left, s.top, s.pairs, s.rows, s.code);

  // The features box under a grey bar and a black one.
  toolkit_.RuleFrame(6, 13, 43, 8, 0);
  console_.MoveCursor(6, 11);
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.WriteText(BlankRun(33));
  toolkit_.SetColors(kBlack, kBlue);
  console_.MoveCursor(6, 12);
  console_.WriteText(BlankRun(33));
  toolkit_.SetColors(kBlack, kBlack);
  toolkit_.BlockFill(7, 13, 15, 6, glyph::kDarkShade);  // its black inside
  console_.MoveCursor(8, 14);
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.WriteText(Bulleted(" Creates a menu driven      "));
  console_.MoveCursor(8, 15);
  console_.WriteText(Text{"      programs.               "});
  console_.MoveCursor(8, 16);
  console_.WriteText(Bulleted(" Provides powers to design  "));
  console_.MoveCursor(8, 17);
  console_.WriteText(Text{"      screens.                "});
  console_.MoveCursor(8, 18);
  console_.WriteText(Bulleted(" Contributes to programming "));
  console_.MoveCursor(8, 19);
  console_.WriteText(Text{"      skills.                 "});
  console_.MoveCursor(6, 21);
  toolkit_.SetColors(kBlack, kBlue);
  console_.WriteText(BlankRun(33));
  toolkit_.ParkCursor();
}
// clang-format on

}  // namespace kesmir
