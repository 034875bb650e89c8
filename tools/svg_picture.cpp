// The SVG pictures of the screen: cells in layers, shared glyph shapes.
#include "svg_picture.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "kesmir/colours.h"
#include "kesmir/cp437.h"

namespace kesmir::shot {

namespace {

// The console's palette as "#RRGGBB".
constexpr std::array<std::array<char, 8>, 16> HexPalette() {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::array<std::array<char, 8>, 16> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Rgb& c = kPcRgb[i];
    out[i] = {'#',
              kDigits[c.red >> 4],
              kDigits[c.red & 15],
              kDigits[c.green >> 4],
              kDigits[c.green & 15],
              kDigits[c.blue >> 4],
              kDigits[c.blue & 15],
              '\0'};
  }
  return out;
}
constexpr std::array<std::array<char, 8>, 16> kHexPalette = HexPalette();

}  // namespace

const std::array<std::string_view, 16> kPalette = [] {
  std::array<std::string_view, 16> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::string_view(kHexPalette[i].data(), 7);
  return out;
}();

namespace {

using CellMask = std::bitset<kCellCount>;

constexpr std::string_view kFontFamily =
    "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace";
constexpr int kFontSize = 16;
constexpr int kBaseline = 15;  // from the top of the cell

// Line geometry inside a cell: a single line is a bar of kThickness units
// through the middle; a double line two such bars kGap apart.
constexpr int kThickness = 2;
constexpr int kGap = 2;

struct Band {
  int lo, hi;
};
constexpr int kMidX = kCellWidth / 2;
constexpr int kMidY = kCellHeight / 2;
constexpr Band kV1{kMidX - kThickness / 2, kMidX + kThickness / 2};
constexpr Band kVa{kMidX - kGap / 2 - kThickness, kMidX - kGap / 2};
constexpr Band kVb{kMidX + kGap / 2, kMidX + kGap / 2 + kThickness};
constexpr Band kH1{kMidY - kThickness / 2, kMidY + kThickness / 2};
constexpr Band kHa{kMidY - kGap / 2 - kThickness, kMidY - kGap / 2};
constexpr Band kHb{kMidY + kGap / 2, kMidY + kGap / 2 + kThickness};

// The arms of the line glyphs 179-218 in code order: up, down, left, right;
// 0 none, 1 single, 2 double.
constexpr std::array<std::array<std::uint8_t, 4>, 40> kArms = {{
    {1, 1, 0, 0},  // 179 │
    {1, 1, 1, 0},  // 180 ┤
    {1, 1, 2, 0},  // 181 ╡
    {2, 2, 1, 0},  // 182 ╢
    {0, 2, 1, 0},  // 183 ╖
    {0, 1, 2, 0},  // 184 ╕
    {2, 2, 2, 0},  // 185 ╣
    {2, 2, 0, 0},  // 186 ║
    {0, 2, 2, 0},  // 187 ╗
    {2, 0, 2, 0},  // 188 ╝
    {2, 0, 1, 0},  // 189 ╜
    {1, 0, 2, 0},  // 190 ╛
    {0, 1, 1, 0},  // 191 ┐
    {1, 0, 0, 1},  // 192 └
    {1, 0, 1, 1},  // 193 ┴
    {0, 1, 1, 1},  // 194 ┬
    {1, 1, 0, 1},  // 195 ├
    {0, 0, 1, 1},  // 196 ─
    {1, 1, 1, 1},  // 197 ┼
    {1, 1, 0, 2},  // 198 ╞
    {2, 2, 0, 1},  // 199 ╟
    {2, 0, 0, 2},  // 200 ╚
    {0, 2, 0, 2},  // 201 ╔
    {2, 0, 2, 2},  // 202 ╩
    {0, 2, 2, 2},  // 203 ╦
    {2, 2, 0, 2},  // 204 ╠
    {0, 0, 2, 2},  // 205 ═
    {2, 2, 2, 2},  // 206 ╬
    {1, 0, 2, 2},  // 207 ╧
    {2, 0, 1, 1},  // 208 ╨
    {0, 1, 2, 2},  // 209 ╤
    {0, 2, 1, 1},  // 210 ╥
    {2, 0, 0, 1},  // 211 ╙
    {1, 0, 0, 2},  // 212 ╘
    {0, 1, 0, 2},  // 213 ╒
    {0, 2, 0, 1},  // 214 ╓
    {2, 2, 1, 1},  // 215 ╫
    {1, 1, 2, 2},  // 216 ╪
    {1, 0, 1, 0},  // 217 ┘
    {0, 1, 0, 1},  // 218 ┌
}};

// The pieces of one rail of a double line, along an axis of `length`
// units. `back` and `ahead` say whether arms leave towards 0 and towards
// `length`; `near` and `far` are the weights of the cross arms on the
// rail's own side and on the other; `cross` holds the bands of the cross
// line: single, first rail, second rail. A double cross line on the rail's
// side cuts it; where the rail only goes one way it stops at the inner
// corner when its side has a double line, on the single line when its side
// has one, and otherwise reaches to the outer edge of the far side's line.
struct CrossBands {
  Band single, first, second;
};
std::vector<Band> RailPieces(int length, bool back, bool ahead, int near, int far,
                             const CrossBands& cross) {
  if (back && ahead) {
    if (near == 2) return {{0, cross.first.hi}, {cross.second.lo, length}};
    return {{0, length}};
  }
  if (ahead) {
    const int start = near == 2   ? cross.second.lo
                      : near == 1 ? cross.single.lo
                      : far == 2  ? cross.first.lo
                                  : cross.single.lo;
    return {{start, length}};
  }
  const int end = near == 2   ? cross.first.hi
                  : near == 1 ? cross.single.hi
                  : far == 2  ? cross.second.hi
                              : cross.single.hi;
  return {{0, end}};
}
constexpr CrossBands kAcrossHorizontal{kH1, kHa, kHb};
constexpr CrossBands kAcrossVertical{kV1, kVa, kVb};

// The arms of a line glyph: 0 none, 1 single, 2 double.
struct Arms {
  int up, down, left, right;
};

void AddBar(std::vector<Bar>& bars, Band x, Band y) {
  bars.push_back({x.lo, y.lo, x.hi - x.lo, y.hi - y.lo});
}

// Where a single line along an axis of `length` units runs: to the edge
// where an arm leaves (`back` towards 0, `ahead` towards `length`),
// otherwise to the cross line, whose weight is `cross` and whose bands are
// `bands`. Through a double cross line (arms on both its sides, `through`)
// it stops at the near rail; by a double one it reaches the far rail.
Band SingleLine(int length, bool back, bool ahead, int cross, bool through,
                const CrossBands& bands) {
  const int start = back         ? 0
                    : through    ? bands.second.lo
                    : cross == 2 ? bands.first.lo
                                 : bands.single.lo;
  const int end = ahead        ? length
                  : through    ? bands.first.hi
                  : cross == 2 ? bands.second.hi
                               : bands.single.hi;
  return {start, end};
}

// The glyph's line from top to bottom, single or double.
void AddVerticalBars(const Arms& a, std::vector<Bar>& bars) {
  const int vertical = std::max(a.up, a.down);
  const int horizontal = std::max(a.left, a.right);
  if (vertical == 1) {
    const bool through = horizontal == 2 && a.left && a.right;
    AddBar(bars, kV1,
           SingleLine(kCellHeight, a.up, a.down, horizontal, through, kAcrossHorizontal));
  } else if (vertical == 2) {
    for (Band y : RailPieces(kCellHeight, a.up, a.down, a.left, a.right, kAcrossHorizontal))
      AddBar(bars, kVa, y);
    for (Band y : RailPieces(kCellHeight, a.up, a.down, a.right, a.left, kAcrossHorizontal))
      AddBar(bars, kVb, y);
  }
}

// The glyph's line from left to right, single or double.
void AddHorizontalBars(const Arms& a, std::vector<Bar>& bars) {
  const int vertical = std::max(a.up, a.down);
  const int horizontal = std::max(a.left, a.right);
  if (horizontal == 1) {
    const bool through = vertical == 2 && a.up && a.down;
    AddBar(bars, SingleLine(kCellWidth, a.left, a.right, vertical, through, kAcrossVertical), kH1);
  } else if (horizontal == 2) {
    for (Band x : RailPieces(kCellWidth, a.left, a.right, a.up, a.down, kAcrossVertical))
      AddBar(bars, x, kHa);
    for (Band x : RailPieces(kCellWidth, a.left, a.right, a.down, a.up, kAcrossVertical))
      AddBar(bars, x, kHb);
  }
}

std::string Hex4(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(cp));
  return buffer;
}

