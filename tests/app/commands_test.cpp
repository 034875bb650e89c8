#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::Paint;
using testing::PaintBlock;
using testing::SameCells;

constexpr std::uint8_t kGrey = Attr(7, 1);  // blue on light grey
constexpr std::uint8_t kBlueOnBlack = Attr(0, 1);
constexpr std::uint8_t kBlackOnBlue = Attr(1, 0);

// A scripted backend that also keeps the picture as it stands right after
// each Enter it hands out has taken effect: the first change the console
// makes after that key. The console presents only when it blocks, so the
// scroll of a line end that is followed at once by a full redraw never
// reaches a frame; this is where it is seen.
class EnterWatchBackend : public ScriptedBackend {
 public:
  struct Snapshot {
    Screen screen;
    CursorState cursor;
  };

  void Watch(const Console& console) { console_ = &console; }

  InputEvent NextInput() override {
    const InputEvent event = ScriptedBackend::NextInput();
    if (console_ && event.kind == InputEvent::Kind::kKey && event.key.code == 13) {
      armed_ = true;
      before_ = console_->screen();
    }
    return event;
  }

  // The console asks after every text it writes.
  bool BreakPending() override {
    if (armed_ && console_->screen() != before_) {
      armed_ = false;
      after_enter_.push_back({console_->screen(), console_->cursor()});
    }
    return ScriptedBackend::BreakPending();
  }

  const std::vector<Snapshot>& after_enter() const { return after_enter_; }

 private:
  const Console* console_ = nullptr;
  bool armed_ = false;
  Screen before_;
  std::vector<Snapshot> after_enter_;
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() { backend.Watch(console); }

