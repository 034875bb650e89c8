// The key and colour viewer's screen.
#include "key_viewer.h"

#include <kesmir/cp437.h>
#include <kesmir/pc_keyboard.h>
#include <kesmir/toolkit.h>
#include <kesmir/window.h>

#include <cstdio>
#include <string>

namespace key_viewer {

using namespace kesmir;

namespace {

// Draws a colour chart once, then logs each key in a window below it while counting idle seconds.
// The loop waits at most a second at a time: a timeout raises the count, while a key clears it,
// takes the next row of the window and is compared with the key before it to see whether to end.
constexpr Colours kScreen{TextColour(kLightGrey), TextBackground(kBlack)};
constexpr WindowStyle kPanel{.frame = FrameStyle::kSingle,
                             .colours = {TextColour(kWhite), TextBackground(kBlue)}};
constexpr int kChartLeft = 8, kChartTop = 4;
constexpr int kKeysTop = 16;

// Each text colour on each background: a row a background, "Ab" a colour.
void DrawChart(Console& console) {
  const Box inside = DrawWindow(console, {kChartLeft - 6, kChartTop - 2, kChartLeft + 33, 13},
                                kPanel, "16 colours on 8 backgrounds");
  for (std::uint8_t background = 0; background < 8; ++background) {
    const int row = kChartTop + background;
    console.WriteAt(inside.left, row, "bg " + std::to_string(background), kPanel.colours);
    for (std::uint8_t text = 0; text < 16; ++text) {
      // Two cells a colour: colour 15 stands at columns 38 and 39, inside the frame's right edge
      // at column 41.
      console.WriteAt(kChartLeft + 2 * text, row, "Ab",
                      Colours{TextColour(text), TextBackground(background)});
    }
  }
}

// One key as its codes and its name: "  0  72  Up", "224   0  α".
Text Describe(Key key) {
  char codes[16];
  std::snprintf(codes, sizeof codes, "%3u %3u  ", unsigned{key.code}, unsigned{key.scan});
  return codes + TextFromUtf8(KeyName(key));
}

}  // namespace

void Run(Console& console) {
  console.SetTextAttr(kScreen);
  console.ClearScreen();
  console.ShowCursor(false);
  DrawChart(console);
  const Box keys = DrawWindow(console, {2, kKeysTop, 41, 23}, kPanel, "Keys: code, scan, name");
  console.WriteAt(2, 25, "Esc twice ends; Ctrl-C is a key here", kScreen);
  int row = keys.top;
  int idle_seconds = 0;
  bool esc_before = false;
  for (;;) {
    // Padding to 12 wipes the tail of a longer text, as when "Idle: 10 s" gives way to "Idle: 0
    // s".
    console.WriteAt(44, 25, PadRight("Idle: " + std::to_string(idle_seconds) + " s", 12), kScreen);
    const std::optional<Key> key = console.ReadKeyWithin(1000);
    if (!key) {
      ++idle_seconds;
      continue;
    }
    idle_seconds = 0;
    // Six rows fit (17 to 22), so the seventh key wipes the window and starts at the top again.
    if (row > keys.bottom) {
      FillBox(console, keys, ' ', kPanel.colours);
      row = keys.top;
    }
    console.WriteAt(keys.left + 1, row++, Describe(*key), kPanel.colours);
    const bool esc = *key == pc::kEsc.plain;
    if (esc && esc_before) return;
    // A timeout skips this line, so a pause between two Escs does not part them; another key does.
    esc_before = esc;
  }
}

}  // namespace key_viewer
