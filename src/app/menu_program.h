// The menu program: program start, the main cycle, the vertical bar menu,
// the command screens, the about screen and the help screen with its finale.
// Its module state is kept here as plain members, one program a value, so
// every test starts from a fresh program.
#pragma once

#include <array>
#include <cstdint>

#include "kesmir/console.h"
#include "kesmir/toolkit.h"

namespace kesmir {

// How RunMenu ended: its key loop ended on Enter or Esc, and the main cycle
// runs the highlighted item; or a command or the help screen ran inside it,
// and the main cycle starts over.
enum class MenuOutcome { kRunHighlighted, kStartOver };

// The upper-case form of a key code: a to z become A to Z.
std::uint8_t UpperCase(std::uint8_t code);

class MenuProgram {
 public:
  MenuProgram(Console& console, Toolkit& toolkit) : console_(console), toolkit_(toolkit) {}

  MenuProgram(const MenuProgram&) = delete;
  MenuProgram& operator=(const MenuProgram&) = delete;

  // Program start: ClearScreen, then the main cycle, which never returns.
  [[noreturn]] void Start();
  [[noreturn]] void MainCycle();

  // One pass of the main cycle: work screen, menu screen, menu, and the
  // highlighted item when the key loop ended. Returns when the pass is over.
  void RunPass();

  void DrawWorkScreen();
  void DrawMenuScreen();
  void DrawMenuList();
  MenuOutcome RunMenu();
  [[noreturn]] void QuitProgram();

  // The command of one letter, A to G: its placeholder screen, a line, the
  // about screen, a line.
  void RunCommand(std::uint8_t letter);
  void DrawCallScreen();

  void ShowAbout();

  void ShowHelp();
  void PlayHelpFinale();

  // The module state of the menu program.
  std::array<Text, 9> MenuLines{};
  std::int16_t MenuLeft = 0;
  std::int16_t MenuTop = 0;
  const std::int16_t ItemCount = 8;
  std::int16_t CurrentItem = 0;
  std::int16_t ChosenItem = 0;
  std::uint8_t LastKey = 0;
  Text TextBuffer;

 private:
  void CoverInitials();
  // The steps of one turn of RunMenu's key loop.
  void HighlightCurrentItem();
  void UnhighlightCurrentItem();
  // Sets LastKey to the code that counts, dropping keys after a key without
  // a character until Up, Down or F1.
  void ReadMenuKey();
  // The tests on the code as read, which set ChosenItem and move CurrentItem,
  // wrapped into 1 to ItemCount.
  void ActOnMenuKey();

  Console& console_;
  Toolkit& toolkit_;
};

}  // namespace kesmir