std::string Num(int value) { return std::to_string(value); }

std::string_view Colour(int index) { return kPalette[static_cast<std::size_t>(index & 15)]; }

// The id of a shade pattern: its glyph and its colour without the '#'.
std::string PatternId(std::uint8_t code, int fg) {
  return "p" + Hex4(kCp437ToUnicode[code]) + "-" + std::string(Colour(fg).substr(1));
}

// The lit pixels of one tile of a shade pattern, 2x2 units a pixel, as
// path data, and the tile's size.
struct ShadeTile {
  int width, height;
  std::string_view path;
};
ShadeTile ShadeTileOf(std::uint8_t code) {
  switch (code) {
    case 176:  // a quarter of the pixels, in a staggered grid
      return {8, 4, "M0 0h2v2h-2zM4 2h2v2h-2z"};
    case 177:  // every other pixel
      return {4, 4, "M0 0h2v2h-2zM2 2h2v2h-2z"};
    default:  // 178: three pixels in four
      return {8, 4, "M2 0h6v2h-6zM0 2h4v2h-4zM6 2h2v2h-2z"};
  }
}

// The painted part of a block glyph in a cell.
Bar BlockBar(std::uint8_t code) {
  switch (code) {
    case 220:
      return {0, kCellHeight / 2, kCellWidth, kCellHeight / 2};  // ▄
    case 221:
      return {0, 0, kCellWidth / 2, kCellHeight};  // ▌
    case 222:
      return {kCellWidth / 2, 0, kCellWidth / 2, kCellHeight};  // ▐
    case 223:
      return {0, 0, kCellWidth, kCellHeight / 2};  // ▀
    default:
      return {0, 0, kCellWidth, kCellHeight};  // █
  }
}

