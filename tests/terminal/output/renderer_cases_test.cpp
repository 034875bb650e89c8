// The renderer over a table of (before, after) screens, in the profiles
// that switch character sets or erase: each update fed to libvterm and
// compared cell by cell, blink included, and scanned for text sent under
// the line-drawing set that the set does not map.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "emulator.h"
#include "record_for.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::Paint;
using testing::PaintBlock;

// The top bit of a cell's attribute, or-ed onto what Attr(background, foreground) gives.
constexpr std::uint8_t kBlink = 0x80;

// `rep_after_utf8` stands beside the profile because RecordFor takes it as an argument of its own:
// XtermLike and XtermLikeRepUtf8 have the same profile and differ in nothing else.
struct Profile {
  const char* name;
  TerminalProfile profile;
  bool rep_after_utf8;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Profile; without it a failing test prints the parameter as raw bytes.
void PrintTo(const Profile& c, std::ostream* out) { *out << c.name; }

// The flags after the glyph mode are, in order, rep, erase, sync and dec_in_utf8; a row that stops
// early leaves the rest at their defaults.
const Profile kProfiles[] = {
    {"XtermLike", {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true}, false},
    {"XtermLikeRepUtf8", {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true}, true},
    {"LineDrawing", {ColorMode::k16, GlyphMode::kDecGraphics, true, true, false}, false},
    {"LinuxConsole", {ColorMode::k8, GlyphMode::kUnicode, false, true, false}, false},
};

// Both painters work on one Screen, so `after` paints over what `before` left and cells it does
// not touch stay unchanged between the two updates.
struct ScreenCase {
  const char* name;
  std::function<void(Screen&)> before, after;
};
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// Leaves the blank screen as it is. It is still rendered, so the update for `after` is a
// difference and not the first picture.
void Nothing(Screen&) {}

const ScreenCase kCases[] = {
    {"CapitalsBetweenLines", Nothing,
     [](Screen& s) {
       // Capitals, the colon and the blank lie outside the range the line-drawing set maps, so the
       // set has to be shifted out after the lines and in again for the last two.
       Paint(s, 3, 2, "\xC4\xC4KESMIR: K\xC4\xC4", Attr(1, 15));
       Paint(s, 3, 7, "\xC4<KESMIR>\xC4", Attr(1, 14));
     }},
    {"BlanksAndDigitsBetweenLines", Nothing,
     [](Screen& s) {
       Paint(s, 1, 25, "\xC4\xC4   \xC4 1.0 \xB3\xB3", Attr(1, 7));
       PaintBlock(s, 1, 80, 24, 24, 196, Attr(1, 7));
       // Cuts the line of 80 just painted into 29 line glyphs, 11 blanks and 40 line glyphs.
       PaintBlock(s, 30, 40, 24, 24, 32, Attr(1, 7));
     }},
    {"Utf8GlyphsBetweenLines", Nothing,
     [](Screen& s) { Paint(s, 5, 5, "\xC4\xCD\xC4\xB0\xC4\xDB\xC4\xFE\xC4", Attr(0, 7)); }},
    {"BlinkingTextBecomesPlainBlanks",
     [](Screen& s) { PaintBlock(s, 41, 48, 12, 13, 219, Attr(1, 15) | kBlink); },
     [](Screen& s) { PaintBlock(s, 41, 48, 12, 13, 32, Attr(1, 7)); }},
    {"PlainBlanksBecomeBlinkingBlanks", Nothing,
     [](Screen& s) { PaintBlock(s, 10, 30, 3, 4, 32, Attr(4, 7) | kBlink); }},
    {"BlinkingGlyphThenBlanks", Nothing,
     [](Screen& s) {
       // Blinks in columns 10-13, with plain blanks on the same background from column 14: blink
       // has to end there although the background does not change.
       Paint(s, 10, 12, "Help", Attr(1, 14) | kBlink);
       PaintBlock(s, 14, 40, 12, 12, 32, Attr(1, 7));
       Paint(s, 41, 12, "\xDB\xDB \xDB", Attr(1, 12) | kBlink);
     }},
    {"RunsOfFullBlocks",
     [](Screen& s) {
       // Shades everywhere first, so that each full block painted next is a change.
       s.Fill(Cell{177, Attr(1, 7)});
     },
     [](Screen& s) {
       PaintBlock(s, 2, 79, 3, 20, 219, Attr(1, 4));
       PaintBlock(s, 10, 20, 5, 6, 219, Attr(1, 12));  // bright: a bright background
       PaintBlock(s, 30, 40, 8, 8, 219, Attr(0, 3) | kBlink);
       Paint(s, 50, 10, "\xDB\xDB text \xDB", Attr(7, 1));
     }},
    {"FramesAndTitles", Nothing,
     [](Screen& s) {
       Paint(s, 4, 3, "\xC9\xCD\xCD Title \xCD\xCD\xBB", Attr(1, 15));
       // `_`, `~` and the backquote are codes the line-drawing set does map, to other glyphs: sent
       // without shifting out they would show wrongly, and the scanner would not count them.
       Paint(s, 4, 4, "\xBA  text  _~\x60 \xBA", Attr(1, 15));
       Paint(s, 4, 5, "\xDA\xC4\xC4 menu \xC4\xC4\xBF", Attr(7, 0));
       Paint(s, 4, 6, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9", Attr(7, 0));
     }},
};

class RendererCaseTest : public ::testing::TestWithParam<std::tuple<ScreenCase, Profile>> {};

TEST_P(RendererCaseTest, ShowsEveryCellAndSendsNoTextTheLineSetDoesNotMap) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const auto& [screen_case, profile] = GetParam();
  // Each order gets its own renderer, emulator, scanner and screen, so nothing drawn in one order
  // helps the next.
  for (const Renderer::Order order :
       {Renderer::Order::kShortest, Renderer::Order::kRowByRow, Renderer::Order::kByColour}) {
    const TerminalRecord record = testing::RecordFor(profile.profile, profile.rep_after_utf8);
    Renderer renderer(record);
    renderer.set_order(order);
    testing::Emulator emulator(80, 25, profile.profile.glyphs == GlyphMode::kUnicode);
    testing::LineSetScanner scanner;
    Screen screen = testing::BlankScreen(Attr(1, 7));
    // The same renderer and emulator take both updates, and the cells are compared after each,
    // which tells a wrong first picture from a wrong change.
    for (const auto& paint : {screen_case.before, screen_case.after}) {
      paint(screen);
      std::string out;
      renderer.Render(screen, CursorState{1, 1, false}, out);
      emulator.Feed(out);
      scanner.Feed(out);
      // The cell comparison alone is not enough: a terminal that shows unmapped bytes as
      // themselves would give the right cells for text sent under the wrong set.
      EXPECT_EQ(scanner.stray(), 0)
          << "order " << int(order) << ", first at byte " << scanner.first_stray();
      EXPECT_TRUE(testing::ShowsScreen(emulator, screen, profile.profile))
          << "order " << int(order);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::ValuesIn(kProfiles)),
                         [](const auto& param_info) {
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  std::get<1>(param_info.param).name;
                         });

// The scanner itself: it must see a stray byte where there is one, or the
// tests above prove nothing.
TEST(LineSetScannerTest, FindsTextUnderEitherWayOfShiftingIn) {
  struct Case {
    const char* bytes;
    int stray;
  };
  // `\x0e` shifts to G1 and `\x0f` back to G0; `\x1b)0` puts the line-drawing set in G1, `\x1b(0`
  // in G0. In the second case `q` is mapped and `A` is not, so one byte is stray; in the fifth the
  // three bytes of one UTF-8 glyph count as three. Literals are split before `ABC` since a hex
  // escape would take those letters as digits.
  const Case cases[] = {
      {"\x0eqqq\x0f"
       "ABC",
       0},
      {"\x1b)0\x0eqA\x0f", 1},
      {"\x1b(0q q\x1b(B", 1},
      {"\x1b)0\x0eq\x1b[5bq\x1b[0m\x0f", 0},  // sequences are not text
      {"\x1b)0\x0e\xE2\x95\x90", 3},
      {"\x1b)B\x0e"
       "ABC",
       0},  // G1 holds ASCII
  };
  for (const Case& c : cases) {
    // A new scanner for each case, as a set left shifted in by one would change the count of the
    // next.
    testing::LineSetScanner scanner;
    scanner.Feed(c.bytes);
    EXPECT_EQ(scanner.stray(), c.stray) << testing::Emulator::Visible(c.bytes);
  }
}

}  // namespace
}  // namespace kesmir
