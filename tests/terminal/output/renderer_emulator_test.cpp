// The renderer's bytes fed to a real terminal emulator (libvterm) give back
// the console's cells: glyphs, colours, blink and the cursor, in every mode,
// over long runs of random changes, scrolls and resizes; and no cell ever
// shows neither the picture before nor the one after.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "emulator.h"
#include "kesmir/cp437.h"
#include "record_for.h"
#include "renderer.h"
#include "screen_test.h"
#include "visible.h"

namespace kesmir {
namespace {

using testing::Emulator;
using testing::ShowsScreen;

// Builds a Renderer from the TerminalRecord of a mode, feeds what it sends to an Emulator of the
// same size, and compares the emulator's cells with the Screen that was rendered. One
// parameterised test crosses modes, sizes and orders over random changes; the
// EmulatorRoundTripTest cases each pin one situation, such as taking over, resizing or leaving.
// Renderer and emulator both carry state from one update to the next, so the bytes of each Render
// must all be fed, in order, before the next, and a resize must be given to both. Without libvterm
// each test here is skipped.
struct Mode {
  const char* name;
  TerminalProfile profile;
  bool rep_after_utf8 = false;  // the REP probe showed the terminal repeats UTF-8 glyphs
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Mode; without it a failing parameter would be printed as raw bytes. The same holds for OrderName
// and Size below.
void PrintTo(const Mode& c, std::ostream* out) { *out << c.name; }

// A terminal that wraps as terminfo's `am` with `xenl` say, as libvterm does.
TerminalProfile Wrapping(TerminalProfile profile) {
  // The profile comes by value, so the braced list at each call is a temporary that is changed
  // here and handed back. The short lists in the table thus need not spell out the fields before
  // this one.
  profile.wraps = true;
  return profile;
}

// The inner braces are positional: colours, glyphs, then rep, erase, sync, dec_in_utf8, a string
// and tabs, with whatever is left out at its default. "TrueColorRepSync" reads true, false, true:
// rep, no erase, sync. A field put in between in TerminalProfile would shift these values without
// an error wherever the types still convert. A true after the inner braces is rep_after_utf8. The
// names become parts of test names, so they must be unique and hold only letters, digits or
// underscores.
const Mode kModes[] = {
    {"Unicode16", {ColorMode::k16, GlyphMode::kUnicode, false, false, false}},
    {"Unicode16RepErase", {ColorMode::k16, GlyphMode::kUnicode, true, true, false}},
    {"TrueColorRepSync", {ColorMode::kTrueColor, GlyphMode::kUnicode, true, false, true}},
    {"Color256Erase", {ColorMode::k256, GlyphMode::kUnicode, false, true, false}},
    {"Eight", {ColorMode::k8, GlyphMode::kUnicode, true, true, false}},
    {"LineDrawing", {ColorMode::k16, GlyphMode::kDecGraphics, true, true, false}},
    {"Ascii", {ColorMode::k8, GlyphMode::kAscii, false, false, false}},
    {"Color256DecRunsRepErase", {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true}},
    {"TrueColorDecRunsErase",
     {ColorMode::kTrueColor, GlyphMode::kUnicode, false, true, false, true}},
    {"Unicode16DecRunsRep", {ColorMode::k16, GlyphMode::kUnicode, true, false, false, true}},
    {"Color256DecRunsRepEraseRepUtf8",
     {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true},
     true},
    {"TrueColorRepUtf8", {ColorMode::kTrueColor, GlyphMode::kUnicode, true, false, false}, true},
    {"LinuxConsole", {ColorMode::k8, GlyphMode::kUnicode, false, true, false}},
    {"LineDrawing8", {ColorMode::k8, GlyphMode::kDecGraphics, false, false, false}},
    {"Unicode16Tabs", {ColorMode::k16, GlyphMode::kUnicode, false, false, false, false, "", true}},
    {"LineDrawingRepEraseTabs",
     {ColorMode::k16, GlyphMode::kDecGraphics, true, true, false, false, "", true}},
    {"Color256DecRunsRepEraseTabsRepUtf8",
     {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true, "", true},
     true},
    {"Unicode16Wraps", Wrapping({ColorMode::k16, GlyphMode::kUnicode, false, false, false})},
    {"EightWraps", Wrapping({ColorMode::k8, GlyphMode::kUnicode, true, true, false})},
    {"LineDrawingRepEraseWraps",
     Wrapping({ColorMode::k16, GlyphMode::kDecGraphics, true, true, false})},
    {"AsciiWraps", Wrapping({ColorMode::k8, GlyphMode::kAscii, false, false, false})},
    {"TrueColorRepSyncWraps",
     Wrapping({ColorMode::kTrueColor, GlyphMode::kUnicode, true, false, true})},
    {"Color256DecRunsRepEraseTabsRepUtf8Wraps",
     Wrapping({ColorMode::k256, GlyphMode::kUnicode, true, true, false, true, "", true}), true},
};

struct OrderName {
  const char* name;
  Renderer::Order order;
};
void PrintTo(const OrderName& c, std::ostream* out) { *out << c.name; }
// The order kRowByRow is not run here as a setting of its own.
const OrderName kOrders[] = {{"Shortest", Renderer::Order::kShortest},
                             {"Grouped", Renderer::Order::kByColour}};

struct Size {
  int columns, rows;
};
void PrintTo(const Size& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

// The console's own scroll: rows 2-25 move up, row 25 becomes blanks.
void ScrollUp(Screen& screen, std::uint8_t attr) {
  // Going from the top down, each row is read before it is overwritten: row 1 takes row 2, then
  // row 2 takes row 3. From the bottom up, row 25 would be copied into every row. The loop stops
  // at row 24 because it reads the row below, and the last row is blanked only after row 24 has
  // taken its cells.
  for (int row = 1; row < kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      screen.at(column, row) = screen.at(column, row + 1);
  for (int column = 1; column <= kColumns; ++column) screen.at(column, kRows) = Cell{32, attr};
}

// One random change of the kinds the program makes: single cells, runs of
// one glyph, texts, colour-only changes, blank runs, whole clears, scrolls,
// frames, and boxes from edge to edge.
void Mutate(Screen& screen, std::mt19937& random) {
  // Both bounds are inclusive. All draws come from the caller's one generator, so a fixed seed
  // replays the same changes; adding, dropping or reordering a draw changes everything that
  // follows it. The standard leaves the algorithm of uniform_int_distribution open, so another
  // standard library may give other changes for the same seed.
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto attr = [&] { return static_cast<std::uint8_t>(pick(0, 255)); };
  const int column = pick(1, kColumns);
  const int row = pick(1, kRows);
  // Nine kinds, equally likely. A new case needs the upper bound raised with it, or it is never
  // drawn.
  switch (pick(0, 8)) {
    case 0:
      screen.at(column, row) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attr()};
      break;
    case 1: {  // a run of one glyph
      // Half the runs use codes 176-223, the shades, line glyphs and blocks of code page 437, and
      // half printable ASCII, so that repeats of both multi-byte and one-byte glyphs come up.
      // Inside braces the code is drawn before the attribute, an order the language guarantees.
      const Cell cell{static_cast<std::uint8_t>(pick(0, 1) ? pick(176, 223) : pick(32, 126)),
                      attr()};
      // The end is drawn again at each pass, so the run stops at the first cell beyond a fresh
      // draw. From column 10, columns 10 and 11 are certain, since the draw is at least 1; column
      // 12 needs a draw of 2 or more. The text, colour and box cases below work the same way.
      for (int c = column; c <= std::min(kColumns, column + pick(1, 79)); ++c)
        screen.at(c, row) = cell;
      break;
    }
    case 2: {  // a text
      const std::uint8_t a = attr();
      for (int c = column; c <= std::min(kColumns, column + pick(1, 30)); ++c)
        screen.at(c, row) = Cell{static_cast<std::uint8_t>(pick(0, 255)), a};
      break;
    }
    case 3: {  // colours only
      const std::uint8_t a = attr();
      for (int c = column; c <= std::min(kColumns, column + pick(1, 20)); ++c)
        screen.at(c, row).attr = a;
      break;
    }
    case 4: {  // blanks to the end of the row
      // Codes 0 and 32 both show as a blank, and the run reaches column 80, so the renderer can
      // erase to the end of the row where the mode allows it.
      const Cell blank{static_cast<std::uint8_t>(pick(0, 1) ? 32 : 0), attr()};
      for (int c = column; c <= kColumns; ++c) screen.at(c, row) = blank;
      break;
    }
    case 5:
      ScrollUp(screen, attr());
      break;
    case 6:
      // Clears are kept rare, one in six of this case and so about one in 54 changes; the other
      // times nothing changes. More of them would keep wiping out the varied picture the other
      // cases build up.
      if (pick(0, 5) == 0)
        screen.Fill(Cell{static_cast<std::uint8_t>(pick(0, 1) ? 177 : 32), attr()});
      break;
    case 7: {  // a frame
      const std::uint8_t a = attr();
      // The corners are written after the line because the loop covers both ends. From column 80
      // the right end is column 80 too, and the right corner replaces the left one.
      const int right = std::min(kColumns, column + pick(2, 20));
      for (int c = column; c <= right; ++c) screen.at(c, row) = Cell{205, a};
      screen.at(column, row) = Cell{201, a};
      screen.at(right, row) = Cell{187, a};
      break;
    }
    case 8: {  // a box from edge to edge: its sides in the first and last columns
      const Cell edge{186, attr()},
          inside{static_cast<std::uint8_t>(pick(0, 1) ? 177 : 32), attr()};
      // The sides fall in columns 1 and 80, next to each other when a terminal wraps from one row
      // to the next. About a tenth of the inner cells take the edge's glyph and colours as well,
      // which breaks up the runs inside.
      for (int r = row; r <= std::min(kRows, row + pick(1, 8)); ++r)
        for (int c = 1; c <= kColumns; ++c)
          screen.at(c, r) = c == 1 || c == kColumns || pick(0, 9) == 0 ? edge : inside;
      break;
    }
  }
}

class RendererEmulatorTest : public ::testing::TestWithParam<std::tuple<Mode, Size, OrderName>> {};

TEST_P(RendererEmulatorTest, RandomChangesShowExactly) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const auto& [mode, size, order] = GetParam();
  const TerminalRecord record = testing::RecordFor(mode.profile, mode.rep_after_utf8);
  Renderer renderer(record, size.columns, size.rows);
  renderer.set_order(order.order);
  Emulator emulator(size.columns, size.rows, mode.profile.glyphs == GlyphMode::kUnicode);
  testing::LineSetScanner scanner;
  const int rows = renderer.visible_rows();
  // The seed depends on the size alone: the added part is 585 for 80x25, 730 for 100x30 and 584
  // for 80x24. Every mode and order at one size therefore sees the same changes, and a failure in
  // one can be compared with the others.
  std::mt19937 random(20240601u + static_cast<unsigned>(size.columns * 7 + size.rows));
  Screen screen;
  std::string out;
  for (int step = 0; step < 300; ++step) {
    const Screen before = screen;
    const int changes = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < changes; ++i) Mutate(screen, random);
    // The cursor is visible in one step of three. Its row may be 25 even on a terminal of 24 rows,
    // where it must then stay hidden.
    CursorState cursor{std::uniform_int_distribution<int>(1, kColumns)(random),
                       std::uniform_int_distribution<int>(1, kRows)(random), step % 3 == 0};
    out.clear();
    renderer.Render(screen, cursor, out);
    // Without synchronized output every cell shows its look before or
    // after at every byte of an update (the first takes the terminal over).
    testing::MidwayWatch watch(emulator, before, screen, mode.profile);
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t end = testing::PartEnd(out, at);
      const std::string broke = watch.Feed(std::string_view(out).substr(at, end - at));
      at = end;
      // In the first step the screen before is a default Screen that the emulator never showed, so
      // the watch's answer means nothing yet; the bytes still had to be fed.
      if (step == 0) continue;
      ASSERT_EQ(broke, "") << "step " << step << ", byte " << at;
    }
    // The scanner outlives the loop because a character set left in force by one update still
    // applies to the next.
    scanner.Feed(out);
    ASSERT_EQ(scanner.stray(), 0) << "step " << step << ": text under the line-drawing set";
    ASSERT_TRUE(ShowsScreen(emulator, screen, mode.profile, rows)) << "step " << step;
    const bool cursor_shows = cursor.visible && cursor.row <= rows;
    ASSERT_EQ(emulator.cursor_visible(), cursor_shows) << "step " << step;
    // The position is checked only for a visible cursor, since the renderer does not move a hidden
    // one.
    if (cursor_shows) {
      ASSERT_EQ(emulator.CursorColumn(), cursor.column) << "step " << step;
      ASSERT_EQ(emulator.CursorRow(), cursor.row) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererEmulatorTest,
                         ::testing::Combine(::testing::ValuesIn(kModes),
                                            ::testing::Values(Size{80, 25}, Size{100, 30},
                                                              Size{80, 24}),
                                            ::testing::ValuesIn(kOrders)),
                         [](const auto& param_info) {
                           const Size size = std::get<1>(param_info.param);
                           // Gives names such as Unicode16_80x25_Shortest, which GoogleTest
                           // requires to be unique.
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                                  "_" + std::get<2>(param_info.param).name;
                         });

// Every code next to line glyphs and shades, in both orders: a line glyph
// after a UTF-8 glyph, text after a line glyph, repeats of each.
TEST(EmulatorRoundTripTest, LineGlyphsAmongAllCodesShowExactly) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false, true};
  for (const OrderName& order : kOrders) {
    const TerminalRecord record = testing::RecordFor(profile);
    Renderer renderer(record);
    renderer.set_order(order.order);
    Emulator emulator(80, 25);
    Screen screen;
    screen.Fill(Cell{177, testing::Attr(1, 7)});
    std::string out;
    renderer.Render(screen, CursorState{1, 1, false}, out);
    emulator.Feed(out);
    testing::LineSetScanner scanner;
    for (int pass = 0; pass < 3; ++pass) {
      // Each code is laid down as the code, 1 to 4 neighbours, and the code again: code 5 gives 5,
      // two neighbours, 5. Four codes in a row take 3 + 4 + 5 + 6 = 18 cells, so all 256 take
      // 1152, which fill rows 2 to 15 and 32 cells of row 16. Groups run on over the row ends.
      int column = 1, row = 2;
      for (int code = 0; code < 256; ++code) {
        const std::uint8_t neighbour = pass == 0 ? 196 : pass == 1 ? 177 : 205;
        const int run = 1 + code % 4;
        for (int i = 0; i < run + 2; ++i) {
          const std::uint8_t c = i == 0     ? static_cast<std::uint8_t>(code)
                                 : i <= run ? neighbour
                                            : static_cast<std::uint8_t>(code);
          // Colours go by threes while run lengths go by fours, so the pairing of the two repeats
          // only after 12 codes.
          screen.at(column, row) = Cell{
              c,
              static_cast<std::uint8_t>(code % 3 == 0 ? testing::Attr(1, 7) : testing::Attr(7, 1))};
          if (++column > kColumns) {
            column = 1;
            if (++row > kRows) row = 2;
          }
        }
      }
      out.clear();
      renderer.Render(screen, CursorState{1, 1, false}, out);
      emulator.Feed(out);
      scanner.Feed(out);
      EXPECT_EQ(scanner.stray(), 0) << order.name << " pass " << pass;
      ASSERT_TRUE(ShowsScreen(emulator, screen, profile)) << order.name << " pass " << pass;
    }
  }
}

TEST(EmulatorRoundTripTest, ScrollingATallerTerminalLeavesTheRowsBelowAlone) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  for (const Mode& mode : kModes) {
    const TerminalRecord record = testing::RecordFor(mode.profile);
    Renderer renderer(record, 90, 30);
    Emulator emulator(90, 30, mode.profile.glyphs == GlyphMode::kUnicode);
    Screen screen;
    screen.Fill(Cell{32, testing::Attr(1, 15)});
    for (int row = 1; row <= kRows; ++row)
      testing::Paint(screen, 3, row, "echo " + std::to_string(row), testing::Attr(1, 14));
    std::string out;
    renderer.Render(screen, CursorState{1, 25, true}, out);
    emulator.Feed(out);
    for (int i = 0; i < 5; ++i) {
      ScrollUp(screen, testing::Attr(1, 15));
      out.clear();
      renderer.Render(screen, CursorState{1, 25, true}, out);
      // The rows differ only in their numbers, so an update stays short even in a mode that
      // rewrites the changed digits instead of scrolling. A repaint of the 2000 cells would go far
      // beyond this limit.
      EXPECT_LT(out.size(), 120u) << mode.name;
      emulator.Feed(out);
      ASSERT_TRUE(ShowsScreen(emulator, screen, mode.profile)) << mode.name << " scroll " << i;
    }
  }
}

