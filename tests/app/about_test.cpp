#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "kesmir/toolkit.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::AppTest;
using testing::Attr;
using testing::kDoubleBox;
using testing::kRuleBox;
using testing::Paint;
using testing::PaintBlock;
using testing::PaintBox;
using testing::SameCells;

constexpr std::uint8_t kBlackOnBlue = Attr(1, 0);
constexpr std::uint8_t kBlueOnBlue = Attr(1, 1);
constexpr std::uint8_t kBlueOnBlack = Attr(0, 1);
constexpr std::uint8_t kGrey = Attr(7, 1);      // blue on light grey
constexpr std::uint8_t kLogo = Attr(122, 117);  // blinking magenta on green
constexpr std::uint8_t kBlack = Attr(0, 0);

constexpr std::uint8_t kFull = 219;
constexpr std::uint8_t kUpperHalf = 223;

bool IsLetterCell(const Cell& c) {
  return c.attr == kLogo && (c.code == kFull || c.code == kUpperHalf);
}

// The logo rows 5-10, columns 6-38, as a person sees them: full and upper
// half blocks, everything else blank.
std::string LogoPicture(const Screen& s) {
  std::string out;
  for (int row = 5; row <= 10; ++row) {
    out += "  ";
    for (int column = 6; column <= 38; ++column) {
      const Cell& c = s.at(column, row);
      out += !IsLetterCell(c) ? " " : c.code == kFull ? "\u2588" : "\u2580";
    }
    out += "\n";
  }
  return out;
}

// The finished about screen, region by region, for a call made with
// `entry_attr` in force. The two parts whose shapes and wording are free,
// the logo letters and the panel notice, are taken from `actual` where it
// holds cells of their kind; their own tests hold them to their rules.
Screen ExpectedAbout(std::uint8_t entry_attr, const Screen& actual, std::size_t caption_length) {
  Screen s;
  // Outer frame, black lines on blue, and row 25 in the entry colours.
  PaintBox(s, 1, 1, 80, 24, kDoubleBox, kBlackOnBlue);
  PaintBlock(s, 1, 80, 25, 25, 32, entry_attr);

  // The shaded ring and the inner frame.
  PaintBlock(s, 2, 79, 2, 23, 176, kBlueOnBlack);
  PaintBox(s, 4, 3, 77, 22, kRuleBox, kGrey);

  // Left panel: black, the logo field, the bars and the features box.
  PaintBlock(s, 5, 39, 4, 21, 219, kBlackOnBlue);
  PaintBlock(s, 6, 37, 4, 10, 196, kLogo);
  for (int row = 5; row <= 10; ++row)
    for (int column = 6; column <= 38; ++column)
      if (IsLetterCell(actual.at(column, row))) s.at(column, row) = actual.at(column, row);
  PaintBlock(s, 6, 38, 11, 11, 0, kGrey);
  PaintBlock(s, 6, 38, 12, 12, 0, kBlueOnBlack);
  PaintBlock(s, 6, 38, 21, 21, 0, kBlueOnBlack);
  PaintBox(s, 6, 13, 38, 20, kRuleBox, kGrey);
  PaintBlock(s, 7, 36, 14, 19, 178, kBlack);
  Paint(s, 8, 14, "\x16 Creates a menu driven      ", kGrey);
  Paint(s, 8, 15, "      programs.               ", kGrey);
  Paint(s, 8, 16, "\x16 Provides powers to design  ", kGrey);
  Paint(s, 8, 17, "      screens.                ", kGrey);
  Paint(s, 8, 18, "\x16 Contributes to programming ", kGrey);
  Paint(s, 8, 19, "      skills.                 ", kGrey);

  // Right panel: blue, the title panel frame with its blue inner sides.
  PaintBlock(s, 40, 76, 4, 21, 219, kBlueOnBlue);
  PaintBlock(s, 44, 44, 6, 19, 219, kBlueOnBlack);
  PaintBlock(s, 72, 72, 6, 19, 219, kBlueOnBlack);
  PaintBox(s, 43, 5, 73, 20, kRuleBox, kGrey);
  Paint(s, 45, 5, "         Orvalune         ", kBlackOnBlue);
  Paint(s, 45, 6, "\xFE", kBlackOnBlue);
  PaintBlock(s, 46, 70, 6, 6, 205, kBlackOnBlue);
  Paint(s, 71, 6, "\xFE", kBlackOnBlue);
  for (std::size_t i = 0; i < caption_length; ++i) {
    s.at(48 + static_cast<int>(i), 6) =
        Cell{actual.at(48 + static_cast<int>(i), 6).code, kBlackOnBlue};
  }
  for (int column = 48; column <= 72 && actual.at(column, 8).attr == kBlackOnBlue; ++column) {
    s.at(column, 8) = actual.at(column, 8);
  }
  for (int row = 9; row <= 19; ++row) {
    if (row == 16) continue;
    for (int column = 45; column <= 71; ++column) {
      s.at(column, row) = Cell{actual.at(column, row).code, kGrey};
    }
  }
  PaintBlock(s, 45, 71, 16, 16, 0, kBlueOnBlue);
  return s;
}

