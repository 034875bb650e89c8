// The address book's screens, on any console: a menu to add a name or list
// them, a window that reads a name, a window that lists them.
#pragma once

#include <kesmir/console.h>

#include <vector>

namespace address_book {

// The names the book starts with, written in UTF-8 as any text may be.
std::vector<kesmir::Text> SampleNames();

// Runs the address book until Quit (or Esc) in its menu, and gives the
// names it holds by then: those it was given, and those added.
std::vector<kesmir::Text> Run(kesmir::Console& console, std::vector<kesmir::Text> names);

}  // namespace address_book