// Whatever the terminal showed before (the shell's lines, in its colours),
// the first picture leaves nothing of it: drawn over it, with what lies
// outside the picture erased in the terminal's own colours; or, where
// synchronized output hides it, after erasing everything.
TEST(EmulatorRoundTripTest, TakingOverLeavesNothingOfWhatWasThere) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile{
      ColorMode::k16, GlyphMode::kUnicode, true, true, false, false, "", true};
  for (const bool synchronized : {false, true})
    for (const Size size : {Size{80, 25}, Size{100, 30}, Size{90, 24}}) {
      TerminalRecord record = testing::RecordFor(profile);
      if (synchronized) record.synchronized_output = Answer::kYes;
      Renderer renderer(record, size.columns, size.rows);
      Emulator emulator(size.columns, size.rows);
      // Each row is filled to its full width on a background from 40 to 47; row 9 gets 41. The
      // fill of the last row leaves a wrap pending, not a scroll, and its colour stays in force,
      // so the first update must reset the colours itself.
      for (int row = 1; row <= size.rows; ++row)
        emulator.Feed("\x1b[" + std::to_string(row) + "H\x1b[4" + std::to_string(row % 8) + "m" +
                      std::string(static_cast<std::size_t>(size.columns), 'j'));
      Screen screen = testing::BlankScreen(testing::Attr(1, 7));
      testing::Paint(screen, 3, 2, "\xC9\xCD\xCD menu \xCD\xCD\xBB", testing::Attr(1, 15));
      testing::Paint(screen, 1, 24, "F1 Help", testing::Attr(7, 0));
      std::string out;
      renderer.Render(screen, CursorState{1, 1, false}, out);
      emulator.Feed(out);
      EXPECT_TRUE(ShowsScreen(emulator, screen, profile, renderer.visible_rows()))
          << size.columns << "x" << size.rows << (synchronized ? ", synchronized" : "");
    }
}

