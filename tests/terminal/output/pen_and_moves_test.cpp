// The pen (SGR and character set as one value) and the move planner's
// choice among its candidates.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "move_planner.h"
#include "pen.h"
#include "visible.h"

namespace kesmir {
namespace {

TerminalProfile Sixteen(bool rep = false, bool dec_in_utf8 = false, bool tabs = false) {
  TerminalProfile p;
  p.colors = ColorMode::k16;
  p.glyphs = GlyphMode::kUnicode;
  p.rep = rep;
  p.dec_in_utf8 = dec_in_utf8;
  p.tabs = tabs;
  return p;
}

Pen KnownPen(int fg, int bg, bool blink) {
  Pen pen;
  pen.sgr = Sgr{.known = true, .fg = fg, .bg = bg, .blink = blink};
  pen.set.known = true;
  pen.MoveTo(1, 1);
  return pen;
}

TEST(PenTest, BlanksKeepTheirBlinkButNotTheirForeground) {
  const OutputProfile profile(Sixteen());
  struct Case {
    const char* name;
    Pen pen;
    Look look;
    const char* bytes;
  };
  const Case cases[] = {
      {"BlankNeedsOnlyItsBackground", KnownPen(7, 1, false), BlankLook(1), ""},
      {"BlankWithoutBlinkTurnsBlinkOff", KnownPen(15, 1, true), BlankLook(1), "\x1b[25m"},
      {"BlinkingBlankTurnsBlinkOn", KnownPen(7, 1, false), BlankLook(1, true), "\x1b[5m"},
      {"GlyphTakesBoth", KnownPen(7, 1, false), MakeLook('x', 14, 1, false), "\x1b[93m"},
  };
  for (const Case& c : cases) {
    Pen pen = c.pen;
    std::string out;
    SetSgr(pen, c.look, profile, out);
    EXPECT_EQ(out, c.bytes) << c.name;
    EXPECT_TRUE(SgrFits(pen.sgr, c.look, profile)) << c.name;
  }
}

TEST(PenTest, TheLineSetIsInForceForItsOwnGlyphsOnly) {
  const OutputProfile profile(Sixteen(false, true));
  const DrawTarget target{.profile = profile};
  Pen pen = KnownPen(7, 0, false);
  std::string out;
  PutGlyphs(pen, MakeLook(196, 7, 0, false), 2, false, target, out);
  PutGlyphs(pen, MakeLook('A', 7, 0, false), 1, false, target, out);
  PutGlyphs(pen, MakeLook(32, 7, 0, false), 1, false, target, out);
  PutGlyphs(pen, MakeLook(179, 7, 0, false), 1, false, target, out);
  EXPECT_EQ(out,
            "\x0eqq\x0f"
            "A \x0ex");
  EXPECT_EQ(pen.cursor.column, 6);
}

TEST(PenTest, WritingTheLastColumnLeavesAWrapPending) {
  const OutputProfile profile(Sixteen());
  Pen pen = KnownPen(7, 0, false);
  pen.MoveTo(79, 3);
  std::string out;
  PutGlyphs(pen, MakeLook('x', 7, 0, false), 2, false, DrawTarget{.profile = profile}, out);
  EXPECT_FALSE(pen.cursor.known);
  EXPECT_TRUE(pen.cursor.wrap_pending);
  EXPECT_EQ(pen.cursor.row, 3);
}

// A REP that stops one short of the last column: libvterm, for one, takes
// it as having filled that column, so the cursor's place is known after it
// only where the terminal answered that it stays there; elsewhere it is
// taken as a wrap pending, which a CR ends in either kind of terminal.
TEST(PenTest, RepeatStoppingShortOfTheLastColumnKnowsTheCursorOnlyWhereAnswered) {
  const OutputProfile profile(Sixteen(true));
  for (const bool answered : {false, true}) {
    Pen pen = KnownPen(7, 0, false);
    pen.MoveTo(70, 3);
    std::string out;
    PutGlyphs(pen, MakeLook('x', 7, 0, false), 10, true,
              DrawTarget{.profile = profile, .rep_to_last_column = answered}, out);
    EXPECT_EQ(out, "x\x1b[9b");
    EXPECT_EQ(pen.At(80, 3), answered);
    EXPECT_EQ(pen.cursor.wrap_pending, !answered);
  }
}

// Where the terminal wraps as terminfo's `am` with `xenl` say, a glyph that
// fills the last column leaves a wrap pending which the next glyph takes to
// column 1 of the row below. Only a wrap surely pending, with autowrap known
// on, on a terminal of the picture's width, above its last row, and with
// nothing but SGR and character sets sent since, is taken so.
TEST(PenTest, AWrapPendingTakesTheNextGlyphToTheRowBelowOnlyWhereTheTerminalWrapsSo) {
  enum class Filled { kByAGlyph, kByARepeat, kByARepeatOneShort, kThenAMode };
  struct Case {
    const char* name;
    bool wraps;
    int columns, rows, row;
    Filled filled;
    bool takes_the_glyph_below;
    bool autowrap_on = true;
  };
  const Case cases[] = {
      {"GlyphInTheLastColumn", true, 80, 25, 5, Filled::kByAGlyph, true},
      {"RepeatIntoTheLastColumn", true, 80, 25, 5, Filled::kByARepeat, true},
      {"TheRowAboveTheLast", true, 80, 25, 24, Filled::kByAGlyph, true},
      {"RepeatOneShortNotAnswered", true, 80, 25, 5, Filled::kByARepeatOneShort, false},
      {"AModeSentSince", true, 80, 25, 5, Filled::kThenAMode, false},
      {"TheLastRowWouldScroll", true, 80, 25, 25, Filled::kByAGlyph, false},
      {"TheLastRowOfTwentyFour", true, 80, 24, 24, Filled::kByAGlyph, false},
      {"WiderThanThePicture", true, 100, 30, 5, Filled::kByAGlyph, false},
      {"NoAmWithXenl", false, 80, 25, 5, Filled::kByAGlyph, false},
      {"AutowrapNotKnownOn", true, 80, 25, 5, Filled::kByAGlyph, false, false},
  };
  for (const Case& c : cases) {
    TerminalProfile terminal = Sixteen(true);
    terminal.wraps = c.wraps;
    const OutputProfile profile(terminal);
    const DrawTarget target{
        .profile = profile, .columns = c.columns, .rows = c.rows, .autowrap_on = c.autowrap_on};
    const Look look = MakeLook('x', 7, 0, false);
    Pen pen = KnownPen(7, 0, false);
    std::string out;
    if (c.filled == Filled::kByARepeat || c.filled == Filled::kByARepeatOneShort) {
      const int last = c.filled == Filled::kByARepeat ? c.columns : c.columns - 1;
      pen.MoveTo(last - 9, c.row);
      PutGlyphs(pen, look, 10, true, target, out);
    } else {
      pen.MoveTo(c.columns, c.row);
      PutGlyphs(pen, look, 1, false, target, out);
    }
    if (c.filled == Filled::kThenAMode) AppendControl(pen, "[?25l", out);
    ASSERT_TRUE(pen.cursor.wrap_pending) << c.name;
    SetSgr(pen, MakeLook('y', 14, 0, false), profile, out);  // SGR leaves a wrap pending
    EXPECT_EQ(GlyphGoesTo(pen, target, 1, c.row + 1), c.takes_the_glyph_below) << c.name;
    if (!c.takes_the_glyph_below) continue;
    PutGlyphs(pen, MakeLook('y', 14, 0, false), 1, false, target, out);
    EXPECT_TRUE(pen.At(2, c.row + 1)) << c.name;
  }
}

// Where a glyph in the last column takes the cursor on at once (`am`
// without `xenl`), where it went is not known: the next move is absolute,
// never a CR from a row it may have left. Where autowrap is known off, it
// stays in the last column, and a CR serves.
TEST(PenTest, WithoutAWrapPendingTheCursorAfterTheLastColumnIsNotKnown) {
  struct Case {
    const char* name;
    bool autowrap_off;
    const char* move;
  };
  for (const Case& c :
       {Case{"AutowrapNotKnown", false, "\x1b[6H"}, Case{"AutowrapKnownOff", true, "\r\n"}}) {
    TerminalProfile terminal = Sixteen(true);
    terminal.wraps_at_once = true;
    const OutputProfile profile(terminal);
    const DrawTarget target{.profile = profile, .autowrap_off = c.autowrap_off};
    std::array<Look, kCellCount> shown;
    shown.fill(kUnknownLook);
    for (const bool repeat : {false, true}) {
      Pen pen = KnownPen(7, 0, false);
      pen.MoveTo(repeat ? 71 : 80, 5);
      std::string out;
      PutGlyphs(pen, MakeLook('x', 7, 0, false), repeat ? 10 : 1, repeat, target, out);
      EXPECT_FALSE(pen.cursor.known) << c.name;
      EXPECT_EQ(pen.cursor.wrap_pending, c.autowrap_off) << c.name;
      EXPECT_FALSE(GlyphGoesTo(pen, target, 1, 6)) << c.name;
      out.clear();
      MoveTo(pen, 1, 6, shown, target, out);
      EXPECT_EQ(testing::Visible(out), testing::Visible(c.move)) << c.name;
    }
  }
}

// The cheapest candidate wins; each row is one situation of the cursor.
struct MoveCase {
  const char* name;
  int from_column, from_row;
  bool wrap_pending;
  int to_column, to_row;
  const char* bytes;
  bool tabs = false;  // HT to tab stops every 8 columns
  int columns = kColumns;
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MovePlannerTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovePlannerTest, TakesTheCheapestWay) {
  const MoveCase& c = GetParam();
  const OutputProfile profile(Sixteen(true, false, c.tabs));
  std::array<Look, kCellCount> shown;
  shown.fill(BlankLook(0));
  shown[Screen::Index(10, 5)] = shown[Screen::Index(11, 5)] = MakeLook('=', 7, 0, false);
  const DrawTarget target{.profile = profile, .columns = c.columns, .tabs = c.tabs};
  Pen pen = KnownPen(7, 0, false);
  pen.MoveTo(c.from_column, c.from_row);
  if (c.wrap_pending) {
    pen.cursor.known = false;
    pen.cursor.wrap_pending = true;
  }
  const Pen start = pen;
  std::string out;
  MoveTo(pen, c.to_column, c.to_row, shown, target, out);
  EXPECT_EQ(out, c.bytes);
  EXPECT_TRUE(pen.At(c.to_column, c.to_row));
  EXPECT_EQ(PlanMove(start, c.to_column, c.to_row, shown, target).cost,
            static_cast<int>(out.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MovePlannerTest,
    ::testing::Values(MoveCase{"Cup", 10, 5, false, 40, 20, "\x1b[20;40H"},
                      MoveCase{"CrLfToTheNextRow", 30, 5, false, 1, 6, "\r\n"},
                      MoveCase{"Cha", 10, 5, false, 50, 5, "\x1b[50G"},
                      MoveCase{"ForwardPastWhatRewritingTakes", 30, 5, false, 37, 5, "\x1b[7C"},
                      MoveCase{"RewriteKnownCells", 9, 5, false, 12, 5, " =="},
                      MoveCase{"Backspaces", 30, 5, false, 28, 5, "\b\b"},
                      MoveCase{"ReverseIndex", 30, 5, false, 30, 4, "\x1bM"},
                      MoveCase{"LineFeedsKeepTheColumn", 30, 5, false, 30, 7, "\n\n"},
                      MoveCase{"CrEndsAPendingWrap", 80, 5, true, 1, 6, "\r\n"},
                      MoveCase{"CupWhereNothingIsKnown", 80, 5, true, 40, 9, "\x1b[9;40H"},
                      MoveCase{"TabsToAStop", 2, 5, false, 17, 5, "\t\t", true},
                      MoveCase{"CrThenTabsOnTheNextRow", 30, 5, false, 9, 6, "\r\n\t", true},
                      MoveCase{"TabPastAndBackspace", 2, 5, false, 16, 5, "\t\t\b", true},
                      MoveCase{"TabThenRewrite", 2, 5, false, 11, 5, "\t =", true},
                      MoveCase{"ChaWhereTabsCostMore", 10, 5, false, 50, 5, "\x1b[50G", true},
                      MoveCase{"NoTabsWithoutThem", 2, 5, false, 17, 5, "\x1b[17G"},
                      MoveCase{"TabToTheLastColumn", 75, 5, false, 80, 5, "\t", true},
                      // A wider terminal's stops after the picture's last are
                      // not known.
                      MoveCase{"NoTabPastTheLastStopOfAWiderTerminal", 75, 5, false, 81, 5,
                               "\x1b[6C", true, 100}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kesmir
