#include "menu_program.h"

namespace kesmir {

std::uint8_t UpperCase(std::uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<std::uint8_t>(code - 32) : code;
}

void MenuProgram::Start() {
  console_.ClearScreen();
  MainCycle();
}

void MenuProgram::MainCycle() {
  for (;;) RunPass();
}

void MenuProgram::RunPass() {
  DrawWorkScreen();
  DrawMenuScreen();
  if (RunMenu() == MenuOutcome::kStartOver) return;
  // Enter and Esc both end the key loop; either way the highlighted item
  // runs (Esc on Quit ends the program, as Enter does).
  if (CurrentItem >= 1 && CurrentItem <= 7) {
    RunCommand(static_cast<std::uint8_t>('A' + CurrentItem - 1));
  } else if (CurrentItem == 8) {
    QuitProgram();
  }
}

void MenuProgram::DrawWorkScreen() {
  toolkit_.SetColors(1, 15);
  toolkit_.FillBackdrop();
  toolkit_.SetColors(7, 1);
  toolkit_.DoubleFrame(1, 1, 80, 25, 0, 1);
  console_.MoveCursor(2, 2);
  console_.WriteText(BlankRun(78));
  toolkit_.SaveScreen();
}

void MenuProgram::DrawMenuScreen() {
  TextBuffer = "KESMIR: Kesmira, v 1.oo";
  toolkit_.SetColors(15, 1);
  console_.MoveCursor(2, 2);
  console_.WriteText(CenterText(TextBuffer, 78));
  TextBuffer = "Use initials or <\x18><\x19> to select and <Enter> to execute or <Quit> to exit";
  toolkit_.SetColors(7, 1);
  console_.MoveCursor(2, 23);
  console_.WriteText(CenterText(TextBuffer, 78));
  toolkit_.RuleFrame(5, 7, 24, 10, 1);
}

void MenuProgram::DrawMenuList() {
  MenuLines = {
      "<KESMIR>",       "  Aaaaaaa     ", "  Bbbbbbb     ", "  Ccccccc     ", "  Ddddddd     ",
      "  Eeeeeee     ", "  Fffffff     ", "  Ggggggg     ", "  Quit        ",
  };
  console_.MoveCursor(7, 7);
  toolkit_.SetColors(7, 1);
  console_.WriteText(MenuLines[0]);
  MenuLeft = 5;
  MenuTop = 7;
  for (int i = 1; i <= ItemCount; ++i) {
    console_.MoveCursor(MenuLeft + 1, MenuTop + i);
    console_.WriteText(MenuLines[i]);
  }
  console_.MoveCursor(6, 16);
  toolkit_.SetColors(7, 1);
  console_.WriteText(Text{"<F1> for help"});
}

void MenuProgram::CoverInitials() {
  for (int i = 1; i <= ItemCount; ++i) {
    console_.MoveCursor(MenuLeft + 3, MenuTop + i);
    toolkit_.SetColors(0, 0);
    console_.WriteText(BlankRun(1));
  }
}

MenuOutcome MenuProgram::RunMenu() {
  DrawMenuList();
  CurrentItem = 1;
  LastKey = 0;
  CoverInitials();
  while (LastKey != 27 && LastKey != 13) {
    TextBuffer = MenuLines[CurrentItem];
    console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
    toolkit_.SetColors(0, 1);
    console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
    console_.WriteText(TextBuffer);
    toolkit_.SetCursorLines(0, 0);

    // After a key without a character its scan code counts; unless that is
    // Up, Down or F1, every key that follows is dropped until one is.
    LastKey = console_.ReadKey();
    if (LastKey == 0) {
      do {
        LastKey = console_.ReadKey();
        if (LastKey == 0) LastKey = console_.ReadKey();
      } while (LastKey != 72 && LastKey != 80 && LastKey != 59);
    }

    console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
    toolkit_.SetColors(7, 1);
    console_.WriteText(TextBuffer);

    if (LastKey == 27) ChosenItem = 0;
    if (LastKey == 13) ChosenItem = CurrentItem;
    if (LastKey == 72) --CurrentItem;
    if (LastKey == 80) ++CurrentItem;
    if (LastKey == 71) CurrentItem = 1;
    if (LastKey == 79) CurrentItem = ItemCount;
    if (CurrentItem < 1) CurrentItem = ItemCount;
    if (CurrentItem > ItemCount) CurrentItem = 1;

    if (LastKey == 59) {
      ShowHelp();
      return MenuOutcome::kStartOver;
    }
    CoverInitials();
    LastKey = UpperCase(LastKey);
    if (LastKey >= 'A' && LastKey <= 'G') {
      RunCommand(LastKey);
      return MenuOutcome::kStartOver;
    }
    if (LastKey == 'Q') QuitProgram();
  }
  return MenuOutcome::kRunHighlighted;
}

void MenuProgram::QuitProgram() { console_.EndProgram(0); }

}  // namespace kesmir
