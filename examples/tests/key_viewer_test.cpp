// The key and colour viewer on the scripted backend: each key's row, the
// colour chart, the idle time on the virtual clock, and the way out.
#include "key_viewer.h"

#include <gtest/gtest.h>
#include <kesmir/pc_keyboard.h>
#include <kesmir/scripted_backend.h>

#include "shows.h"

namespace {

using examples::InColours;
using examples::Shows;
using kesmir::Key;
namespace pc = kesmir::pc;

// Scripts keys with the times they arrive, runs the viewer until two Escs end it, then reads the
// final screen, the recorded frames or the count of unread keys. A key with a code is sent as a
// character, one with code 0 as an extended key by its scan code. Each script needs two Escs in a
// row and is complete before the run starts.
void Press(kesmir::ScriptedBackend& backend, Key key, std::int64_t at_ms = 0) {
  if (key.code != 0) {
    backend.Char(key.code, at_ms);
  } else {
    backend.Extended(key.scan, at_ms);
  }
}

TEST(KeyViewerTest, EveryKeyGetsARowWithItsCodesAndName) {
  kesmir::ScriptedBackend backend;
  // Six keys fill the window's six rows, so none is wiped. The closing Esc has a row too, as the
  // viewer writes a key before it checks for the end.
  for (const Key key : {Key::Char('a'), pc::kUp.plain, pc::kCtrlBreak, Key::Char(130),
                        pc::kEsc.plain, pc::kEsc.plain}) {
    Press(backend, key);
  }
  kesmir::Console console(backend);
  key_viewer::Run(console);
  EXPECT_EQ(backend.keys_left(), 0u);
  EXPECT_TRUE(Shows(
      console.screen(), 2, 16,
      {"┌─────── Keys: code, scan, name ───────┐", "│  97   0  a                           │",
       "│   0  72  Up                          │", "│   0   0  Ctrl+Break                  │",
       "│ 130   0  é                           │", "│  27   0  Esc                         │",
       "│  27   0  Esc                         │", "└──────────────────────────────────────┘"}));
}

TEST(KeyViewerTest, OnlyTwoEscsInARowEndIt) {
  kesmir::ScriptedBackend backend;
  // The x parts the first Esc from the next, so the viewer ends at the fourth key.
  for (const Key key :
       {pc::kEsc.plain, Key::Char('x'), pc::kEsc.plain, pc::kEsc.plain, Key::Char('y')}) {
    Press(backend, key);
  }
  kesmir::Console console(backend);
  key_viewer::Run(console);
  EXPECT_EQ(backend.keys_left(), 1u) << "y is left";
}

TEST(KeyViewerTest, TheKeysStartAtTheTopAgainOnceTheWindowIsFull) {
  kesmir::ScriptedBackend backend;
  backend.Type("1234567");
  Press(backend, pc::kEsc.plain);
  Press(backend, pc::kEsc.plain);
  kesmir::Console console(backend);
  key_viewer::Run(console);
  // The 7 wipes the window and takes row 17, the Escs rows 18 and 19; the blanks on row 20 show
  // that the 4 is gone.
  EXPECT_TRUE(Shows(console.screen(), 3, 17,
                    {"  55   0  7", "  27   0  Esc", "  27   0  Esc", "            "}));
}

TEST(KeyViewerTest, EachTextColourStandsOnEachBackground) {
  kesmir::ScriptedBackend backend;
  Press(backend, pc::kEsc.plain);
  Press(backend, pc::kEsc.plain);
  kesmir::Console console(backend);
  key_viewer::Run(console);
  const kesmir::Screen& screen = backend.frames().front().screen;
  for (int background = 0; background < 8; ++background) {
    EXPECT_TRUE(Shows(screen, 3, 4 + background, {"bg " + std::to_string(background)}));
    for (int text = 0; text < 16; ++text) {
      const int column = 8 + 2 * text, row = 4 + background;
      EXPECT_TRUE(Shows(screen, column, row, {"Ab"}));
      // Background 1 with text 15 gives 0x1F, at columns 38 and 39 of row 5.
      EXPECT_TRUE(InColours(screen, row, column, column + 1,
                            static_cast<std::uint8_t>(background << 4 | text)));
    }
  }
}

// Each second without a key the idle time goes up; a key sets it back.
TEST(KeyViewerTest, TheIdleTimeCountsTheSecondsWithoutAKey) {
  kesmir::ScriptedBackend backend;
  // Times are points on the virtual clock, not gaps, so all three keys are due at 2500: two waits
  // time out and the third is cut short after 500 ms.
  Press(backend, Key::Char('k'), 2500);
  Press(backend, pc::kEsc.plain, 2500);
  Press(backend, pc::kEsc.plain, 2500);
  kesmir::Console console(backend);
  key_viewer::Run(console);
  std::vector<std::pair<std::int64_t, std::string>> idle;
  for (const kesmir::ScriptedBackend::Frame& frame : backend.frames()) {
    const std::string shown = kesmir::TextToUtf8(frame.screen.RowText(25, 44, 52));
    // Frames with an unchanged text are merged: the waits for both Escs show "Idle: 0 s" at 2500,
    // and only the first is kept.
    if (idle.empty() || idle.back().second != shown) idle.emplace_back(frame.time_ms, shown);
  }
  const std::vector<std::pair<std::int64_t, std::string>> want = {
      {0, "Idle: 0 s"}, {1000, "Idle: 1 s"}, {2000, "Idle: 2 s"}, {2500, "Idle: 0 s"}};
  EXPECT_EQ(idle, want);
}

}  // namespace
