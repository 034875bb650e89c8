// The whole program's session (the benchmarks' reference session: the
// menu, every command with its echo and about screen, the help with all its
// animation) replayed byte for byte through terminals the renderer must get
// right: ones that wrap as soon as the last column is written, as terminfo
// describes TERM=ansi, cons25 and sun; and, where the terminal did not
// answer for synchronized output, one that shows every byte as it comes,
// where no cell may ever show neither the picture before nor the one after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/session.h"
#include "converse.h"
#include "emulator.h"
#include "record_for.h"
#include "renderer.h"
#include "visible.h"
#include "wrap_at_once_terminal.h"

namespace kesmir {
namespace {

using bench::RecordReferenceSession;
using bench::Session;

struct WrapCase {
  const char* term;
  bool utf8;
};
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << c.term << (c.utf8 ? " UTF-8" : " ASCII");
}

class WrapAtOnceReplayTest : public ::testing::TestWithParam<WrapCase> {};

// The program's own bytes, the conversation held with the model first, show
// every picture exactly, and nothing the model does not know is sent.
TEST_P(WrapAtOnceReplayTest, EveryPictureShowsExactly) {
  const WrapCase& c = GetParam();
  TerminalRecord record;
  record.facts = testing::FactsOfTerm(c.term, c.utf8);
  if (!record.facts.terminfo_found) GTEST_SKIP() << "no terminfo entry for " << c.term;
  record.profile = ChooseProfile(record.facts);
  ASSERT_TRUE(record.profile.wraps_at_once) << c.term << ": terminfo has am without xenl";
  testing::WrapAtOnceTerminal terminal(kColumns, kRows, c.utf8, record.facts.terminfo_bce);
  Conversation conversation(record);
  testing::Converse(terminal, conversation, record);
  Renderer renderer(record);
  const Session session = RecordReferenceSession();
  int wrong = 0;
  for (std::size_t i = 0; i < session.updates.size(); ++i) {
    const bench::SessionUpdate& update = session.updates[i];
    std::string out;
    renderer.Render(update.screen, update.cursor, out);
    terminal.Feed(out);
    const ::testing::AssertionResult shown =
        testing::ShowsScreen(terminal, update.screen, record.profile);
    if (!shown && wrong++ < 3)
      ADD_FAILURE() << c.term << ", update " << i << ": " << shown.message();
    if (update.cursor.visible) {
      EXPECT_EQ(terminal.CursorColumn(), update.cursor.column) << "update " << i;
      EXPECT_EQ(terminal.CursorRow(), update.cursor.row) << "update " << i;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << session.updates.size() << " updates";
  terminal.Feed(renderer.LeaveSequence());
  EXPECT_EQ(terminal.CursorRow(), kRows) << "the shell's row, under the picture";
  EXPECT_EQ(terminal.CursorColumn(), 1);
  EXPECT_TRUE(terminal.unknown().empty()) << terminal.unknown().front();
}

INSTANTIATE_TEST_SUITE_P(Terminals, WrapAtOnceReplayTest,
                         ::testing::Values(WrapCase{"ansi", true}, WrapCase{"ansi", false},
                                           WrapCase{"cons25", true}, WrapCase{"cons25", false},
                                           WrapCase{"sun", true}, WrapCase{"sun", false}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.term) +
                                  (param_info.param.utf8 ? "Utf8" : "Ascii");
                         });

// The bottom-right cell, where writing it would scroll: pushed into place
// by ICH or in insert mode, or left undrawn where the terminal has neither;
// nothing scrolls in any case.
TEST(WrapAtOnceTest, TheBottomRightCellNeverScrolls) {
  using LastCell = TerminalProfile::LastCell;
  for (const LastCell way :
       {LastCell::kInsertCharacter, LastCell::kInsertMode, LastCell::kNotDrawn}) {
    TerminalProfile profile{ColorMode::k16, GlyphMode::kUnicode, false, false, false};
    profile.wraps_at_once = true;
    profile.last_cell = way;
    const TerminalRecord record = testing::RecordFor(profile);
    Renderer renderer(record);
    testing::WrapAtOnceTerminal terminal(kColumns, kRows);
    Screen screen;
    screen.Fill(Cell{'.', 0x17});
    for (int row = 1; row <= kRows; ++row)
      screen.at(1, row) = Cell{static_cast<std::uint8_t>('a' + row), 0x1E};
    screen.at(kColumns - 1, kRows) = Cell{'<', 0x4F};
    screen.at(kColumns, kRows) = Cell{'>', 0x2F};
    std::string out;
    renderer.Render(screen, CursorState{1, 1, false}, out);
    terminal.Feed(out);
    for (int row = 1; row <= kRows; ++row)
      EXPECT_EQ(terminal.GlyphAt(1, row), U'a' + row) << "row " << row << " stays";
    const bool drawn = way != LastCell::kNotDrawn;
    if (!drawn) {
      EXPECT_EQ(terminal.GlyphAt(kColumns, kRows), U' ') << "left as it was";
    }
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (!drawn && column == kColumns && row == kRows) continue;
        EXPECT_TRUE(testing::CellShows(terminal, column, row, screen.at(column, row), profile))
            << static_cast<int>(way) << ": (" << column << "," << row << ")";
      }
    }
    EXPECT_TRUE(terminal.unknown().empty());
  }
}

