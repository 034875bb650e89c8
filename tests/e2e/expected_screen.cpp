// Prints the screen the console model holds after a key script, for the
// end-to-end tests to compare with what a real terminal shows.
//
//   kesmir_expected [--at=MS]... [key]...
//
// Keys: up, down, home, end, f1, enter, esc, break, break@MS (Ctrl-Break
// pressed at virtual time MS), down*N (N times), or any other word typed as
// its characters. Every key but break@MS is typed before the program starts,
// so it waits in the type-ahead for the read that takes it.
//
// Output: one screen for each --at=MS, in the order given: the picture the
// program had put up at virtual time MS (the last one presented at or
// before it); without --at, the last picture. A screen is 25 lines of 80
// cells, each cell four hex digits (code, attribute), then "cursor COLUMN
// ROW VISIBLE". Last comes "status STATUS". Exit status 2 on a bad
// argument or a time before the first picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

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
  } else if (word.starts_with("break@")) {
    backend.Break(std::atoll(word.c_str() + 6));
  } else {
    backend.Type(word);
  }
}

void PrintScreen(const kesmir::Screen& screen, const kesmir::CursorState& cursor) {
  for (int row = 1; row <= kesmir::kRows; ++row) {
    for (int column = 1; column <= kesmir::kColumns; ++column) {
      const kesmir::Cell cell = screen.at(column, row);
      std::printf("%02x%02x", cell.code, cell.attr);
    }
    std::printf("\n");
  }
  std::printf("cursor %d %d %d\n", cursor.column, cursor.row, cursor.visible ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  kesmir::ScriptedBackend backend;
  std::vector<std::int64_t> times;
  int first_key = 1;
  for (; first_key < argc; ++first_key) {
    const std::string word = argv[first_key];
    if (!word.starts_with("--at=")) break;
    char* end = nullptr;
    times.push_back(std::strtoll(word.c_str() + 5, &end, 10));
    if (end == word.c_str() + 5 || *end != '\0') {
      std::fprintf(stderr, "kesmir_expected: bad time in %s\n", word.c_str());
      return 2;
    }
  }
  // Every frame is kept only when pictures at given times are asked for.
  backend.RecordFrames(!times.empty());
  for (int i = first_key; i < argc; ++i) AddKey(backend, argv[i]);
  kesmir::Console console(backend);
  kesmir::Toolkit toolkit(console);
  kesmir::MenuProgram program(console, toolkit);
  int status = -1;
  try {
    program.Start();
  } catch (const kesmir::ProgramEnded& ended) {
    status = ended.status;
  }
  if (times.empty()) {
    PrintScreen(backend.last_screen(), backend.last_cursor());
  } else {
    const auto& frames = backend.frames();
    for (const std::int64_t at : times) {
      const kesmir::ScriptedBackend::Frame* shown = nullptr;
      for (const auto& frame : frames) {
        if (frame.time_ms > at) break;
        shown = &frame;
      }
      if (shown == nullptr) {
        std::fprintf(stderr, "kesmir_expected: no picture yet at %lld ms\n",
                     static_cast<long long>(at));
        return 2;
      }
      PrintScreen(shown->screen, shown->cursor);
    }
  }
  std::printf("status %d\n", status);
  return 0;
}