// A repaint (after the program took the terminal back, say) drawn over the
// old picture: at every byte of it each cell shows either what it showed
// before or what it is to show, never a screen erased to one colour first.
TEST(EmulatorRoundTripTest, EveryCellShowsItsOldOrNewLookWhileARepaintIsDrawn) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile{
      ColorMode::k16, GlyphMode::kUnicode, true, true, false, true, "", true};
  const TerminalRecord record = testing::RecordFor(profile);
  for (const OrderName& order : kOrders) {
    Renderer renderer(record);
    renderer.set_order(order.order);
    Emulator emulator(80, 25);
    Screen before;
    before.Fill(Cell{177, testing::Attr(1, 15)});
    testing::Paint(before, 5, 5, "the menu, highlighted", testing::Attr(7, 0));
    std::string out;
    renderer.Render(before, CursorState{1, 1, false}, out);
    emulator.Feed(out);
    ASSERT_TRUE(ShowsScreen(emulator, before, profile));

    // Only the renderer forgets the picture; the emulator still shows it. The next Render must
    // therefore send everything again, over cells that hold the old look.
    renderer.Invalidate();
    Screen after = testing::BlankScreen(testing::Attr(1, 7));
    for (int row = 3; row <= 22; row += 2)
      testing::Paint(after, 6, row, "help text, line " + std::to_string(row), testing::Attr(1, 14));
    out.clear();
    renderer.Render(after, CursorState{1, 1, false}, out);
    // Bytes go in one at a time, so the check also falls in the middle of escape sequences and
    // UTF-8 glyphs. It looks at the screen after every byte, which is why this test draws just one
    // repaint for each order.
    for (std::size_t i = 0; i < out.size(); ++i) {
      emulator.Feed(out.substr(i, 1));
      ASSERT_EQ(testing::CellOfNeither(emulator, before, after, profile), "")
          << order.name << ", after byte " << i;
    }
    EXPECT_TRUE(ShowsScreen(emulator, after, profile)) << order.name;
  }
}