// Every cell as a terminal shows it, at every step of an update: its look
// in the picture before or in the picture after, never a third.
struct Midway {
  const char* name;
  TerminalProfile profile;
  bool utf8_rep = false;
};
void PrintTo(const Midway& c, std::ostream* out) { *out << c.name; }

TerminalProfile XtermLike() {
  TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false, true};
  profile.tabs = profile.wraps = true;
  return profile;
}

const Midway kMidways[] = {
    {"XtermLike", XtermLike(), true},
    {"SixteenColoursWithoutErase", {ColorMode::k16, GlyphMode::kUnicode, false, false, false}},
    {"LinuxConsole", {ColorMode::k8, GlyphMode::kUnicode, false, true, false}},
};

class NeitherPictureTest : public ::testing::TestWithParam<Midway> {};

// One byte after another, checked at the end of each glyph and each
// sequence (what a byte inside one changes is nothing yet).
TEST_P(NeitherPictureTest, NoCellShowsNeitherPictureAtAnyByteWithoutSynchronizedOutput) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const Midway& c = GetParam();
  const TerminalRecord record = testing::RecordFor(c.profile, c.utf8_rep);
  ASSERT_FALSE(record.UsesSynchronizedOutput());
  const Session session = RecordReferenceSession();
  for (const Renderer::Order order : {Renderer::Order::kShortest, Renderer::Order::kByColour}) {
    Renderer renderer(record);
    renderer.set_order(order);
    testing::Emulator emulator(kColumns, kRows);
    std::string out;
    renderer.Render(session.updates[0].screen, session.updates[0].cursor, out);
    emulator.Feed(out);
    for (std::size_t i = 1; i < session.updates.size(); ++i) {
      const Screen& before = session.updates[i - 1].screen;
      const Screen& after = session.updates[i].screen;
      out.clear();
      renderer.Render(after, session.updates[i].cursor, out);
      testing::MidwayWatch watch(emulator, before, after, c.profile);
      for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = testing::PartEnd(out, at);
        ASSERT_EQ(watch.Feed(std::string_view(out).substr(at, end - at)), "")
            << c.name << ", order " << static_cast<int>(order) << ", update " << i << ", byte "
            << at;
        at = end;
      }
      EXPECT_TRUE(watch.AllDrawn()) << "update " << i;
      ASSERT_TRUE(testing::ShowsScreen(emulator, after, c.profile)) << "update " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, NeitherPictureTest, ::testing::ValuesIn(kMidways),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kesmir
