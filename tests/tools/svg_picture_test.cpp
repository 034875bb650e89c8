/*
 * Checks the SVG drawn from text screens by reading it back, and the bar shapes of line glyphs on
 * their own. The picture tests paint a Screen, pass it to ScreenToSvg and let ReadSvg turn the
 * markup back into cells with colours and glyphs; where exact markup matters, they search the
 * string itself. The glyph tests work without any SVG: they lay a glyph's bars on a grid and
 * compare its edges and connected pieces with a table. The timeline test cuts an animation into
 * its frames and counts the cells each one draws. Screen positions count from 1 but SVG
 * coordinates from 0, so column 12 starts 11 cell widths in.
 */
#include "svg_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "picture_reader.h"
#include "screen_test.h"

namespace kesmir::testing {
namespace {

using shot::kCellHeight;
using shot::kCellWidth;

// The default cursor for Picture: being invisible, it puts no cursor shape into pictures whose
// tests are about cells alone.
const CursorState kHidden{1, 1, false};

ReadPicture Picture(const Screen& screen, const CursorState& cursor = kHidden,
                    const shot::PictureOptions& options = {}) {
  return ReadSvg(shot::ScreenToSvg(screen, cursor, options));
}

// ---- line glyphs: bars that meet their neighbours -------------------------

// A line glyph rasterised on its cell's unit grid.
struct Raster {
  // Indexed row first, lit[y][x], the reverse of the (x, y) order in which the methods take
  // positions.
  std::array<std::array<bool, kCellWidth>, kCellHeight> lit{};

  // Overlapping bars simply merge, since a unit is only ever set. The checked at() makes a bar
  // that leaves the cell throw instead of writing outside the grid; a negative coordinate turns
  // into a huge index and throws as well.
  explicit Raster(std::uint8_t code) {
    for (const shot::Bar& bar : shot::LineGlyphBars(code)) {
      for (int y = bar.y; y < bar.y + bar.height; ++y)
        for (int x = bar.x; x < bar.x + bar.width; ++x) lit.at(y).at(x) = true;
    }
  }
  std::string Top() const { return Line(0, 0, 1, 0, kCellWidth); }
  std::string Bottom() const { return Line(0, kCellHeight - 1, 1, 0, kCellWidth); }
  std::string Left() const { return Line(0, 0, 0, 1, kCellHeight); }
  std::string Right() const { return Line(kCellWidth - 1, 0, 0, 1, kCellHeight); }

  // Walks n units from (x, y) in steps of (dx, dy) and spells them as '#' for lit and '.' for
  // unlit, so a failed comparison prints the edge's pattern. The indexing is unchecked: start,
  // step and n must stay inside the cell.
  std::string Line(int x, int y, int dx, int dy, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out += lit[y + i * dy][x + i * dx] ? '#' : '.';
    return out;
  }

  // Counts connected areas by flood fill: each lit unit not yet seen starts a new piece, and the
  // inner loop marks all that can be reached from it. Only the four side neighbours connect, so
  // strokes that touch just at a corner count as two.
  int Components() const {
    std::array<std::array<bool, kCellWidth>, kCellHeight> seen{};
    int count = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (!lit[y][x] || seen[y][x]) continue;
        ++count;
        std::vector<std::pair<int, int>> stack{{x, y}};
        // Units are marked when pushed, not when popped; otherwise one with several lit neighbours
        // could go onto the stack more than once.
        seen[y][x] = true;
        while (!stack.empty()) {
          const auto [cx, cy] = stack.back();
          stack.pop_back();
          for (const auto& [nx, ny] :
               {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}}) {
            // The bounds check has to come before the lookups below, because a neighbour of an
            // edge unit may have coordinate -1 or lie one past the end.
            if (nx < 0 || ny < 0 || nx >= kCellWidth || ny >= kCellHeight) continue;
            if (lit[ny][nx] && !seen[ny][nx]) {
              seen[ny][nx] = true;
              stack.emplace_back(nx, ny);
            }
          }
        }
      }
    }
    return count;
  }
};

// What one glyph should look like. The arm values are also used as indices into the three-entry
// edge tables of the test below, so they must stay within 0 to 2.
struct LineCase {
  std::uint8_t code;
  int up, down, left, right;  // 0 none, 1 single, 2 double
  int pieces;                 // separate strokes the glyph is drawn with
};