class AboutTest : public AppTest {
 protected:
  // Draws the about screen with the callers' colours in force, as a
  // command or the help screen does.
  void Show(std::uint8_t background = 7, std::uint8_t foreground = 1) {
    toolkit.SetColors(background, foreground);
    program.ShowAbout();
  }
};

TEST_F(AboutTest, MatchesItsRegionsCellForCell) {
  Show();
  EXPECT_TRUE(SameCells(screen(), ExpectedAbout(kGrey, screen(), program.TextBuffer.size())))
      << LogoPicture(screen());
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.TextAttr(), kBlueOnBlack);
  // It only draws: no key is read and nothing is presented.
  EXPECT_EQ(backend.presents(), 0);
}

struct EntryCase {
  const char* name;
  std::function<void(Console&, Toolkit&)> before;
  std::uint8_t entry_attr;
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class AboutEntryTest : public AppTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(AboutEntryTest, OnlyRowTwentyFiveKeepsTheColoursFoundAtEntry) {
  GetParam().before(console, toolkit);
  program.ShowAbout();
  EXPECT_TRUE(SameCells(screen(),
                        ExpectedAbout(GetParam().entry_attr, screen(), program.TextBuffer.size())));
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 25);
}

void Untouched(Console&, Toolkit&) {}

void AfterTheWorkScreenBackdrop(Console&, Toolkit& t) {
  t.SetColors(1, 15);
  t.FillBackdrop();
}

void LitteredInBlinkingColours(Console& c, Toolkit& t) {
  t.SetColors(4, 14);
  for (int i = 0; i < 1999; ++i) c.WriteText(static_cast<std::uint8_t>(33 + i % 90));
  c.MoveCursor(3, 17);
  t.SetColors(5, 26);
}

void ScrolledAtTheParkedCursor(Console& c, Toolkit& t) {
  t.SetColors(7, 1);
  t.ParkCursor();
  c.WriteText(Text{"x\r\n"});
}