// Draws cells of one or more screens into groups of elements, remembering
// which shared definitions the drawing needs.
class Painter {
 public:
  // The elements of every cell in `mask`, in layers: backgrounds, blocks
  // and shades, lines, text.
  std::string Cells(const Screen& screen, const CellMask& mask) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) Backgrounds(out, screen, mask, row);
    for (int row = 1; row <= kRows; ++row) Blocks(out, screen, mask, row);
    for (int row = 1; row <= kRows; ++row) Lines(out, screen, mask, row);
    for (int row = 1; row <= kRows; ++row) Texts(out, screen, mask, row);
    return out;
  }

  std::string Defs() const {
    std::string out;
    for (std::uint8_t code : lines_used_) {
      out += "<path id=\"g" + Hex4(kCp437ToUnicode[code]) + "\" d=\"";
      for (const Bar& bar : LineGlyphBars(code)) {
        out += "M" + Num(bar.x) + " " + Num(bar.y) + "h" + Num(bar.width) + "v" + Num(bar.height) +
               "h-" + Num(bar.width) + "z";
      }
      out += "\"/>\n";
    }
    for (const auto& [code, fg] : shades_used_) {
      const ShadeTile tile = ShadeTileOf(code);
      out += "<pattern id=\"" + PatternId(code, fg) + "\" width=\"" + Num(tile.width) +
             "\" height=\"" + Num(tile.height) + R"(" patternUnits="userSpaceOnUse"><path d=")";
      out += tile.path;
      out += "\" fill=\"";
      out += Colour(fg);
      out += "\"/></pattern>\n";
    }
    return out.empty() ? out : "<defs>\n" + out + "</defs>\n";
  }

 private:
  static bool In(const CellMask& mask, int column, int row) {
    return mask.test(Screen::Index(column, row));
  }

  // The first column after the run that starts at `column` and keeps
  // `same` true, within the mask.
  template <typename Same>
  static int RunEnd(const CellMask& mask, int column, int row, Same same) {
    int end = column + 1;
    while (end <= kColumns && In(mask, end, row) && same(end)) ++end;
    return end;
  }

  static void Rect(std::string& out, std::string_view cls, int x, int y, int width, int height,
                   std::string_view fill) {
    out += "<rect class=\"";
    out += cls;
    out += "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(width) + "\" height=\"" +
           Num(height) + "\" fill=\"";
    out += fill;
    out += "\"/>\n";
  }

  void Backgrounds(std::string& out, const Screen& screen, const CellMask& mask, int row) {
    for (int column = 1; column <= kColumns;) {
      if (!In(mask, column, row)) {
        ++column;
        continue;
      }
      const int bg = Background(screen.at(column, row).attr);
      const int end = RunEnd(mask, column, row,
                             [&](int c) { return Background(screen.at(c, row).attr) == bg; });
      Rect(out, "bg", (column - 1) * kCellWidth, (row - 1) * kCellHeight,
           (end - column) * kCellWidth, kCellHeight, Colour(bg));
      column = end;
    }
  }

  void Blocks(std::string& out, const Screen& screen, const CellMask& mask, int row) {
    for (int column = 1; column <= kColumns;) {
      const Cell cell = screen.at(column, row);
      const GlyphKind kind = KindOf(cell.code);
      if (!In(mask, column, row) || (kind != GlyphKind::kShade && kind != GlyphKind::kBlock)) {
        ++column;
        continue;
      }
      const int fg = Foreground(cell.attr);
      // Half blocks beside each other leave gaps, so ▌ and ▐ go one by one.
      const bool joins = cell.code != 221 && cell.code != 222;
      const int end = joins
                          ? RunEnd(mask, column, row,
                                   [&](int c) {
                                     const Cell other = screen.at(c, row);
                                     return other.code == cell.code && Foreground(other.attr) == fg;
                                   })
                          : column + 1;
      const std::string cls = "g" + Hex4(kCp437ToUnicode[cell.code]);
      const int x = (column - 1) * kCellWidth;
      const int y = (row - 1) * kCellHeight;
      const int cells = end - column;
      if (kind == GlyphKind::kShade) {
        shades_used_.insert({cell.code, fg});
        Rect(out, cls, x, y, cells * kCellWidth, kCellHeight,
             "url(#" + PatternId(cell.code, fg) + ")");
      } else {
        const Bar bar = BlockBar(cell.code);
        Rect(out, cls, x + bar.x, y + bar.y, (cells - 1) * kCellWidth + bar.width, bar.height,
             Colour(fg));
      }
      column = end;
    }
  }

  void Lines(std::string& out, const Screen& screen, const CellMask& mask, int row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = screen.at(column, row);
      if (!In(mask, column, row) || KindOf(cell.code) != GlyphKind::kLine) continue;
      lines_used_.insert(cell.code);
      out += "<use xlink:href=\"#g" + Hex4(kCp437ToUnicode[cell.code]) + "\" x=\"" +
             Num((column - 1) * kCellWidth) + "\" y=\"" + Num((row - 1) * kCellHeight) +
             "\" fill=\"";
      out += Colour(Foreground(cell.attr));
      out += "\"/>\n";
    }
  }

  void Texts(std::string& out, const Screen& screen, const CellMask& mask, int row) {
    // One element per foreground colour, in the order the colours appear.
    std::map<int, std::pair<std::string, std::string>> by_colour;  // fg -> (xs, chars)
    std::vector<int> order;
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = screen.at(column, row);
      if (!In(mask, column, row) || KindOf(cell.code) != GlyphKind::kText) continue;
      const int fg = Foreground(cell.attr);
      auto [it, added] = by_colour.try_emplace(fg);
      if (added) order.push_back(fg);
      auto& [xs, chars] = it->second;
      if (!xs.empty()) xs += ' ';
      xs += Num((column - 1) * kCellWidth + kCellWidth / 2);
      std::string glyph;
      AppendUtf8(glyph, kCp437ToUnicode[cell.code]);
      chars += EscapeXml(glyph);
    }
    for (int fg : order) {
      const auto& [xs, chars] = by_colour[fg];
      out +=
          "<text x=\"" + xs + "\" y=\"" + Num((row - 1) * kCellHeight + kBaseline) + "\" fill=\"";
      out += Colour(fg);
      out += "\">" + chars + "</text>\n";
    }
  }

  std::set<std::uint8_t> lines_used_;
  std::set<std::pair<std::uint8_t, int>> shades_used_;
};