// Every line glyph of the code page: its arms, and how many separate
// strokes it has (a double corner is two nested corners, ╬ four).
constexpr LineCase kLineCases[] = {
    {179, 1, 1, 0, 0, 1}, {180, 1, 1, 1, 0, 1}, {181, 1, 1, 2, 0, 1}, {182, 2, 2, 1, 0, 2},
    {183, 0, 2, 1, 0, 1}, {184, 0, 1, 2, 0, 1}, {185, 2, 2, 2, 0, 3}, {186, 2, 2, 0, 0, 2},
    {187, 0, 2, 2, 0, 2}, {188, 2, 0, 2, 0, 2}, {189, 2, 0, 1, 0, 1}, {190, 1, 0, 2, 0, 1},
    {191, 0, 1, 1, 0, 1}, {192, 1, 0, 0, 1, 1}, {193, 1, 0, 1, 1, 1}, {194, 0, 1, 1, 1, 1},
    {195, 1, 1, 0, 1, 1}, {196, 0, 0, 1, 1, 1}, {197, 1, 1, 1, 1, 1}, {198, 1, 1, 0, 2, 1},
    {199, 2, 2, 0, 1, 2}, {200, 2, 0, 0, 2, 2}, {201, 0, 2, 0, 2, 2}, {202, 2, 0, 2, 2, 3},
    {203, 0, 2, 2, 2, 3}, {204, 2, 2, 0, 2, 3}, {205, 0, 0, 2, 2, 2}, {206, 2, 2, 2, 2, 4},
    {207, 1, 0, 2, 2, 2}, {208, 2, 0, 1, 1, 1}, {209, 0, 1, 2, 2, 2}, {210, 0, 2, 1, 1, 1},
    {211, 2, 0, 0, 1, 1}, {212, 1, 0, 0, 2, 1}, {213, 0, 1, 0, 2, 1}, {214, 0, 2, 0, 1, 1},
    {215, 2, 2, 1, 1, 1}, {216, 1, 1, 2, 2, 1}, {217, 1, 0, 1, 0, 1}, {218, 0, 1, 0, 1, 1},
};

TEST(LineGlyphTest, EveryArmMeetsItsNeighbourAndNothingElseLeavesTheCell) {
  // What crosses a cell edge: nothing, the single line of │ and ─, or the
  // double line of ║ and ═. A neighbour's arm lines up only if every glyph
  // crosses its edges in exactly one of these ways.
  const Raster single_v(179), double_v(186), single_h(196), double_h(205);
  const std::string none_v(kCellWidth, '.'), none_h(kCellHeight, '.');
  // Position 0, 1 or 2 is the pattern for an arm of that value, taken from the plain lines
  // themselves and not written out, so the test does not depend on where in the cell the bars run.
  const std::array<std::string, 3> vertical = {none_v, single_v.Top(), double_v.Top()};
  const std::array<std::string, 3> horizontal = {none_h, single_h.Left(), double_h.Left()};
  // One pattern serves both opposite edges, so │ must leave the top and bottom at the same
  // columns, and ═ the left and right at the same rows. If single and double looked alike, the
  // table could not tell a wrong arm from a right one.
  ASSERT_EQ(single_v.Top(), single_v.Bottom());
  ASSERT_EQ(double_h.Left(), double_h.Right());
  ASSERT_NE(single_v.Top(), double_v.Top());

  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    const Raster glyph(c.code);
    // Code 201 (╔), for example, has arms 0, 2, 0, 2: its top and left edges must be blank, its
    // bottom must match ║ and its right ═, and its two nested corners must give two pieces.
    EXPECT_EQ(glyph.Top(), vertical[c.up]);
    EXPECT_EQ(glyph.Bottom(), vertical[c.down]);
    EXPECT_EQ(glyph.Left(), horizontal[c.left]);
    EXPECT_EQ(glyph.Right(), horizontal[c.right]);
    EXPECT_EQ(glyph.Components(), c.pieces);
  }
}

TEST(LineGlyphTest, BarsStayInsideTheCell) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const auto bars = shot::LineGlyphBars(static_cast<std::uint8_t>(code));
    // Exactly the codes 179 to 218 have bars; an empty list is the answer for every other code.
    EXPECT_EQ(bars.empty(), code < 179 || code > 218) << code;
    for (const shot::Bar& bar : bars) {
      EXPECT_GE(bar.x, 0) << code;
      EXPECT_GE(bar.y, 0) << code;
      EXPECT_GT(bar.width, 0) << code;
      EXPECT_GT(bar.height, 0) << code;
      // The far edge is exclusive, so a bar may end exactly at the cell's width or height, as an
      // arm that reaches its neighbour does.
      EXPECT_LE(bar.x + bar.width, kCellWidth) << code;
      EXPECT_LE(bar.y + bar.height, kCellHeight) << code;
    }
  }
}

