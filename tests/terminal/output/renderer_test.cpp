// The renderer as a pure unit: the bytes it sends for each kind of change.
#include "renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "record_for.h"
#include "screen_test.h"
#include "visible.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::Paint;
using testing::PaintBlock;

constexpr CursorState kHidden{1, 1, false};

TerminalProfile Plain16() {
  return TerminalProfile{ColorMode::k16, GlyphMode::kUnicode, false, false, false};
}
TerminalProfile WithColors(ColorMode mode) {
  TerminalProfile p = Plain16();
  p.colors = mode;
  return p;
}

std::string Render(Renderer& renderer, const Screen& screen, CursorState cursor = kHidden) {
  std::string out;
  renderer.Render(screen, cursor, out);
  return out;
}

// A screen of blanks in light grey on black with one 'x' in the last cell,
// so that after drawing it the colours in force are light grey on black.
Screen GreyScreen() {
  Screen s;
  s.Fill(Cell{32, 7});
  s.at(80, 25) = Cell{'x', 7};
  return s;
}

using testing::Visible;

// Taking the terminal over: colours and scroll region reset, and
// everything erased first only where synchronized output hides the empty
// screen until the picture is whole; elsewhere the picture is drawn over
// what was there. The tab stops, autowrap and insert mode are the
// conversation's: the take-over touches none of them. A screen drawn
// already sends nothing.
TEST(RendererTest, FirstUpdateTakesTheTerminalOverAndAnUnchangedScreenSendsNothing) {
  struct Case {
    const char* name;
    bool synchronized;
    std::string start;
    bool erases;
  };
  const Case cases[] = {
      {"DrawnOver", false, "\x1b[0m\x1b[r", false},
      {"ErasedWhileHeld", true, "\x1b[?2026h\x1b[0m\x1b[r\x1b[2J", true},
  };
  for (const Case& c : cases) {
    TerminalProfile profile = Plain16();
    profile.tabs = profile.wraps = true;
    TerminalRecord record = testing::RecordFor(profile);
    record.autowrap_found = TerminalRecord::kModeReset;
    record.tab_report = Answer::kYes;
    if (c.synchronized) record.synchronized_output = Answer::kYes;
    Renderer renderer(record);
    const Screen screen = GreyScreen();
    const std::string first = Render(renderer, screen);
    EXPECT_EQ(first.rfind(c.start, 0), 0u) << c.name << ": " << Visible(first);
    EXPECT_EQ(first.find("\x1b[2J") != std::string::npos, c.erases) << c.name;
    EXPECT_EQ(first.ends_with("\x1b[?2026l"), c.synchronized) << c.name;
    for (const char* mode : {"\x1b[3g", "\x1bH", "\x1b[?7", "\x1b[4"})
      EXPECT_EQ(first.find(mode), std::string::npos) << c.name << ": " << Visible(mode);
    EXPECT_EQ(Render(renderer, screen), "") << c.name;
  }
}

