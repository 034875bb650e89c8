// The vertical bar menu.
#include "kesmir/bar_menu.h"

#include <algorithm>
#include <utility>

#include "kesmir/pc_keyboard.h"

namespace kesmir {

namespace {

constexpr std::uint8_t Upper(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

// The keys that move the bar: by one, or to an end.
struct BarKey {
  Key key;
  int by;  // kToFirst and kToLast go to an end
};
// Move compares a step with these two marks before doing any arithmetic, so they are not
// distances.
constexpr int kToFirst = -1000, kToLast = 1000;
constexpr BarKey kBarKeys[] = {
    {pc::kUp.plain, -1},
    {pc::kDown.plain, 1},
    {pc::kHome.plain, kToFirst},
    {pc::kEnd.plain, kToLast},
};

}  // namespace

BarMenu::BarMenu(std::vector<MenuItem> items, BarMenuStyle style)
    : items_(std::move(items)), style_(style) {
  for (const MenuItem& item : items_) width_ = std::max(width_, static_cast<int>(item.text.size()));
  // One blank goes either side of the longest text: 8 letters make a bar 10 columns wide.
  width_ += 2;
}

Box BarMenu::Area(int column, int row) const {
  return Box{column, row, column + width_ - 1, row + static_cast<int>(items_.size()) - 1};
}

void BarMenu::set_highlighted(int item) {
  // An empty list still gives 0 here, because std::clamp needs an upper bound no lower than its
  // lower one.
  const int last = std::max(static_cast<int>(items_.size()) - 1, 0);
  highlighted_ = std::clamp(item, 0, last);
}

void BarMenu::Draw(Console& console, const Box& area) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const MenuItem& item = items_[static_cast<std::size_t>(i)];
    const bool on_bar = i == highlighted_;
    const Colours colours = on_bar ? style_.highlight : style_.normal;
    Text line = " " + item.text;
    line.resize(static_cast<std::size_t>(width_), ' ');
    console.WriteAt(area.left, area.top + i, line, colours);
    // The bar keeps one colour over its whole width, so its initial is not picked out.
    if (on_bar || !style_.initial || item.initial == 0) continue;
    const auto at = std::find_if(item.text.begin(), item.text.end(), [&](char c) {
      return Upper(static_cast<std::uint8_t>(c)) == Upper(item.initial);
    });
    if (at == item.text.end()) continue;
    // The 1 steps over the blank put in front of the text.
    const int column = area.left + 1 + static_cast<int>(at - item.text.begin());
    console.WriteAt(column, area.top + i, Text(1, *at), *style_.initial);
  }
}

void BarMenu::Move(int by) {
  const int count = static_cast<int>(items_.size());
  int next = highlighted_ + by;
  if (by == kToFirst || by == kToLast) {
    next = by == kToFirst ? 0 : count - 1;
  } else if (style_.wrap) {
    // The remainder of a negative number is negative, so count is added before the second one:
    // with 5 items, up from item 0 gives -1, then 4.
    next = (next % count + count) % count;
  }
  // Without wrap, the clamp in here is what stops the bar at either end.
  set_highlighted(next);
}

BarMenu::Step BarMenu::Act(Key key) {
  if (key == pc::kEnter.plain) return {true, highlighted_};
  if (key == pc::kEsc.plain || key == pc::kCtrlBreak) return {true, std::nullopt};
  for (const BarKey& bar : kBarKeys) {
    if (key == bar.key) {
      Move(bar.by);
      return {};
    }
  }
  // Where two items share an initial, the first one is chosen. An initial of 0 matches no key.
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const std::uint8_t initial = items_[static_cast<std::size_t>(i)].initial;
    if (initial != 0 && key.code != 0 && Upper(key.code) == Upper(initial)) {
      highlighted_ = i;
      return {true, i};
    }
  }
  return {};
}

std::optional<int> BarMenu::Run(Console& console, int column, int row) {
  const Box area = Area(column, row);
  const bool cursor_shown = console.cursor().visible;
  console.ShowCursor(false);
  Step step;
  // An empty menu ends before any key is read.
  if (items_.empty()) step.done = true;
  while (!step.done) {
    Draw(console, area);
    step = Act(console.ReadWholeKey());
  }
  // An initial moves the bar and ends the loop in one step, so the choice shows only after this
  // last drawing.
  Draw(console, area);
  console.ShowCursor(cursor_shown);
  return step.chosen;
}

}  // namespace kesmir