// ---- cells: colours, glyphs, blanks -----------------------------------------

TEST(PictureTest, EveryCellHasExactlyOneBackground) {
  // The casts keep only the low eight bits, so the products may run past 255: column 80 of row 25
  // gets code 585 - 512 = 73. The attribute changes every three columns, and a step of 17 moves
  // both its background and its foreground half.
  Screen screen = BlankScreen();
  // Some variety, so that the runs break in many places.
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      screen.at(column, row) = Cell{static_cast<std::uint8_t>(column * 7 + row),
                                    static_cast<std::uint8_t>((column / 3 + row) * 17)};
  const ReadPicture picture = Picture(screen);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
      const ReadCell& cell = picture.at(column, row);
      // A count of one rules out both a gap between two runs (0) and an overlap of them (2), which
      // the colour check alone could miss.
      EXPECT_EQ(cell.backgrounds, 1);
      EXPECT_EQ(cell.background, shot::kPalette[Background(screen.at(column, row).attr)]);
    }
  }
  EXPECT_EQ(picture.element_counts.count("text.mismatched"), 0u);
}

struct ColourCase {
  std::uint8_t attr;
  const char* background;
  const char* foreground;
};

// The low four bits of an attribute pick the foreground, the next three the background, and the
// top bit is blink. 0xDA is thus foreground 10, background 5 and blinking, while 0xF0 has
// background 7, not 15.
TEST(PictureTest, AttributesTakeThePcPaletteAndBlinkShowsItsForeground) {
  const ColourCase cases[] = {
      {0x17, "#0000AA", "#AAAAAA"},  // PC 1 is blue, not ANSI red
      {0x41, "#AA0000", "#0000AA"},  // PC 4 is red
      {0x06, "#000000", "#AA5500"},  // brown, not dark yellow
      {0x3E, "#00AAAA", "#FFFF55"},  // cyan under yellow
      {0x78, "#AAAAAA", "#555555"},  // dark grey
      {0xDA, "#AA00AA", "#55FF55"},  // blinking light green on magenta
      {0xA5, "#00AA00", "#AA00AA"},  // blinking magenta on green
      {0xF0, "#AAAAAA", "#000000"},  // the blink bit never brightens the background
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE("attr " + std::to_string(c.attr));
    Screen screen = BlankScreen();
    screen.at(10, 5) = Cell{'X', c.attr};  // a letter
    screen.at(11, 5) = Cell{205, c.attr};  // a line
    screen.at(12, 5) = Cell{177, c.attr};  // a shade
    screen.at(13, 5) = Cell{219, c.attr};  // a block
    const ReadPicture picture = Picture(screen);
    // The same two colours must come back from all four kinds of glyph painted above.
    for (int column = 10; column <= 13; ++column) {
      EXPECT_EQ(picture.at(column, 5).background, c.background) << column;
      EXPECT_EQ(picture.at(column, 5).foreground, c.foreground) << column;
    }
  }
}

TEST(PictureTest, GlyphsAreCodePage437AndBlanksDrawNothing) {
  struct GlyphCase {
    std::uint8_t code;
    char32_t glyph;  // 0: a blank cell, no glyph element
  };
  const GlyphCase cases[] = {
      {'A', U'A'},      {'<', U'<'},      {'>', U'>'},      {'&', U'&'},      {'"', U'"'},
      {24, U'\u2191'},  {25, U'\u2193'},  {16, U'\u25BA'},  {22, U'\u25AC'},  {254, U'\u25A0'},
      {1, U'\u263A'},   {127, U'\u2302'}, {201, U'\u2554'}, {196, U'\u2500'}, {186, U'\u2551'},
      {176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'}, {219, U'\u2588'}, {220, U'\u2584'},
      {221, U'\u258C'}, {222, U'\u2590'}, {223, U'\u2580'}, {0, 0},           {32, 0},
      {255, 0},
  };
  Screen screen = BlankScreen(0x1F);
  int column = 1;
  for (const GlyphCase& c : cases) {
    screen.at(column, 3) = Cell{c.code, 0x1F};
    // The 26 cases land on columns 1, 3, 5 up to 51, so they fit one row. The reading loop below
    // must take the same steps to meet each case at its own cell.
    column += 2;  // a blank between, so that no two glyphs share a run
  }
  const ReadPicture picture = Picture(screen);
  column = 1;
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    const ReadCell& cell = picture.at(column, 3);
    EXPECT_EQ(static_cast<std::uint32_t>(cell.glyph), static_cast<std::uint32_t>(c.glyph));
    // A blank needs both checks: no glyph character and no element drawn for it, while its
    // background is still painted.
    EXPECT_EQ(cell.glyphs, c.glyph == 0 ? 0 : 1);
    EXPECT_EQ(cell.background, "#0000AA");
    column += 2;
  }
}

