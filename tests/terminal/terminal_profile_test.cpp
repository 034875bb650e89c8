// What each kind of terminal gets, from TERM, COLORTERM, the locale and
// terminfo.
#include "terminal_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "decoding.h"

namespace kesmir {
namespace {

// One row of the table below. `name` ends the test's name, so it must be unique and hold only
// letters, digits and underscores. `profile` is filled by position: colors, glyphs, rep, erase,
// sync, dec_in_utf8, charset, tabs, wraps. Members a row leaves off take their defaults and are
// still compared, so a new member in the middle of TerminalProfile would shift the values in these
// rows.
struct ProfileCase {
  const char* name;
  TerminalFacts facts;
  TerminalProfile profile;
};

TerminalFacts Facts(const char* term, int colors = -1, bool rep = false, bool bce = false) {
  TerminalFacts facts;
  facts.term = term;
  facts.terminfo_found = colors != -2;
  facts.terminfo_colors = colors;
  facts.terminfo_rep = rep;
  facts.terminfo_bce = bce;
  facts.terminfo_acsc = true;
  if (facts.terminfo_found) {
    facts.terminfo_cup = "\x1b[%i%p1%d;%p2%dH";
    facts.terminfo_cup_csi = true;
  }
  return facts;
}

// `facts` comes by value, so the change touches this row's copy alone. `change` is a plain
// function pointer: a lambda converts to it only while it captures nothing.
TerminalFacts With(TerminalFacts facts, void (*change)(TerminalFacts&)) {
  change(facts);
  return facts;
}

using CM = ColorMode;
using GM = GlyphMode;

const ProfileCase kCases[] = {
    {"Xterm256",
     Facts("xterm-256color", 256, true, true),
     {CM::k256, GM::kUnicode, true, true, false, true}},
    {"TrueColorWhereColortermSaysSo",
     With(Facts("xterm-256color", 256, true, true),
          [](TerminalFacts& f) { f.colorterm = "truecolor"; }),
     {CM::kTrueColor, GM::kUnicode, true, true, false, true}},
    {"TwentyFourBit",
     With(Facts("xterm", 8, true, true), [](TerminalFacts& f) { f.colorterm = "24bit"; }),
     {CM::kTrueColor, GM::kUnicode, true, true, false, true}},
    {"XtermWithEightInTerminfoStillTakesBrightColours",
     Facts("xterm", 8, true, true),
     {CM::k16, GM::kUnicode, true, true, false, true}},
    {"LinuxConsole",
     With(Facts("linux", 8, false, true), [](TerminalFacts& f) { f.colorterm = "truecolor"; }),
     {CM::k8, GM::kUnicode, false, true, false}},
    {"TmuxRepeatsThoughTerminfoDoesNotSay",
     Facts("tmux-256color", 256),
     {CM::k256, GM::kUnicode, true, false, false}},
    {"ScreenInsideTmuxIsTmux",
     With(Facts("screen", 8), [](TerminalFacts& f) { f.inside_tmux = true; }),
     {CM::k16, GM::kUnicode, true, false, false}},
    {"ScreenItself", Facts("screen", 8), {CM::k16, GM::kUnicode, false, false, false, false}},
    {"Vt100WithoutUtf8DrawsLines",
     With(Facts("vt100"), [](TerminalFacts& f) { f.utf8 = false; }),
     {CM::k8, GM::kDecGraphics, false, false, false}},
    {"UnknownWithoutUtf8OrAcscIsAscii",
     With(Facts("mystery", -2),
          [](TerminalFacts& f) {
            f.utf8 = false;
            f.terminfo_acsc = false;
          }),
     {CM::k8, GM::kAscii, false, false, false}},
    {"SixteenFromTerminfo", Facts("mystery", 16), {CM::k16, GM::kUnicode, false, false, false}},
    // Synchronized output by terminfo's word alone: a name says nothing of
    // it (alacritty 0.11 lacks the mode), and the terminal's own answer
    // counts in the record.
    {"FootByNameAloneHasNoSync",
     Facts("foot", 256, true, true),
     {CM::k256, GM::kUnicode, true, true, false, true}},
    {"AlacrittyByNameAloneHasNoSync",
     Facts("alacritty", 256, true, true),
     {CM::k256, GM::kUnicode, true, true, false, true}},
    {"SyncFromTerminfo",
     With(Facts("mystery", 256), [](TerminalFacts& f) { f.terminfo_sync = true; }),
     {CM::k256, GM::kUnicode, false, false, true}},
    {"LinuxConsoleWithoutTerminfoStillErases",
     Facts("linux", -2),
     {CM::k8, GM::kUnicode, false, true, false}},
    // Line glyphs from the DEC set in UTF-8: terminals known to take it.
    {"XtermInsideTmuxKeepsUtf8Lines",
     With(Facts("xterm-256color", 256, true, true), [](TerminalFacts& f) { f.inside_tmux = true; }),
     {CM::k256, GM::kUnicode, true, true, false, false}},
    {"U8InTerminfoKeepsUtf8Lines",
     With(Facts("xterm-256color", 256, true, true), [](TerminalFacts& f) { f.terminfo_u8 = true; }),
     {CM::k256, GM::kUnicode, true, true, false, false}},
    {"AcscWithRepTakesDecLines",
     Facts("mystery", 256, true, false),
     {CM::k256, GM::kUnicode, true, false, false, true}},
    {"AcscWithoutRepKeepsUtf8Lines",
     Facts("mystery", 256, false, false),
     {CM::k256, GM::kUnicode, false, false, false, false}},
    {"XtermWithoutUtf8DrawsLinesTheOldWay",
     With(Facts("xterm", 8, true, true), [](TerminalFacts& f) { f.utf8 = false; }),
     {CM::k16, GM::kDecGraphics, true, true, false, false}},
    // The locale's character set, for the glyphs it holds.
    {"Latin1LocaleKeepsItsCharacterSet",
     With(Facts("xterm", 8, true, true),
          [](TerminalFacts& f) {
            f.utf8 = false;
            f.codeset = "ISO-8859-1";
          }),
     {CM::k16, GM::kDecGraphics, true, true, false, false, "ISO-8859-1"}},
    {"Koi8WithoutLineDrawingKeepsItsCharacterSet",
     With(Facts("mystery", -2),
          [](TerminalFacts& f) {
            f.utf8 = false;
            f.terminfo_acsc = false;
            f.codeset = "KOI8-R";
          }),
     {CM::k8, GM::kAscii, false, false, false, false, "KOI8-R"}},
    {"Utf8NeedsNoCharacterSet",
     With(Facts("xterm-256color", 256, true, true), [](TerminalFacts& f) { f.codeset = "UTF-8"; }),
     {CM::k256, GM::kUnicode, true, true, false, true}},
    // HT where the terminal starts with a stop every 8 columns and has it.
    {"TabsEveryEightWithHt",
     With(Facts("mystery", 16),
          [](TerminalFacts& f) {
            f.terminfo_init_tabs = 8;
            f.terminfo_ht = true;
          }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", true}},
    {"NoTabsOfAnotherWidth",
     With(Facts("mystery", 16),
          [](TerminalFacts& f) {
            f.terminfo_init_tabs = 4;
            f.terminfo_ht = true;
          }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false}},
    {"NoTabsWithoutHt",
     With(Facts("mystery", 16), [](TerminalFacts& f) { f.terminfo_init_tabs = 8; }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false}},
    // The glyph after the last column's goes to the next row by itself only
    // where terminfo says both that it wraps and that it waits to.
    {"WrapsWithAmAndXenl",
     With(Facts("mystery", 16),
          [](TerminalFacts& f) {
            f.terminfo_am = true;
            f.terminfo_xenl = true;
          }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false, true}},
    {"NoWrapWithAmAlone",
     With(Facts("mystery", 16), [](TerminalFacts& f) { f.terminfo_am = true; }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false, false, true}},
    {"NoWrapWithXenlAlone",
     With(Facts("xterm-256color", 256, true, true),
          [](TerminalFacts& f) { f.terminfo_xenl = true; }),
     {CM::k256, GM::kUnicode, true, true, false, true, "", false, false}},
    // Without a wrap pending, the bottom-right cell goes in by an insert:
    // ICH where terminfo has it, else insert mode, else not at all.
    {"LastCellByInsertingACharacter",
     With(Facts("mystery", 16),
          [](TerminalFacts& f) {
            f.terminfo_am = true;
            f.terminfo_ich = true;
            f.terminfo_smir = true;
          }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false, false, true,
      TerminalProfile::LastCell::kInsertCharacter}},
    {"LastCellInInsertMode",
     With(Facts("mystery", 16),
          [](TerminalFacts& f) {
            f.terminfo_am = true;
            f.terminfo_smir = true;
          }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false, false, true,
      TerminalProfile::LastCell::kInsertMode}},
    {"LastCellNotDrawnWithoutAnInsert",
     With(Facts("mystery", 16), [](TerminalFacts& f) { f.terminfo_am = true; }),
     {CM::k16, GM::kUnicode, false, false, false, false, "", false, false, true,
      TerminalProfile::LastCell::kNotDrawn}},
};

// Failure messages name the case, not its bytes.
void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.name; }

class ChooseProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ChooseProfileTest, GivesEachTerminalWhatItCanShow) {
  const TerminalProfile got = ChooseProfile(GetParam().facts);
  const TerminalProfile& want = GetParam().profile;
  EXPECT_EQ(int(got.colors), int(want.colors));
  EXPECT_EQ(int(got.glyphs), int(want.glyphs));
  EXPECT_EQ(got.rep, want.rep);
  EXPECT_EQ(got.erase, want.erase);
  EXPECT_EQ(got.sync, want.sync);
  EXPECT_EQ(got.dec_in_utf8, want.dec_in_utf8);
  EXPECT_EQ(got.charset, want.charset);
  EXPECT_EQ(got.tabs, want.tabs);
  EXPECT_EQ(got.wraps, want.wraps);
  EXPECT_EQ(got.wraps_at_once, want.wraps_at_once);
  EXPECT_EQ(got.last_cell, want.last_cell);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ChooseProfileTest, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Whether the terminal wraps as `am` with `xenl` say is read from terminfo:
// xterm's entry has both, ANSI's only `am` (it wraps as soon as the last
// column is written); and how it inserts: ICH (`ich`, `ich1`) in each, insert
// mode (`smir`, `rmir`) in xterm's and tmux's.
TEST(GatherTerminalFactsTest, ReadsHowTheTerminalWrapsAndInsertsFromTerminfo) {
  const char* term = std::getenv("TERM");
  const std::string saved = term != nullptr ? term : "";
  struct Case {
    const char* term;
    bool am, xenl, ich, smir;
  };
  for (const Case c :
       {Case{"xterm-256color", true, true, true, true}, Case{"ansi", true, false, true, false},
        Case{"sun", true, false, true, false}, Case{"tmux-256color", true, true, true, true}}) {
    setenv("TERM", c.term, 1);
    const TerminalFacts facts = GatherTerminalFacts();
    if (!facts.terminfo_found) continue;  // built without terminfo, or no such entry here
    EXPECT_EQ(facts.terminfo_am, c.am) << c.term;
    EXPECT_EQ(facts.terminfo_xenl, c.xenl) << c.term;
    EXPECT_EQ(facts.terminfo_ich, c.ich) << c.term;
    EXPECT_EQ(facts.terminfo_smir, c.smir) << c.term;
  }
  if (term != nullptr) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// Only a terminal the renderer cannot place the cursor on is refused: one
// without cup, a hardcopy one, one whose cup is not CSI row ; column H; the
// line names why. A TERM that terminfo does not know is tried as ANSI.
TEST(UnusableTerminalTest, OnlyATerminalThatCannotPlaceTheCursorByCsiIsRefused) {
  struct Case {
    const char* name;
    TerminalFacts facts;
    const char* refused;  // words of the reason, or nothing
  };
  const Case cases[] = {
      {"dumb", Facts("dumb"), "(TERM=dumb) cannot place the cursor"},
      {"dumb without an entry", Facts("dumb", -2), "(TERM=dumb) cannot place the cursor"},
      {"xterm", Facts("xterm"), nullptr},
      {"no TERM", Facts("", -2), nullptr},
      {"unknown to terminfo", Facts("xterm-ghostty", -2), nullptr},
      {"no cup", With(Facts("tty37"), [](TerminalFacts& f) { f.terminfo_cup.clear(); }),
       "(TERM=tty37) cannot place the cursor"},
      {"hardcopy", With(Facts("tty33"), [](TerminalFacts& f) { f.terminfo_hc = true; }),
       "(TERM=tty33) prints on paper"},
      {"cup by ESC Y",
       With(Facts("vt52"),
            [](TerminalFacts& f) {
              f.terminfo_cup = "\x1bY%p1%' '%+%c%p2%' '%+%c";
              f.terminfo_cup_csi = false;
            }),
       "(TERM=vt52) places the cursor otherwise than by CSI row ; column H (terminfo "
       "cup=\\EY%p1%' '%+%c%p2%' '%+%c)"},
      {"cup with a control and a high byte",
       With(Facts("odd"),
            [](TerminalFacts& f) {
              f.terminfo_cup = "\x10\xa0%p1%c%p2%c";
              f.terminfo_cup_csi = false;
            }),
       "cup=^P\\240%p1%c%p2%c)"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> why = UnusableTerminal(c.facts);
    if (c.refused == nullptr) {
      EXPECT_FALSE(why.has_value()) << c.name << ": " << why.value_or("");
      continue;
    }
    ASSERT_TRUE(why.has_value()) << c.name;
    EXPECT_NE(why->find(c.refused), std::string::npos) << c.name << ": " << *why;
    EXPECT_EQ(why->find('\n'), std::string::npos) << c.name << ": one line";
  }
}

// What this machine's terminfo says of cup, read as the program reads it:
// ECMA-48 CSI row ; column H or not, padding, leading zeros and the 8-bit
// CSI aside; a hardcopy entry is read though setupterm refuses it.
TEST(UnusableTerminalTest, CupIsReadFromTerminfo) {
  struct Case {
    const char* term;
    bool hc;
    bool cup;
    bool csi;
  };
  const Case cases[] = {
      {"xterm-256color", false, true, true}, {"vt100", false, true, true},    // vt100: padded
      {"xterm-8bit", false, true, true},     {"cs10", false, true, true},     // cs10: zeros
      {"vt52", false, true, false},          {"att505", false, true, false},  // from 0
      {"tty33", true, false, false},         {"dumb", false, false, false},
  };
  int read = 0;
  for (const Case& c : cases) {
    const std::optional<TerminalFacts> facts = testing::FactsOf(c.term);
    if (!facts) continue;  // built without terminfo, or no such entry here
    ++read;
    EXPECT_EQ(facts->terminfo_hc, c.hc) << c.term;
    EXPECT_EQ(!facts->terminfo_cup.empty(), c.cup) << c.term;
    EXPECT_EQ(facts->terminfo_cup_csi, c.csi) << c.term;
  }
  if (read == 0) GTEST_SKIP() << "no terminfo here";
}

// The README's table of terminals known by name and the code's lists are
// one table: a name added to one and not the other fails here.
std::set<std::string> Names(std::span<const std::string_view> names) {
  return {names.begin(), names.end()};
}

// The names in backticks of the README's row that ends in `gets`.
std::set<std::string> ReadmeRow(const std::string& gets) {
  std::ifstream in(KESMIR_SOURCE_DIR "/README.md");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.ends_with("| " + gets + " |")) continue;
    for (std::size_t at = line.find('`'); at != std::string::npos;) {
      const std::size_t end = line.find('`', at + 1);
      if (end == std::string::npos) break;
      names.insert(line.substr(at + 1, end - at - 1));
      at = line.find('`', end + 1);
    }
  }
  return names;
}

TEST(TerminalTableTest, ReadmeListsTheTerminalsTheCodeKnowsByName) {
  EXPECT_EQ(ReadmeRow("bright colours (16 at least)"), Names(BrightColourFamilies()));
  EXPECT_EQ(ReadmeRow("REP"), Names(RepFamilies()));
  EXPECT_TRUE(ReadmeRow("synchronized output").empty()) << "no name stands for an answer";
}

// Each name in the table does what the table says.
TEST(TerminalTableTest, EachNameGetsWhatTheTableSays) {
  for (std::string_view family : BrightColourFamilies()) {
    TerminalFacts facts;
    facts.term = std::string(family) + "-something";
    EXPECT_EQ(ChooseProfile(facts).colors, ColorMode::k16) << facts.term;
  }
  for (std::string_view family : RepFamilies()) {
    TerminalFacts facts;
    facts.term = family;
    EXPECT_TRUE(ChooseProfile(facts).rep) << facts.term;
  }
  TerminalFacts stterm;
  stterm.term = "stterm";  // not st: a letter follows the name
  EXPECT_EQ(ChooseProfile(stterm).colors, ColorMode::k8);
}

}  // namespace
}  // namespace kesmir
