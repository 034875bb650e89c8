#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::AppTest;
using testing::Attr;
using testing::Paint;
using testing::PaintBlock;
using testing::SameCells;

constexpr std::uint8_t kGrey = Attr(7, 1);       // blue on light grey
constexpr std::uint8_t kShade = Attr(1, 0);      // black on blue
constexpr std::uint8_t kHighlight = Attr(0, 1);  // blue on black

const char* const kItems[] = {"  Aaaaaaa     ", "  Bbbbbbb     ", "  Ccccccc     ",
                              "  Ddddddd     ", "  Eeeeeee     ", "  Fffffff     ",
                              "  Ggggggg     ", "  Quit        "};

// The main menu as it stands while a key is awaited, drawn from its
// description row by row, with `highlighted` (0 for none) in blue on black.
Screen MainMenuScreen(int highlighted) {
  Screen s = testing::ExpectedWorkScreen();
  PaintBlock(s, 2, 79, 2, 2, 32, kGrey);
  Paint(s, 29, 2, "KESMIR: Kesmira, v 1.oo", kGrey);
  PaintBlock(s, 2, 79, 23, 23, 32, kGrey);
  Paint(s, 4, 23, "Use initials or <\x18><\x19> to select and <Enter> to execute or <Quit> to exit",
        kGrey);
  // The menu frame, its header, shadow and hint.
  Paint(s, 5, 7, "\xD6\xC4<KESMIR>\xC4\xC4\xC4\xC4\xC4\xB7", kGrey);
  for (int row = 8; row <= 15; ++row) {
    const std::uint8_t side = row == 8 ? kGrey : kShade;
    s.at(5, row) = Cell{186, side};
    s.at(20, row) = Cell{186, side};
    const int item = row - 7;
    Paint(s, 6, row, kItems[item - 1], item == highlighted ? kHighlight : kGrey);
    if (item != highlighted) s.at(8, row) = Cell{0, 0};
  }
  Paint(s, 5, 16, "\xD3", kShade);
  Paint(s, 6, 16, "<F1> for help", kGrey);
  Paint(s, 19, 16, "\xC4\xBD", kShade);
  PaintBlock(s, 21, 22, 9, 17, 178, kShade);
  PaintBlock(s, 6, 20, 17, 17, 178, kShade);
  return s;
}

// Which item shows highlighted in a menu screen, 0 for none.
int HighlightedItem(const Screen& s) {
  int found = 0;
  for (int item = 1; item <= 8; ++item) {
    if (s.at(6, 7 + item).attr == kHighlight) found = found ? -1 : item;
  }
  return found;
}

TEST_F(AppTest, MainMenuMatchesItsDescriptionCellForCell) {
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  EXPECT_TRUE(SameCells(backend.last_screen(), MainMenuScreen(1)));
  EXPECT_FALSE(backend.last_cursor().visible);
  EXPECT_EQ(backend.last_cursor().column, 20);
  EXPECT_EQ(backend.last_cursor().row, 8);
}

TEST_F(AppTest, EveryHighlightPositionMatchesItsDescription) {
  for (int i = 0; i < 7; ++i) backend.Extended(80);
  RunProgram();
  // Frames are presented at each key wait: item 1, then 2 .. 8; then the end.
  ASSERT_EQ(backend.frames().size(), 9u);
  for (int item = 1; item <= 8; ++item) {
    EXPECT_TRUE(SameCells(backend.frames()[item - 1].screen, MainMenuScreen(item)))
        << "item " << item;
  }
}