std::string Header(const PictureOptions& options) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"" +
      Num(kPictureWidth) + "\" height=\"" + Num(kPictureHeight) + "\" viewBox=\"0 0 " +
      Num(kPictureWidth) + " " + Num(kPictureHeight) + "\">\n";
  if (!options.title.empty()) out += "<title>" + EscapeXml(options.title) + "</title>\n";
  return out;
}

// Text is centred in its cell; lines and blocks are kept crisp so that runs
// and neighbouring cells join without seams.
std::string GroupStart(std::string_view extra) {
  std::string out = R"(<g shape-rendering="crispEdges" font-family=")";
  out += kFontFamily;
  out += "\" font-size=\"" + Num(kFontSize) + R"(" text-anchor="middle")";
  out += extra;
  out += ">\n";
  return out;
}

}  // namespace

GlyphKind KindOf(std::uint8_t code) {
  if (IsBlankCode(code)) return GlyphKind::kBlank;
  if (code >= 176 && code <= 178) return GlyphKind::kShade;
  if (code >= 179 && code <= 218) return GlyphKind::kLine;
  if (code >= 219 && code <= 223) return GlyphKind::kBlock;
  return GlyphKind::kText;
}

std::vector<Bar> LineGlyphBars(std::uint8_t code) {
  if (KindOf(code) != GlyphKind::kLine) return {};
  const auto [up, down, left, right] = kArms[code - 179];
  std::vector<Bar> bars;
  AddVerticalBars({up, down, left, right}, bars);
  AddHorizontalBars({up, down, left, right}, bars);
  return bars;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ScreenToSvg(const Screen& screen, const CursorState& cursor,
                        const PictureOptions& options) {
  Painter painter;
  CellMask all;
  all.set();
  std::string body = painter.Cells(screen, all);
  if (options.show_cursor && cursor.visible && cursor.column >= 1 && cursor.column <= kColumns &&
      cursor.row >= 1 && cursor.row <= kRows) {
    // The PC's underline cursor: two scan lines near the foot of the cell.
    const int fg = Foreground(screen.at(cursor.column, cursor.row).attr);
    body += R"(<rect class="cursor" x=")" + Num((cursor.column - 1) * kCellWidth) + "\" y=\"" +
            Num((cursor.row - 1) * kCellHeight + kCellHeight - 4) + "\" width=\"" +
            Num(kCellWidth) + R"(" height="2" fill=")";
    body += Colour(fg);
    body += "\"/>\n";
  }
  return Header(options) + painter.Defs() + GroupStart("") + body + "</g>\n</svg>\n";
}

