// The address book's screens.
#include "address_book.h"

#include <kesmir/bar_menu.h>
#include <kesmir/cp437.h>
#include <kesmir/glyphs.h>
#include <kesmir/toolkit.h>
#include <kesmir/window.h>

#include <string>

namespace address_book {

using namespace kesmir;

namespace {

// Shows a menu and opens a small window for each choice, all on one console and one list of names.
// The backdrop and the menu's frame are painted once, ahead of the loop, so each window saves the
// screen before it draws and restores it when done. Adding appends to the loop's own list, listing
// only reads it, and the list is handed back when the menu ends.
constexpr Colours kBackdrop{TextColour(kLightGrey), TextBackground(kBlue)};
constexpr WindowStyle kPanel{.colours = {TextColour(kBlack), TextBackground(kCyan)},
                             .border = Colours{TextColour(kWhite), TextBackground(kCyan)},
                             .shadow = true};
constexpr Colours kField{TextColour(kYellow), TextBackground(kBlack)};
constexpr int kFieldWidth = 30;
constexpr int kListRows = 10;

// A name read in a window over the menu, which comes back as it was.
void AddName(Console& console, std::vector<Text>& names) {
  const SavedScreen under(console);
  const Box inside = DrawWindow(console, {18, 11, 63, 14}, kPanel, "New name");
  console.WriteAt(inside.left + 1, inside.top, "Name:", kPanel.colours);
  console.WriteAt(inside.left + 7, inside.top, Text(kFieldWidth, ' '), kField);
  console.WriteAt(inside.left + 1, inside.bottom, "Enter keeps it, Esc drops it", kPanel.colours);
  // Typing starts at the field's first cell and in its colours, so the cursor and the attribute
  // have to be set before the read.
  console.MoveCursor(inside.left + 7, inside.top);
  console.SetTextAttr(kField);
  // No value means Esc; an empty value means Enter on an empty field. Neither is added.
  if (const std::optional<Text> name = console.ReadText(kFieldWidth); name && !name->empty()) {
    names.push_back(*name);
  }
  under.Restore(console);
}

// The names in a window, the latest at the bottom, until a key is pressed.
void ListNames(Console& console, const std::vector<Text>& names) {
  const SavedScreen under(console);
  const Box inside = DrawWindow(console, {18, 6, 63, 7 + kListRows}, kPanel,
                                std::to_string(names.size()) + " names");
  // The window has kListRows inner rows, 7 to 16. With 12 names, shown is 10 and the indexes below
  // run from 2 to 11.
  const std::size_t shown = std::min(names.size(), std::size_t{kListRows});
  for (std::size_t i = 0; i < shown; ++i) {
    const Text& name = names[names.size() - shown + i];
    console.WriteAt(inside.left + 1, inside.top + static_cast<int>(i),
                    GlyphText(glyph::kRightPointer) + " " + name, kPanel.colours);
  }
  console.ReadKey();
  under.Restore(console);
}

}  // namespace

std::vector<Text> SampleNames() {
  return {TextFromUtf8("Zoë Ångström"), TextFromUtf8("Jürgen Müller")};
}

std::vector<Text> Run(Console& console, std::vector<Text> names) {
  console.SetTextAttr(kBackdrop);
  console.ClearScreen();
  console.WriteAt(1, 1, CenterText(TextFromUtf8("Address book · a kesmir example"), 80),
                  Colours{TextColour(kBlack), TextBackground(kLightGrey)});
  BarMenu menu({{"Add a name", 'A'}, {"List the names", 'L'}, {"Quit", 'Q'}},
               {.initial = Colours{TextColour(kRed), TextBackground(kLightGrey)}});
  DrawWindow(console, Grown(menu.Area(5, 4)), kPanel, "Menu");
  for (;;) {
    // Quit (2) and Esc (no value) both fall through to the last branch.
    const std::optional<int> chosen = menu.Run(console, 5, 4);
    if (chosen == 0) {
      AddName(console, names);
    } else if (chosen == 1) {
      ListNames(console, names);
    } else {
      return names;
    }
  }
}

}  // namespace address_book
