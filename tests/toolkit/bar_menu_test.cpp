// The bar menu: the items and the bar as drawn, the keys that move the bar
// and those that end the menu, and the cursor hidden meanwhile.
#include "kesmir/bar_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "kesmir/pc_keyboard.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::BlankScreen;
using testing::Paint;
using testing::SameCells;

// Each test queues its keys in a ScriptedBackend, then runs a BarMenu on a Console over it, and
// judges the outcome by what Run returns, where the bar rests and which cells were drawn. A script
// needs one ending key for each Run. The three colour pairs here differ from one another, so a
// cell's attribute alone tells whether it was drawn as normal text, bar or initial.
constexpr BarMenuStyle kStyle{
    .normal = Colours{TextColour(kBlack), TextBackground(kLightGrey)},
    .highlight = Colours{TextColour(kWhite), TextBackground(kBlue)},
    .initial = Colours{TextColour(kRed), TextBackground(kLightGrey)},
};

BarMenu ThreeItems(BarMenuStyle style = kStyle) {
  return BarMenu({{"Add", 'A'}, {"List all", 'L'}, {"Quit", 'Q'}}, style);
}

void Script(ScriptedBackend& backend, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // A code of 0 marks a key known only by its scan code, which the backend queues by another
    // call.
    if (key.code != 0) {
      backend.Char(key.code);
    } else {
      backend.Extended(key.scan);
    }
  }
}

TEST(BarMenuTest, DrawsItemsAsWideAsTheWidestWithTheBarAndInitials) {
  ScriptedBackend backend;
  backend.Char(keycode::kEsc);
  Console console(backend);
  BarMenu menu = ThreeItems();
  menu.set_highlighted(1);
  // "List all" is 8 wide and gets a blank on each side, so 10 columns from 5 end at 14; three
  // items from row 3 end at row 5.
  EXPECT_EQ(menu.Area(5, 3), (Box{5, 3, 14, 5}));
  menu.Run(console, 5, 3);
  Screen want = BlankScreen();
  const std::uint8_t normal = kStyle.normal.Attr(), bar = kStyle.highlight.Attr();
  // The text starts one column in, after the blank, so the initials are painted over it at column
  // 6. Row 4 gets none, as the bar covers it.
  Paint(want, 5, 3, " Add      ", normal);
  Paint(want, 6, 3, "A", kStyle.initial->Attr());
  Paint(want, 5, 4, " List all ", bar);
  Paint(want, 5, 5, " Quit     ", normal);
  Paint(want, 6, 5, "Q", kStyle.initial->Attr());
  ASSERT_FALSE(backend.frames().empty());
  // The first frame is the one to compare: it shows the menu with the cursor still hidden, while
  // the console's own cursor is checked after Run.
  EXPECT_TRUE(SameCells(backend.frames().front().screen, want));
  EXPECT_FALSE(backend.frames().front().cursor.visible);
  EXPECT_TRUE(console.cursor().visible) << "shown again, as it was";
}

struct RunCase {
  const char* name;
  std::vector<Key> keys;
  bool wrap;
  std::optional<int> chosen;
  // Kept apart from chosen because Esc returns nothing yet leaves the bar where the keys took it:
  // Down, Esc gives no choice and 1 here.
  int highlighted;  // afterwards
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class BarMenuRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(BarMenuRunTest, EndsAsTheKeysSay) {
  const RunCase& c = GetParam();
  ScriptedBackend backend;
  Script(backend, c.keys);
  Console console(backend);
  BarMenuStyle style = kStyle;
  style.wrap = c.wrap;
  BarMenu menu = ThreeItems(style);
  EXPECT_EQ(menu.Run(console, 1, 1), c.chosen);
  EXPECT_EQ(menu.highlighted(), c.highlighted);
  // Also catches a menu that ends too early, which would leave later keys in the queue.
  EXPECT_EQ(backend.keys_left(), 0u) << "no key read past the one that ended it";
}

const Key kUp = pc::kUp.plain, kDown = pc::kDown.plain, kEnter = pc::kEnter.plain;

// From item 0, three Downs go 1, 2, 0 with wrap and 1, 2, 2 without. An initial chooses at once,
// with no Enter, and takes the bar along.
INSTANTIATE_TEST_SUITE_P(
    Keys, BarMenuRunTest,
    ::testing::Values(
        RunCase{"enter_on_the_first", {kEnter}, true, 0, 0},
        RunCase{"down_down_enter", {kDown, kDown, kEnter}, true, 2, 2},
        RunCase{"up_wraps_to_the_last", {kUp, kEnter}, true, 2, 2},
        RunCase{"down_wraps_to_the_first", {kDown, kDown, kDown, kEnter}, true, 0, 0},
        RunCase{"up_stays_without_wrap", {kUp, kEnter}, false, 0, 0},
        RunCase{"down_stays_on_the_last", {kDown, kDown, kDown, kEnter}, false, 2, 2},
        RunCase{"end_then_home", {pc::kEnd.plain, pc::kHome.plain, kDown, kEnter}, true, 1, 1},
        RunCase{"initial_lower_case", {Key::Char('l')}, true, 1, 1},
        RunCase{"initial_upper_case", {kDown, Key::Char('Q')}, true, 2, 2},
        RunCase{"esc_gives_nothing", {kDown, pc::kEsc.plain}, true, std::nullopt, 1},
        RunCase{"ctrl_break_key_gives_nothing", {pc::kCtrlBreak}, true, std::nullopt, 0},
        RunCase{"other_keys_do_nothing",
                {Key::Char('z'), pc::kF1.plain, pc::kLeft.plain, Key::Char(' '), kEnter},
                true,
                0,
                0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BarMenuTest, TheBarStaysOnTheItemGivenForTheNextRun) {
  ScriptedBackend backend;
  // Two runs share this script. The first stops at 1; the second goes on from there to 2, where a
  // bar set back to 0 would give 1 again.
  Script(backend, {kDown, kEnter, kDown, kEnter});
  Console console(backend);
  BarMenu menu = ThreeItems();
  EXPECT_EQ(menu.Run(console, 1, 1), 1);
  EXPECT_EQ(menu.Run(console, 1, 1), 2);
}

TEST(BarMenuTest, AnInitialShowsWhereTheTextHasItInEitherCase) {
  ScriptedBackend backend;
  // Esc ends the first run, so the cells can be looked at; z is left for the second.
  backend.Char(keycode::kEsc).Char('z');
  Console console(backend);
  BarMenu menu({{"One", 'O'}, {"Exit", 'X'}, {"Tee", 'Z'}}, kStyle);
  EXPECT_EQ(menu.Run(console, 1, 1), std::nullopt);
  const Screen& shown = console.screen();
  EXPECT_EQ(shown.at(2, 1).attr, kStyle.highlight.Attr()) << "none on the bar";
  EXPECT_EQ(shown.at(2, 2).attr, kStyle.normal.Attr());
  EXPECT_EQ(shown.at(3, 2).attr, kStyle.initial->Attr()) << "the x of Exit";
  // Covers the leading blank, the three letters and a blank after them, so an initial painted at a
  // wrong place there would show.
  for (int column = 1; column <= 5; ++column) {
    EXPECT_EQ(shown.at(column, 3).attr, kStyle.normal.Attr()) << "Tee has no z";
  }
  EXPECT_EQ(menu.Run(console, 1, 1), 2) << "z picks Tee all the same";
}

}  // namespace
}  // namespace kesmir
