// The terminal's own tab stops, autowrap and insert mode, with a real
// emulator (libvterm) holding the conversation: what the terminal showed of
// them decides what the pictures use, every picture shows exactly, and the
// hand-back leaves each as it was found. And the questions leave nothing on
// the user's screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "converse.h"
#include "emulator.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::Emulator;

// What the conversation is held for: xterm's kind of terminal, with HT and
// the pending wrap in its terminfo.
TerminalRecord XtermLike() {
  TerminalRecord record;
  record.profile = TerminalProfile{ColorMode::k16, GlyphMode::kUnicode, true, true, false};
  record.profile.tabs = true;
  record.profile.wraps = true;
  return record;
}

// Pictures that take HT and the wrap where the terminal allows: a box from
// edge to edge (its sides in the first and last columns), and words far
// apart on the rows between, which move from picture to picture.
Screen Picture(int step) {
  Screen screen = testing::BlankScreen(Attr(1, 15));
  testing::PaintBox(screen, 1, 1, kColumns, 24, testing::kDoubleBox, Attr(1, 14));
  for (int row = 3; row <= 22; row += 3) {
    const int shift = (row + step * 5) % 23;
    testing::Paint(screen, 2 + shift, row, "alpha", Attr(7, 0));
    testing::Paint(screen, 34 + shift, row, "beta", Attr(1, 11));
    testing::Paint(screen, 60 + shift / 2, row, "gamma", Attr(4, 15));
  }
  return screen;
}

// Where HT goes from column 1, HT after HT, to the last column: the
// terminal's stops as a program finds them.
std::vector<int> StopsByHt(Emulator& emulator) {
  std::string probe = "\x1b[H";
  for (int step = 0; step < emulator.columns() / 2; ++step) probe += "\t\x1b[6n";
  emulator.TakeOutput();
  emulator.Feed(probe);
  std::vector<int> stops;
  const std::string answers = emulator.TakeOutput();
  for (std::size_t at = answers.find(';'); at != std::string::npos; at = answers.find(';', at + 1))
    stops.push_back(std::stoi(answers.substr(at + 1)));
  return stops;
}

// The state of a DEC private mode (1 set, 2 reset) as the emulator reports it.
int ModeOf(Emulator& emulator, int mode) {
  emulator.TakeOutput();
  emulator.Feed("\x1b[?" + std::to_string(mode) + "$p");
  const std::string answer = emulator.TakeOutput();
  const std::size_t at = answer.find(';');
  return at == std::string::npos ? 0 : std::stoi(answer.substr(at + 1));
}

// The conversation held, pictures drawn and checked, the terminal handed
// back: what the program sent.
struct Session {
  TerminalRecord record = XtermLike();
  Conversation conversation{record};
  std::string sent;

  ::testing::AssertionResult Run(Emulator& emulator, int pictures = 6) {
    const testing::Conversed conversed = testing::Converse(emulator, conversation, record);
    sent = conversed.sent;
    Renderer renderer(record, emulator.columns(), emulator.rows());
    for (int step = 0; step < pictures; ++step) {
      const Screen screen = Picture(step);
      std::string out;
      renderer.Render(screen, CursorState{1, 1, false}, out);
      emulator.Feed(out);
      sent += out;
      ::testing::AssertionResult shown =
          testing::ShowsScreen(emulator, screen, record.profile, renderer.visible_rows());
      if (!shown) return shown << "picture " << step;
    }
    const std::string leave = renderer.LeaveSequence() + conversed.Undo(conversation);
    emulator.Feed(leave);
    sent += leave;
    return ::testing::AssertionSuccess();
  }
};

struct StopsCase {
  const char* name;
  const char* stops;  // set before the program starts
  bool takes_ht;
  int columns = kColumns;
};
void PrintTo(const StopsCase& c, std::ostream* out) { *out << c.name; }

class TabStopsTest : public ::testing::TestWithParam<StopsCase> {};