// Changes against the grey screen, each with the exact bytes it costs: only
// the changed cells, reached by the cheapest motion.
struct ChangeCase {
  const char* name;
  std::vector<std::pair<std::pair<int, int>, char>> cells;  // (column, row), code in attr 7
  const char* bytes;
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class RendererChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RendererChangeTest, SendsOnlyTheChangedCellsWithTheCheapestMotion) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record);
  Screen screen = GreyScreen();
  Render(renderer, screen);
  for (const auto& [position, code] : GetParam().cells)
    screen.at(position.first, position.second) = Cell{static_cast<std::uint8_t>(code), 7};
  const std::string out = Render(renderer, screen);
  EXPECT_EQ(Visible(out), Visible(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Motions, RendererChangeTest,
    ::testing::Values(
        ChangeCase{"OneCell", {{{10, 5}, 'A'}}, "\x1b[5;10HA"},
        ChangeCase{"FollowingCellNeedsNoMotion", {{{10, 5}, 'A'}, {{11, 5}, 'B'}}, "\x1b[5;10HAB"},
        ChangeCase{"ShortGapIsRewritten", {{{10, 5}, 'A'}, {{12, 5}, 'B'}}, "\x1b[5;10HA B"},
        ChangeCase{
            "LongGapOnTheRowTakesCha", {{{10, 5}, 'A'}, {{30, 5}, 'B'}}, "\x1b[5;10HA\x1b[30GB"},
        ChangeCase{
            "StartOfTheNextRowTakesCrLf", {{{10, 5}, 'A'}, {{1, 6}, 'B'}}, "\x1b[5;10HA\r\nB"},
        ChangeCase{"FarAwayTakesCup", {{{10, 5}, 'A'}, {{40, 20}, 'B'}}, "\x1b[5;10HA\x1b[20;40HB"},
        ChangeCase{"HomeTakesTheShortCup", {{{1, 1}, 'A'}}, "\x1b[HA"},
        ChangeCase{"FirstColumnTakesTheRowOnly", {{{1, 7}, 'A'}}, "\x1b[7HA"},
        ChangeCase{
            "SameColumnBelowTakesLineFeeds", {{{10, 5}, 'A'}, {{11, 7}, 'B'}}, "\x1b[5;10HA\n\nB"},
        ChangeCase{"JustBelowTakesLineFeedAndBackspace",
                   {{{10, 5}, 'A'}, {{10, 6}, 'B'}},
                   "\x1b[5;10HA\n\bB"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Colour changes are sent as deltas from the colours in force, in each
// colour mode; a blank needs only its background.
struct ColourCase {
  const char* name;
  ColorMode mode;
  std::uint8_t from;  // the attribute of 'x' at (1, 1)
  std::uint8_t to;    // the attribute of the cell at (2, 1)
  std::uint8_t code;  // its code
  const char* bytes;  // what drawing (2, 1) costs
};
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class RendererColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RendererColourTest, SendsTheSmallestColourChange) {
  const ColourCase& c = GetParam();
  const TerminalRecord record = testing::RecordFor(WithColors(c.mode));
  Renderer renderer(record);
  Screen screen;
  screen.Fill(Cell{'#', c.from});
  Render(renderer, screen);
  screen.at(1, 1) = Cell{'x', c.from};
  Render(renderer, screen);  // the colours in force are now `from`
  screen.at(2, 1) = Cell{c.code, c.to};
  EXPECT_EQ(Visible(Render(renderer, screen)), Visible(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, RendererColourTest,
    ::testing::Values(
        ColourCase{"BrightForeground16", ColorMode::k16, Attr(1, 7), Attr(1, 15), 'y', "\x1b[97my"},
        ColourCase{"BothColours16", ColorMode::k16, Attr(1, 7), Attr(7, 1), 'y', "\x1b[34;47my"},
        ColourCase{"BlinkOn16", ColorMode::k16, Attr(1, 15), Attr(1, 31), 'y', "\x1b[5my"},
        ColourCase{"BlinkOff16", ColorMode::k16, Attr(1, 31), Attr(1, 15), 'y', "\x1b[25my"},
        ColourCase{"ResetWhenShorter16", ColorMode::k16, Attr(1, 31), Attr(7, 1), 'y',
                   "\x1b[0;34;47my"},
        ColourCase{"BlankKeepsForeground16", ColorMode::k16, Attr(1, 7), Attr(1, 15), ' ', " "},
        ColourCase{"BlankCodeZero16", ColorMode::k16, Attr(1, 7), Attr(4, 0), 0, "\x1b[41m "},
        ColourCase{"BrightByBold8", ColorMode::k8, Attr(1, 7), Attr(1, 15), 'y', "\x1b[1my"},
        ColourCase{"DimByBoldOff8", ColorMode::k8, Attr(1, 15), Attr(1, 7), 'y', "\x1b[22my"},
        ColourCase{"BrightHueChange8", ColorMode::k8, Attr(1, 15), Attr(1, 9), 'y', "\x1b[34my"},
        ColourCase{"Nearest256", ColorMode::k256, Attr(0, 7), Attr(0, 1), 'y', "\x1b[38;5;19my"},
        ColourCase{"Brown24Bit", ColorMode::kTrueColor, Attr(0, 7), Attr(0, 6), 'y',
                   "\x1b[38;2;170;85;0my"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A picture that moved up a row is scrolled where the row that comes in
// takes the bottom row's colour (erase in the current background) or
// synchronized output hides it until it is drawn; elsewhere it would show
// the terminal's own blank, neither picture, meanwhile.
TEST(RendererTest, ScrolledPictureIsScrolledNotRepainted) {
  struct Case {
    const char* name;
    bool erase, synchronized, scrolls;
  };
  for (const Case& c : {Case{"Erasing", true, false, true}, Case{"Synchronized", false, true, true},
                        Case{"Neither", false, false, false}}) {
    TerminalProfile profile = Plain16();
    profile.rep = true;
    profile.erase = c.erase;
    TerminalRecord record = testing::RecordFor(profile);
    if (c.synchronized) record.synchronized_output = Answer::kYes;
    Renderer renderer(record);
    Screen screen;
    screen.Fill(Cell{32, 0x17});
    for (int row = 1; row <= kRows; ++row)
      Paint(screen, 1, row, "line " + std::to_string(row), 0x17);
    Render(renderer, screen);

    Screen moved;
    moved.Fill(Cell{32, 0x17});
    for (int row = 1; row < kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        moved.at(column, row) = screen.at(column, row + 1);
    const std::string out = Render(renderer, moved);
    // One line feed on the bottom row: the picture is left there, with the
    // wrap after its last cell still pending, so CR LF does it.
    EXPECT_EQ(out.rfind("\r\n", 0) == 0, c.scrolls) << c.name << ": " << Visible(out);
    if (c.scrolls) {
      EXPECT_LE(out.size(), 60u) << c.name << ": " << Visible(out);
    }
  }
}

TEST(RendererTest, PictureThatDidNotMoveIsNotScrolled) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record);
  Screen screen;
  screen.Fill(Cell{32, 7});
  for (int row = 1; row <= kRows; ++row) Paint(screen, 1, row, "same", 7);
  Render(renderer, screen);
  Paint(screen, 1, 12, "diff", 7);
  const std::string out = Render(renderer, screen);
  EXPECT_EQ(out.find('\n'), std::string::npos) << Visible(out);
}

TEST(RendererTest, RepeatsRunsOfOneByteGlyphsWhereTheTerminalCan) {
  TerminalProfile profile = Plain16();
  profile.rep = true;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  Screen screen = GreyScreen();
  Render(renderer, screen);
  Paint(screen, 1, 3, std::string(40, '-'), 7);
  PaintBlock(screen, 1, 40, 4, 4, 205, 7);  // a double line: three bytes a glyph, never repeated
  const std::string out = Render(renderer, screen);
  const std::size_t dashes = out.find("-\x1b[39b");
  ASSERT_NE(dashes, std::string::npos) << Visible(out);
  EXPECT_EQ(out.find("\x1b[39b", dashes + 6), std::string::npos) << Visible(out);
}

TEST(RendererTest, ErasesBlankRunsWhereErasedCellsTakeTheBackground) {
  TerminalProfile profile = Plain16();
  profile.erase = true;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  Screen screen;
  screen.Fill(Cell{'#', 7});
  Render(renderer, screen);
  PaintBlock(screen, 1, 80, 2, 2, 32, Attr(1, 7));   // a whole row: EL
  PaintBlock(screen, 11, 40, 3, 3, 32, Attr(1, 7));  // inside a row: ECH
  const std::string out = Render(renderer, screen);
  EXPECT_NE(out.find("\x1b[44m\x1b[K"), std::string::npos) << Visible(out);
  EXPECT_NE(out.find("\x1b[30X"), std::string::npos) << Visible(out);
  EXPECT_EQ(out.find("          "), std::string::npos) << Visible(out);
}

TEST(RendererTest, WithoutBackgroundEraseBlanksAreWritten) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record);
  Screen screen;
  screen.Fill(Cell{'#', 7});
  Render(renderer, screen);
  PaintBlock(screen, 1, 80, 2, 2, 32, Attr(1, 7));
  const std::string out = Render(renderer, screen);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(out.find('X'), std::string::npos);
  EXPECT_NE(out.find(std::string(80, ' ')), std::string::npos);
}

TEST(RendererTest, AsciiModeSendsOnlyPrintableBytesForEveryCode) {
  for (GlyphMode mode : {GlyphMode::kAscii, GlyphMode::kDecGraphics}) {
    TerminalProfile profile = Plain16();
    profile.glyphs = mode;
    const TerminalRecord record = testing::RecordFor(profile);
    Renderer renderer(record);
    Screen screen;
    for (int code = 0; code < 256; ++code)
      screen.cells[static_cast<std::size_t>(code) * 3] = Cell{static_cast<std::uint8_t>(code), 7};
    const std::string out = Render(renderer, screen);
    for (unsigned char c : out) {
      const bool control_allowed = c == 0x1b || c == '\r' || c == '\n' || c == '\b';
      ASSERT_TRUE(c < 0x80 && (c >= 0x20 || control_allowed))
          << "byte " << int(c) << " in mode " << int(mode);
    }
  }
}

TEST(RendererTest, LineDrawingModeSwitchesCharacterSetsAroundFrames) {
  TerminalProfile profile = Plain16();
  profile.glyphs = GlyphMode::kDecGraphics;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  Screen screen = GreyScreen();
  Render(renderer, screen);
  Paint(screen, 1, 2,
        "\xC9\xCD\xCD\xBB"
        "ab",
        7);  // a double frame's top, then letters
  EXPECT_EQ(Visible(Render(renderer, screen)), Visible("\x1b[2H\x1b(0lqqk\x1b(Bab"));
}

// One colour at a time, a run goes on through cells that show its glyph
// in its colours already: writing them again is part of the one repeat.
TEST(RendererTest, ColourOrderRunsOnThroughUnchangedCellsItDrawsAlike) {
  TerminalProfile profile = Plain16();
  profile.rep = true;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  renderer.set_order(Renderer::Order::kByColour);
  Screen screen = GreyScreen();
  Paint(screen, 20, 5, std::string(10, '-'), 7);
  Render(renderer, screen);
  Paint(screen, 10, 5, std::string(30, '-'), 7);
  EXPECT_EQ(Visible(Render(renderer, screen)), Visible("\x1b[5;10H-\x1b[29b"));
}

// Where terminfo says the terminal wraps as `am` with `xenl` do, the glyph
// after one in the last column goes to column 1 of the next row by itself:
// a change there needs no move, in either order. Not on a terminal wider
// than the picture, where the last column is not the picture's, nor where
// terminfo does not say so, nor where autowrap was not found on.
TEST(RendererTest, AGlyphForColumnOneFollowsOneInTheLastColumnWhereTheTerminalWrapsSo) {
  struct Case {
    const char* name;
    bool wraps;
    int columns, rows;
    const char* bytes;
    int autowrap_found = TerminalRecord::kModeSet;
  };
  const Case cases[] = {
      {"Wraps", true, 80, 25, "\x1b[5;80HAB"},
      {"WrapsIntoTheLastRow", true, 80, 25, "\x1b[24;80HAB"},
      {"WiderTerminal", true, 100, 30, "\x1b[20A\bA\r\nB"},
      {"NoAmWithXenl", false, 80, 25, "\x1b[5;80HA\r\nB"},
      {"AutowrapNotKnown", true, 80, 25, "\x1b[5;80HA\r\nB", TerminalRecord::kModeUnknown},
      {"AutowrapFoundOffAndTurnedOn", true, 80, 25, "\x1b[5;80HAB", TerminalRecord::kModeReset},
  };
  for (const Case& c : cases) {
    TerminalProfile profile = Plain16();
    profile.wraps = c.wraps;
    TerminalRecord record = testing::RecordFor(profile);
    record.autowrap_found = c.autowrap_found;
    for (const Renderer::Order order : {Renderer::Order::kRowByRow, Renderer::Order::kByColour}) {
      Renderer renderer(record, c.columns, c.rows);
      renderer.set_order(order);
      Screen screen = GreyScreen();
      Render(renderer, screen);
      const int row = std::string_view(c.name) == "WrapsIntoTheLastRow" ? 24 : 5;
      screen.at(80, row) = Cell{'A', 7};
      screen.at(1, row + 1) = Cell{'B', 7};
      EXPECT_EQ(Visible(Render(renderer, screen)), Visible(c.bytes)) << c.name;
    }
  }
}

// One colour at a time, where the terminal wraps so, a run goes on past the
// last column into the next row; through cells a later colour draws over
// only where synchronized output hides them meanwhile, the update held
// until it is whole; and the edges of a box go down their columns where
// that moves for less than across the rows.
TEST(RendererTest, ColourOrderRunsOnIntoTheNextRowAndDownTheEdges) {
  TerminalProfile profile = Plain16();
  profile.rep = profile.wraps = true;
  TerminalRecord synchronized = testing::RecordFor(profile);
  synchronized.synchronized_output = Answer::kYes;
  const TerminalRecord plain = testing::RecordFor(profile);
  struct Case {
    const TerminalRecord& record;
    const char* bytes;
  };
  // A run from (40, 5) past the last column on into row 6, through its '|'.
  const auto runs_on = [](Renderer& renderer, Screen& screen) {
    renderer.set_order(Renderer::Order::kByColour);
    Render(renderer, screen);
    Paint(screen, 40, 5, std::string(41, '-'), Attr(1, 7));
    Paint(screen, 1, 6, "|" + std::string(39, '-'), Attr(1, 7));
    screen.at(1, 6).attr = Attr(1, 14);
    return Visible(Render(renderer, screen));
  };
  for (const Case& c :
       {Case{synchronized, "\x1b[?2026h\x1b[5;40H\x1b[44m-\x1b[40b-\x1b[39b\r\x1b[93m|\x1b[?2026l"},
        Case{plain, "\x1b[5;40H\x1b[44m-\x1b[40b\r\n\x1b[C-\x1b[38b\r\x1b[93m|"}}) {
    Renderer renderer(c.record);
    Screen screen = GreyScreen();
    EXPECT_EQ(runs_on(renderer, screen), Visible(c.bytes));
  }

  Renderer renderer(plain);
  Screen screen = GreyScreen();
  runs_on(renderer, screen);

  for (int row = 10; row <= 13; ++row) {
    Paint(screen, 2, row, "##", Attr(1, 7));
    Paint(screen, 78, row, "##", Attr(1, 7));
  }
  EXPECT_EQ(
      Visible(Render(renderer, screen)),
      Visible("\x1b[4B\x1b[37m##\n\b\b##\n\b\b##\n\b\b##\x1b[10;78H##\n\b\b##\n\b\b##\n\b\b##"));
}

// Glyphs the DEC line-drawing set holds exactly go out from it (G1, by SO
// and SI) on Unicode terminals that take it, repeated where they can be;
// the rest stay UTF-8.
struct DecRunCase {
  const char* name;
  const char* codes;  // code page 437, painted at (1, 2) in attribute 7
  const char* bytes;
};
void PrintTo(const DecRunCase& c, std::ostream* out) { *out << c.name; }

class RendererDecRunTest : public ::testing::TestWithParam<DecRunCase> {};

TEST_P(RendererDecRunTest, SendsLineGlyphsFromTheLineDrawingSet) {
  TerminalProfile profile = Plain16();
  profile.rep = true;
  profile.dec_in_utf8 = true;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  renderer.set_order(Renderer::Order::kRowByRow);
  Screen screen = GreyScreen();
  Render(renderer, screen);
  Paint(screen, 1, 2, GetParam().codes, 7);
  EXPECT_EQ(Visible(Render(renderer, screen)), Visible(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RendererDecRunTest,
    ::testing::Values(
        DecRunCase{"RunOfLinesIsRepeated", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
                   "\x1b[2H\x0eq\x1b[9b"},
        DecRunCase{"RunOfShadesIsRepeated", "\xB1\xB1\xB1\xB1\xB1\xB1",
                   "\x1b[2H\x0e"
                   "a\x1b[5b"},
        DecRunCase{"CornersAndTees", "\xDA\xC2\xBF\xC3\xC5\xB4\xC0\xC1\xD9\xB3",
                   "\x1b[2H\x0elwktnumvjx"},
        DecRunCase{"Symbols", "\xF8\xF1\xE3\x9C\xFA",
                   "\x1b[2H\x0e"
                   "fg{}~"},
        DecRunCase{"LowerCaseTextShiftsBackIn",
                   "\xC4"
                   "ab",
                   "\x1b[2H\x0eq\x0f"
                   "ab"},
        // The line-drawing set maps 0x5F-0x7E only: capitals, blanks and
        // UTF-8 glyphs are sent with it shifted out.
        DecRunCase{"CapitalsAndBlanksShiftBackToo",
                   "\xC4"
                   "AB \xC4",
                   "\x1b[2H\x0eq\x0f"
                   "AB \x0eq"},
        DecRunCase{"Utf8GlyphBetweenLinesShiftsBothWays", "\xC4\xCD\xC4",
                   "\x1b[2H\x0eq\x0f\xE2\x95\x90\x0eq"},
        // Some terminals draw the set's <= and >= slanted: they stay UTF-8.
        DecRunCase{"DoubleLinesBlocksAndOtherSymbolsStayUtf8", "\xCD\xDB\xB0\xF9\x04\xF3\xF2",
                   "\x1b[2H\xE2\x95\x90\xE2\x96\x88\xE2\x96\x91\xE2\x88\x99\xE2\x99\xA6"
                   "\xE2\x89\xA4\xE2\x89\xA5"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RendererTest, LineDrawingInUtf8DesignatesBothSetsOnRepaint) {
  TerminalProfile profile = Plain16();
  profile.dec_in_utf8 = true;
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  const std::string out = Render(renderer, GreyScreen());
  EXPECT_EQ(out.rfind("\x1b[0m\x1b(B\x1b)0\x0f\x1b[r", 0), 0u) << Visible(out);
}

// A screen gone blank in one colour is one erase where erasing takes the
// background and the terminal is the picture's size; elsewhere the cells
// outside the picture must keep the terminal's own colours.
TEST(RendererTest, WholeScreenOfOneBlankIsOneErase) {
  struct Case {
    int columns, rows;
    bool erase;
    bool one_erase;
  };
  const Case cases[] = {
      {80, 25, true, true}, {80, 24, true, true}, {100, 30, true, false}, {80, 25, false, false}};
  for (const Case& c : cases) {
    TerminalProfile profile = Plain16();
    profile.erase = c.erase;
    profile.rep = true;
    const TerminalRecord record = testing::RecordFor(profile);
    Renderer renderer(record, c.columns, c.rows);
    Screen screen;
    screen.Fill(Cell{177, Attr(1, 15)});
    Paint(screen, 10, 10, "some text", Attr(7, 0));
    Render(renderer, screen);
    screen.Fill(Cell{32, Attr(0, 7)});
    const std::string out = Render(renderer, screen);
    EXPECT_EQ(out.find("\x1b[2J") != std::string::npos, c.one_erase)
        << c.columns << "x" << c.rows << ": " << Visible(out);
    if (c.one_erase) {
      EXPECT_LE(out.size(), 12u) << Visible(out);
    }
  }
}

// A screen gone blank but for a line of text: erasing it all first and
// then writing the text would show the blank screen without the text in
// between, so that is done only where synchronized output holds the update
// back until it is whole.
TEST(RendererTest, ScreenErasedBeforeTheRestOnlyWhereSynchronizedOutputHidesIt) {
  for (const bool synchronized : {false, true}) {
    TerminalProfile profile = Plain16();
    profile.erase = profile.rep = true;
    TerminalRecord record = testing::RecordFor(profile);
    if (synchronized) record.synchronized_output = Answer::kYes;
    Renderer renderer(record);
    Screen screen;
    screen.Fill(Cell{177, Attr(1, 15)});
    Render(renderer, screen);
    screen.Fill(Cell{32, Attr(1, 7)});
    Paint(screen, 10, 12, "the help restored", Attr(1, 14));
    const std::string out = Render(renderer, screen);
    EXPECT_EQ(out.find("\x1b[2J") != std::string::npos, synchronized) << Visible(out);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0) == 0 && out.ends_with("\x1b[?2026l"), synchronized)
        << Visible(out);
  }
}

// From the same state, the order chosen is never longer than row by row:
// a fault in choosing, or in going back to the state before a way that was
// tried, shows here.
TEST(RendererTest, ChosenOrderNeverCostsMoreThanRowByRow) {
  for (ColorMode mode : {ColorMode::k256, ColorMode::k16}) {
    TerminalProfile profile = WithColors(mode);
    profile.rep = profile.erase = profile.dec_in_utf8 = true;
    const TerminalRecord shortest_record = testing::RecordFor(profile);
    Renderer shortest(shortest_record);
    Screen screen;
    std::uint32_t seed = 12345;
    const auto next = [&](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    std::size_t total_shortest = 0, total_rows = 0;
    for (int step = 0; step < 60; ++step) {
      // A few boxes of a few colours at once, as when a window opens.
      for (int box = next(6); box >= 0; --box) {
        const auto attr = static_cast<std::uint8_t>(next(4) * 17);
        const int left = 1 + next(60), top = 1 + next(20);
        PaintBlock(screen, left, left + next(20), top, top + next(5),
                   static_cast<std::uint8_t>(next(2) ? 177 : 'a' + next(26)), attr);
      }
      Renderer rows = shortest;
      rows.set_order(Renderer::Order::kRowByRow);
      const std::string a = Render(shortest, screen), b = Render(rows, screen);
      EXPECT_LE(a.size(), b.size()) << "step " << step;
      total_shortest += a.size();
      total_rows += b.size();
    }
    EXPECT_LT(total_shortest, total_rows);
  }
}

// The notice at every size too small for the picture: whole words, lines
// that fit, the terminal's size and the least size that works named.
struct NoticeCase {
  int columns, rows;
  std::vector<std::string> lines;
};
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

class NoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTest, WrapsWholeWordsAndNamesBothSizes) {
  const NoticeCase& c = GetParam();
  EXPECT_EQ(Renderer::NoticeLines(c.columns, c.rows), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NoticeTest,
    ::testing::Values(NoticeCase{79, 25, {"Terminal 79x25 is too small: kesmir needs 80x24"}},
                      NoticeCase{60, 20, {"Terminal 60x20 is too small: kesmir needs 80x24"}},
                      NoticeCase{80, 23, {"Terminal 80x23 is too small: kesmir needs 80x24"}},
                      NoticeCase{30, 10, {"Terminal 30x10 is too small:", "kesmir needs 80x24"}},
                      NoticeCase{20, 5, {"Terminal 20x5 is too", "small: kesmir needs", "80x24"}},
                      NoticeCase{
                          16, 4, {"Terminal 16x4 is", "too small:", "kesmir needs", "80x24"}},
                      NoticeCase{12, 3, {"12x3 is too", "small, needs", "80x24"}},
                      NoticeCase{40, 1, {"Terminal 40x1 is too small, needs 80x24"}},
                      NoticeCase{10, 3, {"10x3,", "needs", "80x24"}},
                      // Below that, the words that fit, whole, from the start.
                      NoticeCase{10, 2, {"10x2,", "needs"}}, NoticeCase{4, 3, {"4x3,"}}),
    [](const auto& param_info) {
      return std::to_string(param_info.param.columns) + "x" + std::to_string(param_info.param.rows);
    });

// Every size from 10x3 up to the least that works: whole words that fit,
// both sizes named.
TEST(NoticeTest, EverySizeDownToTenByThreeNamesBothSizes) {
  for (int columns = 10; columns <= 80; ++columns) {
    for (int rows = 3; rows <= 30; ++rows) {
      if (columns >= 80 && rows >= 24) continue;
      const std::vector<std::string> lines = Renderer::NoticeLines(columns, rows);
      std::string text;
      for (const std::string& line : lines) {
        EXPECT_LE(static_cast<int>(line.size()), columns) << columns << "x" << rows;
        text += (text.empty() ? "" : " ") + line;
      }
      EXPECT_LE(static_cast<int>(lines.size()), rows) << columns << "x" << rows;
      const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
      EXPECT_NE(text.find(size), std::string::npos) << text;
      EXPECT_NE(text.find("80x24"), std::string::npos) << text;
    }
  }
}

TEST(RendererTest, SizeDecidesTheLayout) {
  struct Case {
    int columns, rows;
    Renderer::Layout layout;
  };
  const Case cases[] = {
      {80, 25, Renderer::Layout::kWhole},   {132, 50, Renderer::Layout::kWhole},
      {80, 24, Renderer::Layout::kTopRows}, {100, 24, Renderer::Layout::kTopRows},
      {79, 25, Renderer::Layout::kNotice},  {80, 23, Renderer::Layout::kNotice},
      {0, 0, Renderer::Layout::kWhole},  // a terminal that does not say its size
  };
  for (const Case& c : cases) {
    const TerminalRecord record = testing::RecordFor(Plain16());
    Renderer renderer(record, c.columns, c.rows);
    EXPECT_EQ(renderer.layout(), c.layout) << c.columns << "x" << c.rows;
  }
}

TEST(RendererTest, SmallTerminalShowsTheNoticeUntilItIsLargeEnough) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record, 60, 20);
  Screen screen = GreyScreen();
  const std::string notice = Render(renderer, screen, CursorState{5, 5, true});
  EXPECT_NE(notice.find("\x1b[10;7HTerminal 60x20 is too small: kesmir needs 80x24"),
            std::string::npos)
      << Visible(notice);
  EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(notice.find('x', notice.find("80x24") + 5), std::string::npos) << "no picture";
  screen.at(1, 1) = Cell{'Q', 7};
  EXPECT_EQ(Render(renderer, screen), "") << "the notice stays while keys work";

  renderer.Resize(80, 25);
  const std::string back = Render(renderer, screen);
  EXPECT_EQ(back.rfind("\x1b[0m\x1b[r", 0), 0u) << Visible(back);
  EXPECT_NE(back.find('Q'), std::string::npos);
  EXPECT_NE(back.find('x'), std::string::npos);
}

// The notice names the program that runs, whatever it is called.
TEST(RendererTest, TheNoticeNamesTheProgram) {
  TerminalRecord record = testing::RecordFor(Plain16());
  record.program_name = "address-book";
  Renderer renderer(record, 60, 20);
  const std::string notice = Render(renderer, GreyScreen());
  EXPECT_NE(notice.find("Terminal 60x20 is too small: address-book needs 80x24"), std::string::npos)
      << Visible(notice);
  EXPECT_EQ(notice.find("kesmir"), std::string::npos);
  EXPECT_EQ(Renderer::NoticeLines(30, 10, "address-book"),
            (std::vector<std::string>{"Terminal 30x10 is too small:", "address-book needs 80x24"}));
}

// What the hand-back leaves: the cursor on a row of its own below the
// picture, or, where the screen is to be left empty, at the top of an
// erased one; the colours and the cursor are handed back either way.
TEST(RendererTest, TheLeaveBytesEmptyTheScreenWhereItIsToBeLeftEmpty) {
  TerminalRecord record = testing::RecordFor(Plain16());
  for (const auto& [end, tail] : {std::pair{EndScreen::kLastPicture, "\x1b[25H\x1b[2K"},
                                  std::pair{EndScreen::kScreenBefore, "\x1b[25H\x1b[2K"},
                                  std::pair{EndScreen::kEmpty, "\x1b[H\x1b[2J"}}) {
    record.end_screen = end;
    const Renderer renderer(record);
    const std::string leave = renderer.LeaveSequence();
    EXPECT_TRUE(leave.starts_with("\x1b[0m")) << Visible(leave);
    EXPECT_NE(leave.find("\x1b[?25h"), std::string::npos) << Visible(leave);
    EXPECT_TRUE(leave.ends_with(tail)) << Visible(leave);
  }
}

TEST(RendererTest, TwentyFourRowsShowRowsOneToTwentyFour) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record, 80, 24);
  Screen screen = GreyScreen();
  Paint(screen, 1, 24, "row24", 7);
  Paint(screen, 1, 25, "ZZZZ", 7);
  const std::string out = Render(renderer, screen, CursorState{3, 25, true});
  EXPECT_NE(out.find("row24"), std::string::npos);
  EXPECT_EQ(out.find("ZZZZ"), std::string::npos);
  EXPECT_EQ(out.find("25;"), std::string::npos) << "nothing is placed on row 25";
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos) << "a cursor on row 25 stays hidden";
}

TEST(RendererTest, CursorFollowsTheConsoleAndHidesWithIt) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record);
  Screen screen = GreyScreen();
  const std::string shown = Render(renderer, screen, CursorState{7, 3, true});
  EXPECT_TRUE(shown.ends_with("\x1b[3;7H\x1b[?25h")) << Visible(shown);
  EXPECT_EQ(Render(renderer, screen, CursorState{7, 3, true}), "");
  EXPECT_EQ(Render(renderer, screen, CursorState{7, 3, false}), "\x1b[?25l");
  EXPECT_EQ(Render(renderer, screen, CursorState{9, 9, false}), "")
      << "a hidden cursor is not moved";
  EXPECT_EQ(Render(renderer, screen, CursorState{7, 2, true}), "\x1bM\x1b[?25h")
      << "up one: reverse index";
  EXPECT_EQ(Render(renderer, screen, CursorState{7, 25, true}), "\x1b[23B");
}

// Synchronized output is there where terminfo names it or where the
// terminal answered that it has it: either way a large update is wrapped,
// a small one is not.
TEST(RendererTest, LargeUpdatesAreSynchronizedWhereSupported) {
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "answered" : "named by terminfo");
    TerminalProfile profile = Plain16();
    profile.sync = !answered;
    TerminalRecord record = testing::RecordFor(profile);
    if (answered) record.synchronized_output = Answer::kYes;
    Renderer renderer(record);
    Screen screen = GreyScreen();
    const std::string whole = Render(renderer, screen);
    EXPECT_EQ(whole.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_TRUE(whole.ends_with("\x1b[?2026l"));
    // Letters over ten rows: long, and nothing in it erased first.
    for (int row = 3; row <= 12; ++row) Paint(screen, 1, row, std::string(80, 'm'), 7);
    const std::string large = Render(renderer, screen);
    EXPECT_GT(large.size(), Renderer::kSyncThreshold);
    EXPECT_EQ(large.rfind("\x1b[?2026h", 0), 0u) << Visible(large);
    EXPECT_TRUE(large.ends_with("\x1b[?2026l")) << Visible(large);
    screen.at(5, 5) = Cell{'k', 7};
    EXPECT_EQ(Render(renderer, screen), "\x1b[5;5Hk");
  }
}