INSTANTIATE_TEST_SUITE_P(EntryStates, AboutEntryTest,
                         ::testing::Values(EntryCase{"fresh_console", Untouched, 7},
                                           EntryCase{"white_on_blue_backdrop",
                                                     AfterTheWorkScreenBackdrop, Attr(1, 15)},
                                           EntryCase{"littered_in_blinking_colours",
                                                     LitteredInBlinkingColours, Attr(5, 26)},
                                           EntryCase{"scrolled_at_the_parked_cursor",
                                                     ScrolledAtTheParkedCursor, Attr(7, 1)}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Cells of the finished screen that are easy to get wrong, written out.
struct Probe {
  const char* name;
  int first, last, row;
  std::string codes;  // one code per column, or one code for every column
  std::uint8_t attr;
  friend void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }
};

class AboutProbeTest : public AboutTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(AboutProbeTest, CellsAreAsDescribed) {
  Show();
  const Probe& p = GetParam();
  ASSERT_TRUE(p.codes.size() == 1 ||
              p.codes.size() == static_cast<std::size_t>(p.last - p.first + 1));
  for (int column = p.first; column <= p.last; ++column) {
    const std::size_t i = p.codes.size() == 1 ? 0 : static_cast<std::size_t>(column - p.first);
    ASSERT_LT(i, p.codes.size());
    EXPECT_EQ(screen().at(column, p.row), (Cell{static_cast<std::uint8_t>(p.codes[i]), p.attr}))
        << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Finished, AboutProbeTest,
    ::testing::Values(
        Probe{"title_centred_nine_blanks_each_side", 45, 70, 5, "         Orvalune         ",
              kBlackOnBlue},
        Probe{"title_frame_edge_left_of_title", 43, 44, 5, "\xD6\xC4", kGrey},
        Probe{"title_frame_edge_right_of_title", 71, 73, 5, "\xC4\xC4\xB7", kGrey},
        Probe{"bottom_half_block_bar_covered", 43, 73, 20,
              std::string("\xD3") + std::string(29, '\xC4') + "\xBD", kGrey},
        Probe{"left_blue_side_of_the_title_panel", 44, 44, 6, "\xDB", kBlueOnBlack},
        Probe{"right_blue_side_of_the_title_panel", 72, 72, 19, "\xDB", kBlueOnBlack},
        Probe{"second_marker_ends_the_rule", 70, 71, 6, "\xCD\xFE", kBlackOnBlue},
        Probe{"bullet_row_14_ends_at_36", 8, 36, 14, "\x16 Creates a menu driven      ", kGrey},
        Probe{"bullet_row_16_ends_at_36", 8, 36, 16, "\x16 Provides powers to design  ", kGrey},
        Probe{"bullet_row_18_ends_at_36", 8, 36, 18, "\x16 Contributes to programming ", kGrey},
        Probe{"black_interior_right_of_bullet_row_14", 37, 37, 14, "\xDB", kBlackOnBlue},
        Probe{"black_interior_right_of_bullet_row_18", 37, 37, 18, "\xDB", kBlackOnBlue},
        Probe{"plain_rows_reach_column_37", 37, 37, 17, " ", kGrey},
        Probe{"black_column_7_of_the_feature_rows", 7, 7, 19, "\xB2", kBlack},
        Probe{"blue_bar_between_the_notice_blocks", 45, 71, 16, std::string(1, '\0'), kBlueOnBlue},
        Probe{"grey_bar_under_the_logo", 6, 38, 11, std::string(1, '\0'), kGrey},
        Probe{"logo_field_on_row_4", 6, 37, 4, "\xC4", kLogo}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AboutTest, NoHalfBlockOfTheTitleBarsSurvives) {
  Show();
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      EXPECT_NE(screen().at(column, row).code, 220) << "(" << column << "," << row << ")";
}

// The logo: four block letters over rows 5-10, drawn as strokes of full
// blocks one pair wide and upper half blocks a whole number of pairs wide.
class LogoTest : public AboutTest {
 protected:
  void SetUp() override { Show(); }

  // The columns 6-38 that hold a letter cell on any of rows 5-10, grouped
  // into runs of neighbouring columns: the letters, left to right.
  std::vector<std::pair<int, int>> Letters() const {
    std::vector<std::pair<int, int>> letters;
    for (int column = 6; column <= 38; ++column) {
      bool used = false;
      for (int row = 5; row <= 10; ++row) used = used || IsLetterCell(screen().at(column, row));
      if (!used) continue;
      if (!letters.empty() && letters.back().second == column - 1) {
        letters.back().second = column;
      } else {
        letters.emplace_back(column, column);
      }
    }
    return letters;
  }
};

TEST_F(LogoTest, EveryCellIsFieldPanelOrStroke) {
  for (int row = 4; row <= 10; ++row) {
    for (int column = 5; column <= 39; ++column) {
      const Cell& c = screen().at(column, row);
      const bool field = column >= 6 && column <= 37;
      const bool may_hold_letter = row >= 5 && column >= 6 && column <= 38;
      const bool ok = (may_hold_letter && IsLetterCell(c)) || (field && c == Cell{196, kLogo}) ||
                      (!field && c == Cell{219, kBlackOnBlue});
      EXPECT_TRUE(ok) << "(" << column << "," << row << ") " << int(c.code) << "/" << int(c.attr)
                      << "\n"
                      << LogoPicture(screen());
    }
  }
}

TEST_F(LogoTest, FullBlocksStandOnRowsFiveToNineAndHalfBlocksOnFiveSevenTen) {
  for (int row = 5; row <= 10; ++row) {
    for (int column = 6; column <= 38; ++column) {
      const Cell& c = screen().at(column, row);
      if (!IsLetterCell(c)) continue;
      if (c.code == kFull) {
        EXPECT_LE(row, 9) << "(" << column << "," << row << ")\n" << LogoPicture(screen());
      } else {
        EXPECT_TRUE(row == 5 || row == 7 || row == 10) << "(" << column << "," << row << ")\n"
                                                       << LogoPicture(screen());
      }
    }
  }
}

TEST_F(LogoTest, StrokesAreWholePairsWide) {
  // Along a row, every run of one glyph is built of whole pairs.
  for (int row = 5; row <= 10; ++row) {
    int column = 6;
    while (column <= 38) {
      const Cell& c = screen().at(column, row);
      int end = column;
      while (end + 1 <= 38 && IsLetterCell(c) && screen().at(end + 1, row) == c) ++end;
      if (IsLetterCell(c)) {
        EXPECT_EQ((end - column + 1) % 2, 0)
            << "row " << row << " columns " << column << "-" << end << "\n"
            << LogoPicture(screen());
      }
      column = end + 1;
    }
  }
}

TEST_F(LogoTest, FourLettersOneFieldColumnApartTheLastReachingColumn38) {
  const auto letters = Letters();
  ASSERT_EQ(letters.size(), 4u) << LogoPicture(screen());
  for (std::size_t i = 1; i < letters.size(); ++i) {
    EXPECT_EQ(letters[i].first, letters[i - 1].second + 2) << "letter " << i + 1 << "\n"
                                                           << LogoPicture(screen());
    const int gap = letters[i].first - 1;
    for (int row = 5; row <= 10; ++row) EXPECT_EQ(screen().at(gap, row), (Cell{196, kLogo}));
  }
  EXPECT_EQ(letters.front().first, 6);
  EXPECT_EQ(letters.back().second, 38);
}

TEST_F(LogoTest, EveryLetterHasAStemAndSpansTheCapLineToTheFoot) {
  for (const auto& [first, last] : Letters()) {
    bool top = false, foot = false, stem = false;
    for (int column = first; column <= last; ++column) {
      top = top || IsLetterCell(screen().at(column, 5));
      foot = foot || IsLetterCell(screen().at(column, 10));
      for (int row = 5; row <= 9; ++row) stem = stem || screen().at(column, row).code == kFull;
    }
    EXPECT_TRUE(top && foot && stem) << "letter at columns " << first << "-" << last << "\n"
                                     << LogoPicture(screen());
  }
}

// The notice of the title panel: its wording is this product's own; its
// places, lengths and colours are fixed.
TEST_F(AboutTest, NoticeCaptionIsLeftInTheScratchTextAndShownOnTheRule) {
  Show();
  const Text& caption = program.TextBuffer;
  ASSERT_FALSE(caption.empty());
  ASSERT_LE(caption.size(), 23u);  // the marker at column 71 stays visible
  EXPECT_EQ(screen().RowText(6, 48, 47 + static_cast<int>(caption.size())), caption);
  for (int column = 48; column < 48 + static_cast<int>(caption.size()); ++column)
    EXPECT_EQ(screen().at(column, 6).attr, kBlackOnBlue);
  EXPECT_EQ(screen().at(71, 6), (Cell{254, kBlackOnBlue}));
}

TEST_F(AboutTest, NoticeLinesArePrintableAndFillTheirPlaces) {
  Show();
  // Row 8: a line of at most 25 characters from column 48, black on blue,
  // inside the panel frame.
  int length = 0;
  while (48 + length <= 72 && screen().at(48 + length, 8).attr == kBlackOnBlue) ++length;
  EXPECT_GT(length, 0);
  EXPECT_LE(length, 25);
  for (int column = 48 + length; column <= 72; ++column)
    EXPECT_EQ(screen().at(column, 8).code, 219) << "column " << column;
  // Rows 9-15 and 17-19: a solid block of grey lines, 27 characters each.
  int words = 0;
  for (int row = 9; row <= 19; ++row) {
    if (row == 16) continue;
    for (int column = 45; column <= 71; ++column) {
      const Cell& c = screen().at(column, row);
      EXPECT_EQ(c.attr, kGrey) << "(" << column << "," << row << ")";
      EXPECT_TRUE(c.code >= 32 && c.code <= 126) << "(" << column << "," << row << ")";
      words += c.code != 32;
    }
  }
  EXPECT_GT(words, 0);
  // Nothing of the block spills over the frame's inner sides; only the row
  // 8 line may reach column 72.
  for (int row = 6; row <= 19; ++row) {
    if (row == 8) continue;
    EXPECT_EQ(screen().at(44, row).code, 219) << "row " << row;
    EXPECT_EQ(screen().at(72, row).code, 219) << "row " << row;
  }
}

}  // namespace
}  // namespace kesmir