TEST(PictureTest, MarkupCharactersAreEscaped) {
  Screen screen = BlankScreen();
  // The painted text holds a literal "&amp;", which must come out as "&amp;amp;"; output that took
  // it for an existing entity and left it alone would read back as a single '&'.
  Paint(screen, 1, 1, "<a href=\"x\">&amp;</a>", 0x07);
  const std::string svg = shot::ScreenToSvg(screen, kHidden, {"Tom & \"Jerry\" <1>"});
  const std::size_t text = svg.find("<text");
  ASSERT_NE(text, std::string::npos);
  // The first '>' after "<text" ends the opening tag, and the content starts one past it. This
  // relies on no attribute of that tag holding a bare '>'.
  const std::size_t content = svg.find('>', text) + 1;
  const std::string inside = svg.substr(content, svg.find("</text>", content) - content);
  // "a" and "href" stand together because the blank between them is not drawn; the reading back
  // below shows that the characters after it still keep their columns.
  EXPECT_EQ(inside, "&lt;ahref=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;");
  EXPECT_NE(svg.find("<title>Tom &amp; &quot;Jerry&quot; &lt;1&gt;</title>"), std::string::npos);
  // Read back, each character is where it was written.
  const ReadPicture picture = Picture(screen);
  const std::string row = "<a href=\"x\">&amp;</a>";
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == ' ') continue;
    EXPECT_EQ(picture.at(static_cast<int>(i) + 1, 1).glyph, static_cast<char32_t>(row[i])) << i;
  }
}

TEST(PictureTest, RunsOfOneGlyphAndColourBecomeOneShape) {
  Screen screen = BlankScreen();
  PaintBlock(screen, 1, 80, 1, 1, 219, 0x01);   // █ across a whole row
  PaintBlock(screen, 1, 40, 2, 2, 177, 0x1F);   // ▒ in one colour ...
  PaintBlock(screen, 41, 80, 2, 2, 177, 0x1E);  // ... then another
  PaintBlock(screen, 1, 4, 3, 3, 221, 0x07);    // ▌ does not join: gaps between
  const std::string svg = shot::ScreenToSvg(screen, kHidden);
  const ReadPicture picture = ReadSvg(svg);
  EXPECT_EQ(picture.element_counts.at("rect.g2588"), 1);
  // The literal sizes fix the scale too: 80 columns make 800 units, so a cell is 10 wide and 20
  // high.
  EXPECT_NE(svg.find("class=\"g2588\" x=\"0\" y=\"0\" width=\"800\" height=\"20\""),
            std::string::npos);
  // Two shapes, since the foreground changes at column 41. The background stays blue across that
  // change, so row 2 still needs just one background rect.
  EXPECT_EQ(picture.element_counts.at("rect.g2592"), 2);
  EXPECT_EQ(picture.element_counts.at("rect.g258C"), 4);
  EXPECT_EQ(picture.at(40, 2).foreground, "#FFFFFF");
  EXPECT_EQ(picture.at(41, 2).foreground, "#FFFF55");
  // Each shade colour has its own pattern, defined once.
  EXPECT_NE(svg.find("<pattern id=\"p2592-FFFFFF\""), std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"p2592-FFFF55\""), std::string::npos);
  // Background runs: one rect for each of the rows 1-25 here (row 2 is
  // blue, the others black).
  EXPECT_EQ(picture.element_counts.at("rect.bg"), kRows);
}