struct KeyCase {
  const char* name;
  std::vector<Key> keys;
  int highlighted;  // at the wait after the last key
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

Key Ch(char c) { return Key::Char(static_cast<std::uint8_t>(c)); }
Key Ex(std::uint8_t scan) { return Key::Extended(scan); }

class MenuKeyTest : public AppTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyTest, MovesTheHighlightAsTheKeyTableSays) {
  for (const Key& key : GetParam().keys) {
    key.code ? backend.Char(key.code) : backend.Extended(key.scan);
  }
  // Nothing quits or runs: the program ends only when the keys run out.
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  EXPECT_EQ(HighlightedItem(backend.last_screen()), GetParam().highlighted);
  // One frame at every key wait, and the last picture when the program ends.
  EXPECT_EQ(backend.frames().size(), GetParam().keys.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(
    KeyTable, MenuKeyTest,
    ::testing::Values(KeyCase{"down", {Ex(80)}, 2}, KeyCase{"up_wraps_to_quit", {Ex(72)}, 8},
                      KeyCase{"down_wraps_to_first",
                              {Ex(80), Ex(80), Ex(80), Ex(80), Ex(80), Ex(80), Ex(80), Ex(80)},
                              1},
                      KeyCase{"up_up", {Ex(72), Ex(72)}, 7},
                      KeyCase{"capital_h_is_up", {Ch('H')}, 8},
                      KeyCase{"capital_p_is_down", {Ch('P')}, 2},
                      KeyCase{"capital_o_to_last", {Ex(80), Ch('O')}, 8},
                      KeyCase{"small_h_p_o_nothing", {Ex(80), Ch('h'), Ch('p'), Ch('o')}, 2},
                      KeyCase{
                          "digits_space_tab_backspace_nothing",
                          {Ex(80), Ch('5'), Ch(' '), Ch('\t'), Ch('\b'), Ch('z'), Ch('Z'), Ch('~')},
                          2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AppTest, AfterAKeyWithoutACharacterKeysAreDroppedUntilUpDownOrF1) {
  // Home, then Enter and q would run or quit, but they are dropped; Down acts.
  backend.Extended(71).Char(13).Char('q').Extended(75).Char(27).Extended(80);
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  EXPECT_EQ(HighlightedItem(backend.last_screen()), 2);
  // The dropped keys are read without any wait showing a change.
  EXPECT_TRUE(SameCells(backend.frames()[1].screen, MainMenuScreen(1)));
}

TEST_F(AppTest, AfterAKeyWithoutACharacterCapitalHActsAsUp) {
  backend.Extended(79).Char('a').Char('H');
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  EXPECT_EQ(HighlightedItem(backend.last_screen()), 8);
}

struct QuitCase {
  const char* name;
  std::vector<Key> keys;
  friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

class MenuQuitTest : public AppTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(MenuQuitTest, EndsWithStatusZeroLeavingTheMenuUnhighlighted) {
  for (const Key& key : GetParam().keys) {
    key.code ? backend.Char(key.code) : backend.Extended(key.scan);
  }
  backend.Char('x');  // never read
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(SameCells(backend.last_screen(), MainMenuScreen(0)));
  EXPECT_FALSE(backend.last_cursor().visible);
  EXPECT_EQ(backend.last_cursor().column, 9);
  EXPECT_EQ(backend.last_cursor().row, 15);
  EXPECT_EQ(backend.keys_left(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Quit, MenuQuitTest,
                         ::testing::Values(QuitCase{"capital_q", {Ch('Q')}},
                                           QuitCase{"small_q", {Ch('q')}},
                                           QuitCase{"q_from_item_3", {Ex(80), Ex(80), Ch('q')}},
                                           QuitCase{"enter_on_quit", {Ex(72), Ch('\r')}},
                                           QuitCase{"esc_on_quit", {Ex(72), Ch(27)}},
                                           QuitCase{"capital_o_then_enter", {Ch('O'), Ch('\r')}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AppTest, EscEndsTheKeyLoopAndSetsChosenItemZero) {
  backend.Extended(72).Char(27);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(program.ChosenItem, 0);
}

TEST_F(AppTest, EnterSetsChosenItemToTheHighlightedItem) {
  backend.Extended(72).Char(13);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(program.ChosenItem, 8);
}

TEST_F(AppTest, CtrlBreakInTheMenuEndsWith255AndWritesCaretC) {
  backend.Extended(80).Break(10);  // pressed while the menu waits
  EXPECT_EQ(RunProgram(), kExitBreak);
  // The highlight left the cursor behind item 2, at (20, 9).
  EXPECT_EQ(backend.last_screen().RowText(9, 20, 21), "^C");
  EXPECT_EQ(backend.last_cursor().column, 1);
  EXPECT_EQ(backend.last_cursor().row, 10);
}

TEST_F(AppTest, AFloodOfKeysIsProcessedCompletelyInOrder) {
  for (int i = 0; i < 2000; ++i) backend.Char('h');
  backend.Extended(80).Char('q');
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(backend.keys_left(), 0u);
  EXPECT_EQ(backend.frames().size(), 2003u);  // 2,002 waits and the end
}

// The commands whose screens appeared, in order, read from the recorded
// frames: a command screen has "Procedure call: " on row 2 and its label's
// letter at column 10 of row 9.
std::string CommandsShown(const std::vector<ScriptedBackend::Frame>& frames) {
  std::string shown;
  bool on_command = false;
  for (const auto& frame : frames) {
    const bool now = frame.screen.RowText(2, 33, 48) == "Procedure call: ";
    if (now && !on_command) shown.push_back(static_cast<char>(frame.screen.at(10, 9).code));
    on_command = now;
  }
  return shown;
}

struct DispatchCase {
  const char* name;
  std::vector<Key> keys;  // in the menu
  const char* commands;   // the commands they run
  friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }
};

class MenuDispatchTest : public AppTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(MenuDispatchTest, RunsTheCommandAndComesBackWithItemOneHighlighted) {
  for (const Key& key : GetParam().keys) {
    key.code ? backend.Char(key.code) : backend.Extended(key.scan);
  }
  backend.Char(13).Char(13);  // the command's screen, then the about screen
  EXPECT_EQ(RunProgram(), kExitInputClosed);
  EXPECT_EQ(CommandsShown(backend.frames()), GetParam().commands);
  EXPECT_TRUE(SameCells(backend.last_screen(), MainMenuScreen(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, MenuDispatchTest,
    ::testing::Values(
        DispatchCase{"small_a", {Ch('a')}, "A"}, DispatchCase{"capital_a", {Ch('A')}, "A"},
        DispatchCase{"small_f", {Ch('f')}, "F"}, DispatchCase{"capital_f", {Ch('F')}, "F"},
        DispatchCase{"small_g", {Ch('g')}, "G"}, DispatchCase{"capital_g", {Ch('G')}, "G"},
        DispatchCase{"initial_wherever_the_highlight", {Ex(80), Ex(80), Ch('e')}, "E"},
        DispatchCase{"enter_on_item_3", {Ex(80), Ex(80), Ch(13)}, "C"},
        DispatchCase{"esc_on_item_1_runs_a", {Ch(27)}, "A"},
        DispatchCase{"enter_on_item_7", {Ex(72), Ex(72), Ch(13)}, "G"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// RunMenu alone, over the work and menu screens: how it ends and what it
// leaves in the menu's state. Every key of the menu acts through the same
// codes, so the cases take each code the loop tests by one of its keys.
struct OutcomeCase {
  const char* name;
  std::vector<Key> keys;  // in the menu, then whatever the screen it opens reads
  MenuOutcome outcome;
  int current;  // CurrentItem at the end
  int chosen;   // ChosenItem at the end; it is 99 at the start
  std::uint8_t last_key;
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class MenuOutcomeTest : public AppTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(MenuOutcomeTest, EndsAsItsKeySaysWithTheItemStateItSays) {
  const OutcomeCase& c = GetParam();
  for (const Key& key : c.keys) key.code ? backend.Char(key.code) : backend.Extended(key.scan);
  program.DrawWorkScreen();
  program.DrawMenuScreen();
  program.ChosenItem = 99;
  std::optional<MenuOutcome> outcome;
  ASSERT_EQ(RunToEnd([&] { outcome = program.RunMenu(); }), std::nullopt);
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(program.CurrentItem, c.current);
  EXPECT_EQ(program.ChosenItem, c.chosen);
  EXPECT_EQ(program.LastKey, c.last_key);
  EXPECT_EQ(backend.keys_left(), 0u);
}

constexpr MenuOutcome kRun = MenuOutcome::kRunHighlighted;
constexpr MenuOutcome kOver = MenuOutcome::kStartOver;

INSTANTIATE_TEST_SUITE_P(
    Outcomes, MenuOutcomeTest,
    ::testing::Values(
        OutcomeCase{"enter_chooses_the_item", {Ex(80), Ex(80), Ch(13)}, kRun, 3, 3, 13},
        OutcomeCase{"esc_chooses_none", {Ex(80), Ch(27)}, kRun, 2, 0, 27},
        OutcomeCase{"capital_o_goes_to_the_last", {Ch('O'), Ch(13)}, kRun, 8, 8, 13},
        // Capital G is also Home's code: the highlight goes to item 1 first.
        OutcomeCase{"capital_g_homes_then_runs",
                    {Ex(80), Ex(80), Ch('G'), Ch(13), Ch(13)},
                    kOver,
                    1,
                    99,
                    'G'},
        OutcomeCase{"small_g_runs_where_it_stands",
                    {Ex(80), Ex(80), Ch('g'), Ch(13), Ch(13)},
                    kOver,
                    3,
                    99,
                    'G'},
        OutcomeCase{"f1_runs_the_help", {Ex(80), Ex(59), Ch(13), Ch('x')}, kOver, 2, 99, 'x'},
        // After a key without a character: capital O and Enter are dropped,
        // a semicolon counts as F1 and Down as Down.
        OutcomeCase{
            "semicolon_after_home", {Ex(71), Ch('O'), Ch(';'), Ch(13), Ch('x')}, kOver, 1, 99, 'x'},
        OutcomeCase{"down_after_end", {Ex(79), Ch('O'), Ch(13), Ex(80), Ch(13)}, kRun, 2, 2, 13}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AppTest, CommandsFollowOneAnotherWithoutNesting) {
  for (char letter : std::string("abcdefg")) backend.Char(letter).Char(13).Char(13);
  backend.Char('q');
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(CommandsShown(backend.frames()), "ABCDEFG");
}

TEST_F(AppTest, F1AndSemicolonOpenTheHelpScreenThenTheMenuComesBack) {
  for (std::uint8_t key : {std::uint8_t{0}, std::uint8_t{';'}}) {
    ScriptedBackend b;
    Console c(b);
    Toolkit t(c);
    MenuProgram p(c, t);
    key ? b.Char(key) : b.Extended(59);
    b.Char(13).Char('x');  // the about screen's line, then the final key
    try {
      p.Start();
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.status, kExitInputClosed);
    }
    EXPECT_EQ(b.now_ms(), 17000) << "the help animations ran";
    EXPECT_EQ(CommandsShown(b.frames()), "") << "the final key runs nothing";
    EXPECT_TRUE(SameCells(b.last_screen(), MainMenuScreen(1)));
  }
}

TEST(UpperCase, ChangesOnlySmallLetters) {
  EXPECT_EQ(UpperCase('a'), 'A');
  EXPECT_EQ(UpperCase('z'), 'Z');
  EXPECT_EQ(UpperCase('A'), 'A');
  EXPECT_EQ(UpperCase('`'), '`');
  EXPECT_EQ(UpperCase('{'), '{');
  EXPECT_EQ(UpperCase(0xE1), 0xE1);
}

}  // namespace
}  // namespace kesmir
