// The REP probe: its bytes, how its answer is judged, and what an emulator
// makes of it. Real terminals answer it in the end-to-end tests: tmux does
// not repeat a UTF-8 glyph, xterm does.
#include "rep_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "emulator.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

TerminalEvent Report(int row, int column) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kCursorReport;
  event.row = row;
  event.column = column;
  return event;
}

TEST(RepProbeTest, OnlyTheCursorAfterTheRepeatedGlyphShowsRepWorking) {
  struct Case {
    TerminalEvent event;
    bool worked;
  };
  TerminalEvent attributes;
  attributes.kind = TerminalEvent::Kind::kDeviceAttributes;
  const Case cases[] = {
      {Report(1, 3), true},                        // glyph and its repeat written
      {Report(1, 2), false},                       // the repeat dropped (tmux)
      {Report(2, 3), false},                       // not the probe's row
      {Report(1, 4), false}, {attributes, false},  // no cursor report at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepProbeWorked(c.event), c.worked)
        << "row " << c.event.row << " column " << c.event.column;
  }
}

TEST(RepProbeTest, SentOnlyWhereRepAndUtf8GlyphsCanMeet) {
  TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false};
  EXPECT_EQ(RepProbe(profile), RepProbe());
  profile.rep = false;
  EXPECT_EQ(RepProbe(profile), "");
  profile.rep = true;
  profile.glyphs = GlyphMode::kDecGraphics;
  EXPECT_EQ(RepProbe(profile), "");
}

TEST(RepProbeTest, AsksForTheCursorReportThatCannotBeTakenForAKey) {
  EXPECT_TRUE(RepProbe().ends_with("\x1b[?6n"));
  EXPECT_EQ(RepProbe().rfind("\x1b[H", 0), 0u) << "from the home cell, wherever the cursor was";
}

// libvterm repeats UTF-8 glyphs, and the first picture leaves nothing of
// the probe.
TEST(RepProbeTest, FirstPictureOverwritesTheProbe) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile{ColorMode::k16, GlyphMode::kUnicode, true, true, false, true};
  testing::Emulator emulator(80, 25);
  emulator.Feed("\x1b[41mleft by the shell");
  emulator.Feed(RepProbe());
  EXPECT_EQ(emulator.CursorColumn(), 3);
  EXPECT_EQ(emulator.RowText(1).substr(0, 6), "══");
  Renderer renderer(profile);
  Screen screen = testing::BlankScreen(testing::Attr(1, 7));
  testing::Paint(screen, 1, 1, "\xCD\xCD menu", testing::Attr(7, 0));
  std::string out;
  renderer.Render(screen, CursorState{1, 1, false}, out);
  emulator.Feed(out);
  EXPECT_TRUE(testing::ShowsScreen(emulator, screen, profile));
}

}  // namespace
}  // namespace kesmir