  int RunProgram() {
    try {
      program.Start();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
  }

  const ScriptedBackend::Frame& FrameFromEnd(std::size_t n) const {
    return backend.frames()[backend.frames().size() - n];
  }

  EnterWatchBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
};

const char* const kLabels[] = {" Aaaaaaa ", " Bbbbbbb", " Ccccccc", " Ddddddd",
                               " Eeeeeee",  " Fffffff", " Ggggggg"};

// The command screen with `label`, from its description region by region.
Screen CommandScreen(std::string_view label) {
  Screen s = testing::ExpectedWorkScreen();
  PaintBlock(s, 2, 79, 2, 2, 32, kGrey);
  Paint(s, 33, 2, "Procedure call: ", kGrey);
  PaintBlock(s, 2, 79, 4, 21, 196, kBlueOnBlack);
  PaintBlock(s, 6, 39, 9, 9, '*', kBlackOnBlue);
  Paint(s, 9, 9, label, kGrey);
  PaintBlock(s, 2, 79, 23, 23, 32, kGrey);
  Paint(s, 26, 23, "Use <Enter> to return to menu", kGrey);
  return s;
}

// The screen moved up one row, row 25 blank in `attr`.
Screen Scrolled(Screen s, std::uint8_t attr) {
  for (int row = 1; row < 25; ++row)
    for (int column = 1; column <= 80; ++column) s.at(column, row) = s.at(column, row + 1);
  PaintBlock(s, 1, 80, 25, 25, 32, attr);
  return s;
}

// The about screen as ShowAbout draws it with (background, foreground) in
// force; its own tests hold it to its description.
Screen AboutScreen(std::uint8_t background, std::uint8_t foreground) {
  ScriptedBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
  toolkit.SetColors(background, foreground);
  program.ShowAbout();
  return console.screen();
}

bool Parked(const CursorState& cursor) { return cursor.column == 80 && cursor.row == 25; }

// How a command is chosen in the menu.
enum class Choice { kSmallLetter, kCapitalLetter, kEnterOnItem };

const char* ChoiceName(Choice choice) {
  const char* const how[] = {"small_letter", "capital_letter", "enter_on_item"};
  return how[static_cast<int>(choice)];
}
void PrintTo(Choice choice, std::ostream* os) { *os << ChoiceName(choice); }

std::string CaseName(int item, Choice choice) {
  return std::string(1, static_cast<char>('A' + item - 1)) + "_by_" + ChoiceName(choice);
}

class CommandRunTest : public CommandTest,
                       public ::testing::WithParamInterface<std::tuple<int, Choice>> {};

TEST_P(CommandRunTest, ShowsItsScreenThenTheAboutScreenThenTheMenuWithItemOne) {
  const auto [item, choice] = GetParam();
  switch (choice) {
    case Choice::kSmallLetter:
      backend.Char(static_cast<std::uint8_t>('a' + item - 1));
      break;
    case Choice::kCapitalLetter:
      backend.Char(static_cast<std::uint8_t>('A' + item - 1));
      break;
    case Choice::kEnterOnItem:
      for (int i = 1; i < item; ++i) backend.Extended(80);
      backend.Char(13);
      break;
  }
  backend.Char(13).Char(13).Char('q');
  ASSERT_EQ(RunProgram(), 0);
  ASSERT_GE(backend.frames().size(), 5u);

  // The command screen waits for a line at the parked cursor.
  const auto& command = FrameFromEnd(4);
  EXPECT_TRUE(SameCells(command.screen, CommandScreen(kLabels[item - 1])));
  EXPECT_TRUE(Parked(command.cursor));
  EXPECT_FALSE(command.cursor.visible);

  // Enter alone: the line end scrolls the whole screen up one row, row 25
  // blank in blue on light grey.
  ASSERT_GE(backend.after_enter().size(), 2u);
  const auto& first_enter = backend.after_enter()[backend.after_enter().size() - 2];
  EXPECT_TRUE(SameCells(first_enter.screen, Scrolled(CommandScreen(kLabels[item - 1]), kGrey)));
  EXPECT_EQ(first_enter.cursor.column, 1);
  EXPECT_EQ(first_enter.cursor.row, 25);

  // The about screen, drawn with blue on light grey in force, waits for a
  // line; Enter scrolls it with a black row 25.
  const auto& about = FrameFromEnd(3);
  EXPECT_TRUE(SameCells(about.screen, AboutScreen(7, 1)));
  EXPECT_TRUE(Parked(about.cursor));
  const auto& second_enter = backend.after_enter().back();
  EXPECT_TRUE(SameCells(second_enter.screen, Scrolled(AboutScreen(7, 1), kBlueOnBlack)));

  // Back at the menu, with item 1 highlighted as at the program's start.
  EXPECT_TRUE(SameCells(FrameFromEnd(2).screen, backend.frames().front().screen));
  EXPECT_EQ(FrameFromEnd(2).cursor, backend.frames().front().cursor);
  EXPECT_EQ(program.CurrentItem, 1);
}

INSTANTIATE_TEST_SUITE_P(SevenCommands, CommandRunTest,
                         ::testing::Combine(::testing::Range(1, 8),
                                            ::testing::Values(Choice::kSmallLetter,
                                                              Choice::kCapitalLetter,
                                                              Choice::kEnterOnItem)),
                         [](const auto& param_info) {
                           return CaseName(std::get<0>(param_info.param),
                                           std::get<1>(param_info.param));
                         });

TEST_F(CommandTest, CommandALabelIsOneColumnWiderThanTheOthers) {
  backend.Char('a').Char(13).Char(13).Char('b').Char(13).Char(13).Char('q');
  ASSERT_EQ(RunProgram(), 0);
  // Frames: menu, A, about, menu, B, about, menu, end.
  ASSERT_EQ(backend.frames().size(), 8u);
  const Screen& a = backend.frames()[1].screen;
  const Screen& b = backend.frames()[4].screen;
  EXPECT_EQ(a.RowText(9, 6, 39), "*** Aaaaaaa **********************");
  EXPECT_EQ(b.RowText(9, 6, 39), "*** Bbbbbbb***********************");
  EXPECT_EQ(a.at(17, 9), (Cell{' ', kGrey}));
  EXPECT_EQ(b.at(17, 9), (Cell{'*', kBlackOnBlue}));
}

TEST_F(CommandTest, TypedTextEchoesAtTheParkedCursorAndScrollsTheScreen) {
  // On the command screen: x at (80, 25) scrolls at once; y echoes at
  // column 1 of row 25; Backspace takes it back; Esc and F1 are not taken;
  // a second Backspace cannot reach x on the row above; z, then Enter.
  backend.Char('c').Char('x').Char('y').Char(8).Char(27).Extended(59).Char(8).Char('z').Char(13);
  // On the about screen: w, then Enter.
  backend.Char('w').Char(13).Char('q');
  ASSERT_EQ(RunProgram(), 0);
  const auto& frames = backend.frames();
  // Frames: menu, command screen, one per key up to z, about, after w, menu, end.
  ASSERT_EQ(frames.size(), 13u);

  const Screen command = CommandScreen(" Ccccccc");
  Screen after_x = command;
  after_x.at(80, 25) = Cell{'x', kGrey};
  after_x = Scrolled(after_x, kGrey);
  Screen after_y = after_x;
  after_y.at(1, 25) = Cell{'y', kGrey};
  Screen after_z = after_x;
  after_z.at(1, 25) = Cell{'z', kGrey};

  struct Expected {
    const char* after;
    const Screen& screen;
    int column, row;
  };
  const Expected expected[] = {
      {"c", command, 80, 25},        {"x", after_x, 1, 25},   {"y", after_y, 2, 25},
      {"Backspace", after_x, 1, 25}, {"Esc", after_x, 1, 25}, {"F1", after_x, 1, 25},
      {"Backspace", after_x, 1, 25}, {"z", after_z, 2, 25},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& frame = frames[1 + i];
    EXPECT_TRUE(SameCells(frame.screen, expected[i].screen)) << "after " << expected[i].after;
    EXPECT_EQ(frame.cursor.column, expected[i].column) << "after " << expected[i].after;
    EXPECT_EQ(frame.cursor.row, expected[i].row) << "after " << expected[i].after;
  }
  ASSERT_EQ(backend.after_enter().size(), 2u);
  EXPECT_TRUE(SameCells(backend.after_enter()[0].screen, Scrolled(after_z, kGrey)));

  // On the about screen w echoes in blue on black and scrolls at once;
  // Enter scrolls once more.
  Screen about_w = AboutScreen(7, 1);
  about_w.at(80, 25) = Cell{'w', kBlueOnBlack};
  about_w = Scrolled(about_w, kBlueOnBlack);
  EXPECT_TRUE(SameCells(frames[9].screen, AboutScreen(7, 1)));
  EXPECT_TRUE(SameCells(frames[10].screen, about_w));
  EXPECT_EQ(frames[10].cursor.column, 1);
  EXPECT_TRUE(SameCells(backend.after_enter()[1].screen, Scrolled(about_w, kBlueOnBlack)));

  // The typed text leaves no trace: the menu is back as at the start.
  EXPECT_TRUE(SameCells(frames[11].screen, frames[0].screen));
}

TEST_F(CommandTest, DrawCallScreenLeavesGreyColoursTheCursorBehindTheStatusLineAndTheStatusText) {
  program.DrawWorkScreen();
  program.DrawCallScreen();
  EXPECT_EQ(console.TextAttr(), kGrey);
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 23);
  EXPECT_EQ(program.TextBuffer, "Use <Enter> to return to menu");
  // The body over the work screen, the bar still without a label.
  EXPECT_TRUE(SameCells(console.screen(), CommandScreen("")));
}

TEST_F(CommandTest, RunCommandIgnoresCodesThatNameNoCommand) {
  for (int code : {0, int{'@'}, int{'H'}, int{'Q'}, int{'h'}, 200}) {
    program.RunCommand(static_cast<std::uint8_t>(code));
    EXPECT_EQ(backend.presents(), 0) << int(code);
    EXPECT_EQ(console.screen(), Screen{}) << int(code);
  }
}

}  // namespace
}  // namespace kesmir
