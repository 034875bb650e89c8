// What each kind of terminal gets, from TERM, COLORTERM, the locale and
// terminfo.
#include "terminal_profile.h"

#include <gtest/gtest.h>

namespace kesmir {
namespace {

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
  return facts;
}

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
    {"FootSynchronizes",
     Facts("foot", 256, true, true),
     {CM::k256, GM::kUnicode, true, true, true, true}},
    {"KittySynchronizes",
     Facts("xterm-kitty", 256, false, true),
     {CM::k256, GM::kUnicode, false, true, true, true}},
    {"WezTermByProgram",
     With(Facts("xterm-256color", 256, true, true),
          [](TerminalFacts& f) { f.term_program = "WezTerm"; }),
     {CM::k256, GM::kUnicode, true, true, true, true}},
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
};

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
}

INSTANTIATE_TEST_SUITE_P(Terminals, ChooseProfileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnusableTerminalTest, OnlyADumbTerminalIsRefused) {
  EXPECT_TRUE(UnusableTerminal(Facts("dumb")).has_value());
  EXPECT_FALSE(UnusableTerminal(Facts("xterm")).has_value());
  EXPECT_FALSE(UnusableTerminal(Facts("")).has_value()) << "no TERM: plain ANSI is tried";
}

}  // namespace
}  // namespace kesmir
