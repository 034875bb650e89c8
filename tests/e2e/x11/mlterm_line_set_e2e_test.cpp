// The DEC line-drawing set in mlterm, a real emulator that maps only 0x5f-0x7e under it and
// shows a box for every other byte: over a whole session typed into mlterm on a virtual X
// display, every byte the program sends while the line set is in force (shifted in with SO
// from G1, or designated into G0 with ESC ( 0) as a character must be one of those. Controls
// and escape sequences are not characters: the set never maps them, and REP stays under it so
// that what it repeats is the line glyph in every emulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "line_set_scanner.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

std::string Around(const std::string& out, std::size_t at) {
  std::string shown;
  const std::size_t from = at < 12 ? 0 : at - 12;
  for (std::size_t i = from; i < out.size() && i < at + 12; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    char hex[8];
    std::snprintf(hex, sizeof hex, i == at ? "[%02x] " : "%02x ", c);
    shown += hex;
  }
  return shown;
}

TEST(LineSetScanTest, FindsBytesOutsideTheSetWhileItIsInForce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t faults, ascii, high;
  };
  const Case cases[] = {
      {"line set bytes under SO", "\x1b)0\x0eqqqx\x0f", 0, 0, 0},
      {"text after SI", "\x1b)0\x0eqq\x0fKESMIR", 0, 0, 0},
      {"text under SO", "\x1b)0\x0eq K\x0f", 2, 2, 0},
      {"a cursor move under SO", "\x1b)0\x0eq\x1b[5;1Hq\x0f", 0, 0, 0},
      {"REP under SO", "\x1b)0\x0eq\x1b[9bx\x0f", 0, 0, 0},
      {"DEL under SO", "\x1b)0\x0eq\x7f\x0f", 1, 1, 0},
      {"text under ESC ( 0", "\x1b(0lqk\x1b(BAB\x1b(0A\x1b(B", 1, 1, 0},
      {"SO without the line set in G1", "\x0eKESMIR\x0f", 0, 0, 0},
      {"UTF-8 under SO", "\x1b)0\x0e\xe2\x95\x90\x0f", 3, 0, 3},
      {"a line feed under SO", "\x1b)0\x0eq\nq\x0f", 0, 0, 0},
  };
  for (const Case& c : cases) {
    testing::LineSetScanner faults;
    faults.Feed(c.bytes);
    EXPECT_EQ(faults.offsets().size(), c.faults) << c.name;
    EXPECT_EQ(faults.ascii(), c.ascii) << c.name;
    EXPECT_EQ(faults.high(), c.high) << c.name;
  }
}

// The work these tests wait for before they can pass in mlterm; empty when they pass now.

class MltermLineSetE2eTest : public ProgramInEmulator {};

TEST_F(MltermLineSetE2eTest, NoByteOutsideTheSetIsSentUnderItInTheReferenceSession) {
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator("mlterm")));
  if (IsSkipped()) return;  // the emulator is not installed
  // Down, Down, c, x, Enter, Enter, F1, Enter, the help animation, a key, q.
  for (const char* key : {"Down", "Down", "c", "x", "Return", "Return", "F1"})
    ASSERT_NO_FATAL_FAILURE(Type(key));
  ASSERT_NO_FATAL_FAILURE(Type("Return", 30000));  // the help animation runs to its end
  ASSERT_NO_FATAL_FAILURE(Type("space"));
  ASSERT_NO_FATAL_FAILURE(Type("q"));
  ASSERT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();

  const std::string out = Output();
  testing::LineSetScanner faults;
  faults.Feed(out);
  std::string first;
  for (std::size_t i = 0; i < faults.offsets().size() && i < 5; ++i)
    first +=
        "\n  at " + std::to_string(faults.offsets()[i]) + ": " + Around(out, faults.offsets()[i]);
  EXPECT_TRUE(faults.offsets().empty())
      << faults.offsets().size() << " characters outside 0x5f-0x7e under the line set, "
      << faults.ascii() << " of them ASCII text and " << faults.high() << " UTF-8, in "
      << out.size() << " bytes:" << first;
}

// The picture itself: in the title bar, row 2 from column 5 to 18 holds only blanks, which
// every emulator shows as the bar's grey; a byte sent under the line set that it does not map
// shows there as a box in mlterm. The middle half of the row's height is looked at, so that a
// border of a few pixels around the cells does not matter.
struct BlankCase {
  const char* emulator;
};

void PrintTo(const BlankCase& c, std::ostream* out) { *out << c.emulator; }

class BlankCellsE2eTest : public ProgramInEmulator,
                          public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankCellsE2eTest, BlanksOfTheTitleBarShowNothingButTheBar) {
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator(GetParam().emulator)));
  if (IsSkipped()) return;  // the emulator is not installed
  const std::optional<Picture> shot = Shot();
  ASSERT_TRUE(shot);
  const double cell_width = shot->width / 80.0, cell_height = shot->height / 25.0;
  const int left = static_cast<int>(4 * cell_width), right = static_cast<int>(18 * cell_width);
  const int top = static_cast<int>(1.25 * cell_height),
            bottom = static_cast<int>(1.75 * cell_height);
  const std::string bar = shot->rgb.substr(std::size_t{3} * (top * shot->width + left), 3);
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      ink += shot->rgb.compare(std::size_t{3} * (y * shot->width + x), 3, bar) != 0;
  EXPECT_EQ(ink, 0) << "pixels other than the bar's in " << right - left << "x" << bottom - top;
}

INSTANTIATE_TEST_SUITE_P(Emulators, BlankCellsE2eTest,
                         ::testing::Values(BlankCase{"xterm"}, BlankCase{"st"}, BlankCase{"mlterm"},
                                           BlankCase{"urxvt"}, BlankCase{"kitty"}),
                         [](const ::testing::TestParamInfo<BlankCase>& param_info) {
                           return std::string(param_info.param.emulator);
                         });

}  // namespace
}  // namespace kesmir::e2e::x11