TEST(EmulatorRoundTripTest, ResizingShowsTheNoticeAndThenThePictureWhole) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profile{ColorMode::k16, GlyphMode::kUnicode, true, true, false};
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  Emulator emulator(80, 25);
  Screen screen;
  screen.Fill(Cell{177, testing::Attr(1, 15)});
  std::string out;
  renderer.Render(screen, CursorState{1, 1, false}, out);
  emulator.Feed(out);

  // The sizes pass through each layout: the notice, the whole picture on a larger terminal, the
  // top 24 rows, and the whole picture at its own size.
  for (const Size size : {Size{50, 12}, Size{120, 40}, Size{80, 24}, Size{80, 25}}) {
    renderer.Resize(size.columns, size.rows);
    emulator.Resize(size.columns, size.rows);
    out.clear();
    renderer.Render(screen, CursorState{1, 1, false}, out);
    emulator.Feed(out);
    if (renderer.layout() == Renderer::Layout::kNotice) {
      const auto lines = Renderer::NoticeLines(size.columns, size.rows);
      // For 12 rows this is row 6. At 50 columns the notice is a single line of 47 characters,
      // centred, so it is searched for within the row.
      const std::string row = emulator.RowText((size.rows - 2) / 2 + 1);
      EXPECT_NE(row.find(lines[0]), std::string::npos) << row;
      EXPECT_EQ(emulator.RowText(1), std::string(size.columns, ' '));
    } else {
      EXPECT_TRUE(ShowsScreen(emulator, screen, profile, renderer.visible_rows()))
          << size.columns << "x" << size.rows;
    }
  }
}