TEST(PictureTest, HalfBlocksPaintTheirHalfOfTheCell) {
  Screen screen = BlankScreen();
  screen.at(3, 4) = Cell{223, 0x07};  // ▀
  screen.at(5, 4) = Cell{220, 0x07};  // ▄
  screen.at(7, 4) = Cell{222, 0x07};  // ▐
  const std::string svg = shot::ScreenToSvg(screen, kHidden);
  const int top = 3 * kCellHeight;
  // Looks for the class and the four numbers as one string, so it also depends on the order in
  // which the attributes are written.
  auto has = [&](const char* cls, int x, int y, int w, int h) {
    const std::string rect = std::string("class=\"") + cls + "\" x=\"" + std::to_string(x) +
                             "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
                             "\" height=\"" + std::to_string(h) + "\"";
    return svg.find(rect) != std::string::npos;
  };
  // With cells of 10 by 20, row 4 starts at y 60: ▀ in column 3 is at (20, 60), ▄ in column 5 at
  // (40, 70), both 10 by 10, and ▐ in column 7 at (65, 60), 5 by 20.
  EXPECT_TRUE(has("g2580", 2 * kCellWidth, top, kCellWidth, kCellHeight / 2));
  EXPECT_TRUE(has("g2584", 4 * kCellWidth, top + kCellHeight / 2, kCellWidth, kCellHeight / 2));
  EXPECT_TRUE(has("g2590", 6 * kCellWidth + kCellWidth / 2, top, kCellWidth / 2, kCellHeight));
}

TEST(PictureTest, TheCursorShowsOnlyWhenVisibleAndWanted) {
  Screen screen = BlankScreen();
  screen.at(12, 7) = Cell{'k', 0x1E};
  const CursorState visible{12, 7, true};
  const ReadPicture shown = Picture(screen, visible);
  ASSERT_EQ(shown.cursors.size(), 1u);
  EXPECT_EQ(shown.cursors[0].at("x"), std::to_string(11 * kCellWidth));
  // The integer division finds the row whatever the cursor's height within the cell: any y from
  // 120 to 139 gives 6, which is row 7.
  EXPECT_EQ(std::stoi(shown.cursors[0].at("y")) / kCellHeight, 6);
  EXPECT_EQ(shown.cursors[0].at("fill"), "#FFFF55");  // the cell's foreground
  // The cursor is left out for either of two reasons: the screen's own state hides it, or the
  // picture's options do not want it.
  EXPECT_TRUE(Picture(screen, {12, 7, false}).cursors.empty());
  EXPECT_TRUE(Picture(screen, visible, {"", false}).cursors.empty());
}

// ---- animations ---------------------------------------------------------------

TEST(TimelineTest, EachChangeDrawsOnlyWhatChangedAndShowsFromItsTime) {
  Screen first = BlankScreen(0x17);
  Screen second = first;
  Paint(second, 5, 5, "HI", 0x4F);
  const std::vector<shot::TimedScreen> frames = {
      {0, first}, {100, first} /* the same again: no frame of its own */, {500, second}};
  const std::string svg = shot::TimelineToSvg(frames, 20000);

  // Groups are numbered by the frames drawn, not by the entries given: the repeated screen at 100
  // takes no number, so the change at 500 is f1 and there is no f2.
  EXPECT_NE(svg.find("<g class=\"f0\">"), std::string::npos);
  EXPECT_NE(svg.find("<g class=\"f1\">"), std::string::npos);
  EXPECT_EQ(svg.find("<g class=\"f2\">"), std::string::npos);
  // f1 appears at 500 of 20000 ms and stays to the end of the loop.
  EXPECT_NE(svg.find(".f1{animation:f1 20000ms step-end infinite}"
                     "@keyframes f1{0%{visibility:hidden}2.5000%{visibility:visible}}"),
            std::string::npos);
  // The first frame draws all 2,000 cells; the second only its two.
  const std::size_t f1 = svg.find("<g class=\"f1\">");
  // The text is split where the second group opens, so each half is read as a fragment and its
  // cells can be counted apart from the other frame's.
  const ReadPicture whole = ReadSvg(svg.substr(0, f1));
  const ReadPicture change = ReadSvg(svg.substr(f1));
  int whole_cells = 0, changed_cells = 0;
  for (const ReadCell& cell : whole.cells) whole_cells += cell.backgrounds;
  for (const ReadCell& cell : change.cells) changed_cells += cell.backgrounds;
  EXPECT_EQ(whole_cells, kCellCount);
  // Only the cells of "H" and "I" differ between the screens; a frame that redrew its whole row or
  // screen would give a larger sum.
  EXPECT_EQ(changed_cells, 2);
  EXPECT_EQ(change.at(5, 5).glyph, U'H');
  EXPECT_EQ(change.at(6, 5).background, "#AA0000");
}

}  // namespace
}  // namespace kesmir::testing