std::string TimelineToSvg(const std::vector<TimedScreen>& frames, std::int64_t loop_ms,
                          const PictureOptions& options) {
  Painter painter;
  std::string style;
  std::string groups;
  const Screen* previous = nullptr;
  if (loop_ms <= 0) loop_ms = 1;
  int index = 0;
  for (const TimedScreen& frame : frames) {
    CellMask changed;
    for (int i = 0; i < kCellCount; ++i) {
      if (previous == nullptr || previous->cells[i] != frame.screen.cells[i]) changed.set(i);
    }
    if (previous != nullptr && changed.none()) continue;
    previous = &frame.screen;
    // Each frame draws only what changed, over the frames before it, and
    // shows from its time to the end of the loop.
    const std::string cls = "f" + Num(index++);
    if (frame.time_ms > 0) {
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.4f",
                    100.0 * static_cast<double>(frame.time_ms) / static_cast<double>(loop_ms));
      style.append(".").append(cls).append("{animation:").append(cls).append(" ");
      style.append(std::to_string(loop_ms)).append("ms step-end infinite}@keyframes ");
      style.append(cls).append("{0%{visibility:hidden}").append(percent);
      style.append("%{visibility:visible}}\n");
    }
    groups += R"(<g class=")";
    groups += cls;
    groups += "\">\n";
    groups += painter.Cells(frame.screen, changed);
    groups += "</g>\n";
  }
  std::string out = Header(options);
  if (!style.empty()) out += "<style>\n" + style + "</style>\n";
  return out + painter.Defs() + GroupStart("") + groups + "</g>\n</svg>\n";
}

}  // namespace kesmir::shot