TEST(RendererTest, InvalidateRepaintsEverything) {
  const TerminalRecord record = testing::RecordFor(Plain16());
  Renderer renderer(record);
  const Screen screen = GreyScreen();
  Render(renderer, screen);
  renderer.Invalidate();
  const std::string out = Render(renderer, screen);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[r", 0), 0u) << Visible(out);
  EXPECT_NE(out.find('x'), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "drawn over, not erased first";
}

TEST(RendererTest, LeaveSequenceHandsTheShellABlankRowUnderThePicture) {
  struct Case {
    int columns, rows;
    TerminalProfile profile;
    bool interrupted;
    std::string bytes;
  };
  TerminalProfile sync_lines = Plain16();
  sync_lines.sync = true;
  sync_lines.glyphs = GlyphMode::kDecGraphics;
  TerminalProfile dec_in_utf8 = Plain16();
  dec_in_utf8.dec_in_utf8 = true;
  const Case cases[] = {
      {80, 25, Plain16(), false, "\x1b[0m\x1b[r\x1b[?25h\x1b[25H\x1b[2K"},
      {100, 40, Plain16(), false, "\x1b[0m\x1b[r\x1b[?25h\x1b[26H\x1b[2K"},
      {80, 24, Plain16(), false, "\x1b[0m\x1b[r\x1b[?25h\x1b[24H\n\x1b[2K"},
      {60, 20, Plain16(), false, "\x1b[0m\x1b[r\x1b[?25h\x1b[11H\x1b[2K"},
      {80, 25, sync_lines, true, "\x18\x1b[?2026l\x1b[0m\x1b(B\x1b[r\x1b[?25h\x1b[25H\x1b[2K"},
      {80, 25, dec_in_utf8, true, "\x18\x1b[0m\x0f\x1b(B\x1b)B\x1b[r\x1b[?25h\x1b[25H\x1b[2K"},
  };
  for (const Case& c : cases) {
    const TerminalRecord record = testing::RecordFor(c.profile);
    Renderer renderer(record, c.columns, c.rows);
    EXPECT_EQ(Visible(renderer.LeaveSequence(c.interrupted)), Visible(c.bytes))
        << c.columns << "x" << c.rows;
  }
}

// Moving the menu's highlight one line down: two lines of 14 cells change
// colour and one initial shows while another is covered.
TEST(RendererTest, HighlightMoveStaysSmallInEveryColourMode) {
  for (ColorMode mode : {ColorMode::k8, ColorMode::k16, ColorMode::k256, ColorMode::kTrueColor}) {
    const TerminalRecord record = testing::RecordFor(WithColors(mode));
    Renderer renderer(record);
    Screen screen;
    screen.Fill(Cell{177, Attr(1, 15)});
    Paint(screen, 6, 8, "  Aaaaaaa     ", Attr(0, 1));
    Paint(screen, 6, 9, "  Bbbbbbb     ", Attr(7, 1));
    screen.at(8, 9) = Cell{0, Attr(0, 0)};
    Render(renderer, screen);
    Paint(screen, 6, 8, "  Aaaaaaa     ", Attr(7, 1));
    screen.at(8, 8) = Cell{0, Attr(0, 0)};
    Paint(screen, 6, 9, "  Bbbbbbb     ", Attr(0, 1));
    const std::string out = Render(renderer, screen);
    EXPECT_LE(out.size(), 160u) << "mode " << int(mode) << ": " << Visible(out);
  }
}

}  // namespace
}  // namespace kesmir
