// A vertical bar menu: items one a row, a highlight bar that Up and Down
// move, and an initial letter for each item that picks it at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kesmir/colours.h"
#include "kesmir/console.h"
#include "kesmir/export.h"
#include "kesmir/window.h"

namespace kesmir {

struct MenuItem {
  Text text = {};
  // The letter that picks the item at once, in either case; 0 for none.
  // Its first place in the text shows in the style's initial colours.
  std::uint8_t initial = 0;
};

struct BarMenuStyle {
  Colours normal{TextColour(kBlack), TextBackground(kLightGrey)};
  Colours highlight{TextColour(kWhite), TextBackground(kBlack)};
  // The initials' colours on an item off the bar; none: the item's own.
  std::optional<Colours> initial = std::nullopt;
  // Up on the first item goes to the last, Down on the last to the first;
  // otherwise they stay.
  bool wrap = true;
};

class KESMIR_EXPORT BarMenu {
 public:
  BarMenu(std::vector<MenuItem> items, BarMenuStyle style = {});

  // The box the items take at (column, row): one row each, as wide as the
  // widest text with a blank either side. A frame goes round it.
  Box Area(int column, int row) const;

  // Draws the items at (column, row), the bar on the highlighted one, and
  // reads keys with the cursor hidden: Up and Down move the bar, Home and
  // End to the first and the last item; Enter gives the highlighted item,
  // an initial gives its item at once, Esc (and Ctrl-Break taken as a key)
  // nothing. Every other key does nothing. The bar stays on the item
  // given, for the next Run.
  std::optional<int> Run(Console& console, int column, int row);

  int highlighted() const { return highlighted_; }
  // Puts the bar on an item (kept inside the list).
  void set_highlighted(int item);

 private:
  void Draw(Console& console, const Box& area) const;
  // What a key does: the item it gives, or whether the menu goes on.
  struct Step {
    bool done = false;
    std::optional<int> chosen;
  };
  Step Act(Key key);
  void Move(int by);

  std::vector<MenuItem> items_;
  BarMenuStyle style_;
  int width_ = 0;
  int highlighted_ = 0;
};

}  // namespace kesmir