TEST(EmulatorRoundTripTest, LeavingResetsColoursAndPutsTheCursorUnderThePicture) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const TerminalProfile profiles[] = {
      {ColorMode::kTrueColor, GlyphMode::kDecGraphics, false, false, true},
      {ColorMode::k256, GlyphMode::kUnicode, true, true, false, true},
  };
  for (const TerminalProfile& profile : profiles)
    for (const Size size : {Size{80, 25}, Size{100, 30}}) {
      const TerminalRecord record = testing::RecordFor(profile);
      Renderer renderer(record, size.columns, size.rows);
      Emulator emulator(size.columns, size.rows, profile.glyphs == GlyphMode::kUnicode);
      Screen screen;
      // Attr takes the background first, and 16 in the second number is blink: this is foreground
      // 14, blinking, on background 4. Colours or blink left on by the leave sequence would show
      // in the letters below.
      screen.Fill(Cell{205, testing::Attr(4, 30)});
      std::string out;
      renderer.Render(screen, CursorState{1, 1, false}, out);
      out += renderer.LeaveSequence();
      // In the line-drawing set q and x are the horizontal and vertical lines, so these two
      // letters would turn into lines if the set were still in force.
      out += "qx";  // what a shell prints next: plain letters in plain colours
      emulator.Feed(out);
      // On 100x30 this is row 26, just below the picture. On 80x25 there is no such row, so the
      // shell gets row 25 and the picture loses its last one.
      const int row = std::min(size.rows, kRows + 1);
      EXPECT_TRUE(emulator.cursor_visible());
      EXPECT_EQ(emulator.CursorRow(), row);
      EXPECT_EQ(emulator.CursorColumn(), 3);
      const testing::EmulatorCell cell = emulator.CellAt(1, row);
      EXPECT_EQ(cell.glyph, U'q');
      EXPECT_TRUE(cell.fg.is_default());
      EXPECT_TRUE(cell.bg.is_default());
      EXPECT_FALSE(cell.blink);
      // The rest of the shell's row is blank in the terminal's own colours,
      // whatever the picture had there; the rows above keep the picture.
      for (int column = 3; column <= size.columns; ++column) {
        const testing::EmulatorCell rest = emulator.CellAt(column, row);
        EXPECT_EQ(rest.glyph, U' ') << "column " << column;
        EXPECT_TRUE(rest.bg.is_default()) << "column " << column;
      }
      // Code 205 is a double line, which the line-drawing set does not have; that mode draws it as
      // a single line.
      EXPECT_EQ(emulator.GlyphAt(1, row - 1), profile.glyphs == GlyphMode::kUnicode ? U'═' : U'─')
          << "the picture stays";
    }
}

}  // namespace
}  // namespace kesmir
