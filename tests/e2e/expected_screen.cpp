// Prints the screen the console model holds after a key script, for the
// end-to-end tests to compare with what a real terminal shows.
//
//   kesmir_expected [key]...
//
// Keys: up, down, home, end, f1, enter, esc, break, down*N (N times), or
// any other word typed as its characters. Output: 25 lines of 80 cells, each
// cell four hex digits (code, attribute); then "cursor COLUMN ROW VISIBLE"
// and "status STATUS".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "menu_program.h"
#include "scripted_backend.h"
#include "toolkit.h"

namespace {

void AddKey(kesmir::ScriptedBackend& backend, const std::string& word) {
  using namespace kesmir;
  const std::size_t star = word.find('*');
  if (star != std::string::npos) {
    const int times = std::atoi(word.c_str() + star + 1);
    for (int i = 0; i < times; ++i) AddKey(backend, word.substr(0, star));
    return;
  }
  if (word == "up") {
    backend.Extended(scan::kUp);
  } else if (word == "down") {
    backend.Extended(scan::kDown);
  } else if (word == "home") {
    backend.Extended(scan::kHome);
  } else if (word == "end") {
    backend.Extended(scan::kEnd);
  } else if (word == "f1") {
    backend.Extended(scan::kF1);
  } else if (word == "enter") {
    backend.Char(keycode::kEnter);
  } else if (word == "esc") {
    backend.Char(keycode::kEsc);
  } else if (word == "break") {
    backend.Break(1);  // pressed while the program waits, not before it starts
  } else {
    backend.Type(word);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kesmir::ScriptedBackend backend;
  backend.RecordFrames(false);
  for (int i = 1; i < argc; ++i) AddKey(backend, argv[i]);
  kesmir::Console console(backend);
  kesmir::Toolkit toolkit(console);
  kesmir::MenuProgram program(console, toolkit);
  int status = -1;
  try {
    program.Start();
  } catch (const kesmir::ProgramEnded& ended) {
    status = ended.status;
  }
  const kesmir::Screen& screen = backend.last_screen();
  for (int row = 1; row <= kesmir::kRows; ++row) {
    for (int column = 1; column <= kesmir::kColumns; ++column) {
      const kesmir::Cell cell = screen.at(column, row);
      std::printf("%02x%02x", cell.code, cell.attr);
    }
    std::printf("\n");
  }
  const kesmir::CursorState& cursor = backend.last_cursor();
  std::printf("cursor %d %d %d\nstatus %d\n", cursor.column, cursor.row, cursor.visible ? 1 : 0,
              status);
  return 0;
}
