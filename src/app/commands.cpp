// The seven placeholder commands A to G. Each shows the work screen with a
// "Procedure call: " heading and a bar carrying its label, waits for a line,
// shows the about screen, waits for a line again and returns to the main
// cycle. Both lines are read at the parked cursor, the bottom-right cell,
// so their echo scrolls the screen as the console does at (80, 25).
#include <array>
#include <string_view>

#include "kesmir/colours.h"
#include "kesmir/glyphs.h"
#include "menu_program.h"

namespace kesmir {

namespace {

// The labels of commands A to G, written over the asterisk bar from column
// 9 of row 9. A's carries a trailing blank and covers one column more.
constexpr std::array<std::string_view, 7> kLabels = {
    " Aaaaaaa ", " Bbbbbbb", " Ccccccc", " Ddddddd", " Eeeeeee", " Fffffff", " Ggggggg",
};

}  // namespace

void MenuProgram::DrawCallScreen() {
  console_.MoveCursor(2, 2);
  TextBuffer = "Procedure call: ";
  console_.WriteText(CenterText(TextBuffer, 78));  // in the work screen's colours
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.BlockFill(2, 3, 39, 18, glyph::kLightHorizontal);  // rows 4-21, between the dividers
  toolkit_.SetColors(kBlue, kBlack);
  console_.MoveCursor(6, 9);
  TextBuffer = "**********************************";
  console_.WriteText(TextBuffer);
  console_.MoveCursor(2, 23);
  toolkit_.SetColors(kLightGrey, kBlue);
  TextBuffer = "Use <Enter> to return to menu";
  console_.WriteText(CenterText(TextBuffer, 78));
}

void MenuProgram::RunCommand(std::uint8_t letter) {
  if (letter < 'A' || letter > 'G') return;  // no command of that letter
  DrawWorkScreen();
  DrawCallScreen();
  console_.MoveCursor(9, 9);
  console_.WriteText(Text{kLabels[letter - 'A']});
  toolkit_.ParkCursor();
  console_.ReadLine();  // echoes in blue on light grey
  ShowAbout();
  console_.ReadLine();  // echoes in blue on black
}

}  // namespace kesmir
