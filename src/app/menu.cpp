#include <array>

#include "kesmir/colours.h"
#include "kesmir/glyphs.h"
#include "kesmir/keys.h"
#include "menu_program.h"

namespace kesmir {

namespace {

// What a code read in the menu does to the item state, before anything
// runs. Capital H, P, G and O give the codes that Up, Down, Home and End
// give after their 0, and act the same.
struct MenuKey {
  std::uint8_t code;
  void (*act)(MenuProgram& menu);
};

constexpr std::array<MenuKey, 6> kMenuKeys = {{
    {keycode::kEsc, [](MenuProgram& m) { m.ChosenItem = 0; }},
    {keycode::kEnter, [](MenuProgram& m) { m.ChosenItem = m.CurrentItem; }},
    {scan::kUp, [](MenuProgram& m) { --m.CurrentItem; }},
    {scan::kDown, [](MenuProgram& m) { ++m.CurrentItem; }},
    {scan::kHome, [](MenuProgram& m) { m.CurrentItem = 1; }},
    {scan::kEnd, [](MenuProgram& m) { m.CurrentItem = m.ItemCount; }},
}};

// The codes that end the wait after a key without a character: the scan
// codes of Up, Down and F1, or capital H, P and the semicolon, which share
// them.
constexpr bool EndsScanWait(std::uint8_t code) {
  return code == scan::kUp || code == scan::kDown || code == scan::kF1;
}

constexpr bool EndsKeyLoop(std::uint8_t code) {
  return code == keycode::kEsc || code == keycode::kEnter;
}

}  // namespace

std::uint8_t UpperCase(std::uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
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
  if (CurrentItem >= 1 && CurrentItem < ItemCount) {
    RunCommand(static_cast<std::uint8_t>('A' + CurrentItem - 1));
  } else if (CurrentItem == ItemCount) {
    QuitProgram();
  }
}

void MenuProgram::DrawWorkScreen() {
  toolkit_.SetColors(kBlue, kWhite);
  toolkit_.FillBackdrop();
  toolkit_.SetColors(kLightGrey, kBlue);
  toolkit_.DoubleFrame(1, 1, 80, 25, 0, 1);
  console_.MoveCursor(2, 2);
  console_.WriteText(BlankRun(78));
  toolkit_.SaveScreen();
}

void MenuProgram::DrawMenuScreen() {
  TextBuffer = "KESMIR: Kesmira, v 1.oo";
  toolkit_.SetColors(kWhite, kBlue);  // a white background acts as light grey
  console_.MoveCursor(2, 2);
  console_.WriteText(CenterText(TextBuffer, 78));
  TextBuffer = "Use initials or <" + GlyphText(glyph::kUpArrow) + "><" +
               GlyphText(glyph::kDownArrow) +
               "> to select and <Enter> to execute or <Quit> to exit";
  toolkit_.SetColors(kLightGrey, kBlue);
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
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.WriteText(MenuLines[0]);
  MenuLeft = 5;
  MenuTop = 7;
  for (int i = 1; i <= ItemCount; ++i) {
    console_.MoveCursor(MenuLeft + 1, MenuTop + i);
    console_.WriteText(MenuLines[i]);
  }
  console_.MoveCursor(6, 16);
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.WriteText(Text{"<F1> for help"});
}

void MenuProgram::CoverInitials() {
  for (int i = 1; i <= ItemCount; ++i) {
    console_.MoveCursor(MenuLeft + 3, MenuTop + i);
    toolkit_.SetColors(kBlack, kBlack);
    console_.WriteText(BlankRun(1));
  }
}

void MenuProgram::HighlightCurrentItem() {
  // The item's first cell is sought once more after the colours are set, as
  // the menu always did.
  console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
  toolkit_.SetColors(kBlack, kBlue);
  console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
  console_.WriteText(TextBuffer);
}

void MenuProgram::UnhighlightCurrentItem() {
  console_.MoveCursor(MenuLeft + 1, MenuTop + CurrentItem);
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.WriteText(TextBuffer);
}

void MenuProgram::ReadMenuKey() {
  // After a key without a character its scan code counts; unless that is
  // Up, Down or F1, every key that follows is dropped until one is.
  LastKey = console_.ReadKey();
  if (LastKey != keycode::kExtended) return;
  do {
    LastKey = console_.ReadKey();
    if (LastKey == keycode::kExtended) LastKey = console_.ReadKey();
  } while (!EndsScanWait(LastKey));
}

void MenuProgram::ActOnMenuKey() {
  for (const MenuKey& key : kMenuKeys) {
    if (LastKey == key.code) key.act(*this);
  }
  if (CurrentItem < 1) CurrentItem = ItemCount;
  if (CurrentItem > ItemCount) CurrentItem = 1;
}

MenuOutcome MenuProgram::RunMenu() {
  DrawMenuList();
  CurrentItem = 1;
  LastKey = 0;
  CoverInitials();
  while (!EndsKeyLoop(LastKey)) {
    TextBuffer = MenuLines[CurrentItem];
    HighlightCurrentItem();
    toolkit_.SetCursorLines(0, 0);
    ReadMenuKey();
    UnhighlightCurrentItem();
    ActOnMenuKey();

    if (LastKey == scan::kF1) {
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