// HT only where the probe showed the stops every 8 columns; the stops a user
// set are theirs afterwards, as found.
TEST_P(TabStopsTest, HtOnlyOnStopsEveryEightAndTheStopsStayAsFound) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const StopsCase& c = GetParam();
  Emulator emulator(c.columns, kRows);
  emulator.Feed(c.stops);
  const std::vector<int> before = StopsByHt(emulator);
  Session session;
  ASSERT_TRUE(session.Run(emulator));
  EXPECT_EQ(session.record.UsesTabs(), c.takes_ht);
  const std::size_t opening = session.sent.find("\x1b[c") + 3;
  EXPECT_EQ(session.sent.find('\t', opening) != std::string::npos, c.takes_ht)
      << testing::Visible(session.sent.substr(opening));
  EXPECT_EQ(StopsByHt(emulator), before);
}

const StopsCase kStops[] = {
    {"EveryEight", "", true},
    {"EveryEightOnAWiderTerminal", "", true, 120},
    {"AUsersOwn", "\x1b[3g\x1b[5G\x1bH\x1b[13G\x1bH\x1b[30G\x1bH\x1b[61G\x1bH\r", false},
    {"EveryFour",
     "\x1b[3g\x1b[5G\x1bH\x1b[9G\x1bH\x1b[13G\x1bH\x1b[17G\x1bH\x1b[21G\x1bH\x1b[25G\x1bH\r",
     false},
    {"NoneAfterColumnForty", "\x1b[41G\x1b[3g\r", false, 120},
};

INSTANTIATE_TEST_SUITE_P(Stops, TabStopsTest, ::testing::ValuesIn(kStops),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Autowrap found off is turned on for the pictures, which then take the
// wrap, and off again at the end; found on, it is left so.
TEST(AutowrapTest, TheWrapIsTakenWhereAutowrapIsOnAndAutowrapIsHandedBackAsFound) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  for (const int found : {TerminalRecord::kModeSet, TerminalRecord::kModeReset}) {
    Emulator emulator(kColumns, kRows);
    if (found == TerminalRecord::kModeReset) emulator.Feed("\x1b[?7l");
    ASSERT_EQ(ModeOf(emulator, 7), found);
    Session session;
    ASSERT_TRUE(session.Run(emulator)) << "found " << found;
    EXPECT_EQ(session.record.autowrap_found, found);
    EXPECT_TRUE(session.record.AutowrapOn());
    // ║ in the last column, then ║ in the first of the next row, no move.
    EXPECT_NE(session.sent.find("\xE2\x95\x91\xE2\x95\x91"), std::string::npos)
        << testing::Visible(session.sent);
    EXPECT_EQ(ModeOf(emulator, 7), found);
  }
}

// Insert mode left on by a program before would shift every row of every
// picture; the take-over turns it off.
TEST(InsertModeTest, LeftOnBeforeItShiftsNoPicture) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  Emulator emulator(kColumns, kRows);
  emulator.Feed("\x1b[4h");
  Session session;
  EXPECT_TRUE(session.Run(emulator));
}

// The questions draw (the probes' glyphs, the last byte of a question a
// terminal prints as text) and erase what they drew in the same write: the
// user's screen keeps everything but the few cells erased on the top row and
// the first of the second, and shows no glyph of the probes.
TEST(QuestionsTest, TheyLeaveNoGlyphOnTheScreen) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  for (const int columns : {kColumns, 120}) {
    Emulator emulator(columns, kRows);
    for (int row = 1; row <= kRows; ++row)
      emulator.Feed("\x1b[" + std::to_string(row) + "H" + std::string(columns, 'h'));
    emulator.Feed("\x1b[12H$ kesmir\r\n");
    TerminalRecord record = XtermLike();
    Conversation conversation(record);
    testing::Converse(emulator, conversation, record);
    constexpr std::u32string_view kPrompt = U"$ kesmir";
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        const bool erased =
            (row == 1 && (column <= 5 || column >= columns - 2)) || (row == 2 && column == 1);
        const bool prompt = row == 12 && column <= static_cast<int>(kPrompt.size());
        const char32_t want = erased ? U' ' : prompt ? kPrompt[column - 1] : U'h';
        EXPECT_EQ(emulator.GlyphAt(column, row), want)
            << columns << " columns: (" << column << "," << row << ")";
      }
    }
    EXPECT_EQ(record.rep_after_utf8, Answer::kYes) << "the probes were sent and answered";
  }
}

}  // namespace
}  // namespace kesmir
