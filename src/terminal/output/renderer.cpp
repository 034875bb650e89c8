#include "renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "cp437.h"

namespace kesmir {

namespace {

// PC colour numbers as ANSI colour numbers: PC 1 is blue, ANSI 1 is red.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// The PC text palette.
constexpr Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The 256-colour entry nearest to a colour: the 6x6x6 cube (16-231) or the
// grey ramp (232-255). Entries 0-15 are left out: each terminal has its own.
int Nearest256(Rgb c) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16;
  long best_distance = LONG_MAX;
  const auto consider = [&](int index, Rgb e) {
    const long d = long(e.r - c.r) * (e.r - c.r) + long(e.g - c.g) * (e.g - c.g) +
                   long(e.b - c.b) * (e.b - c.b);
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  };
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        consider(16 + 36 * r + 6 * g + b, {kLevels[r], kLevels[g], kLevels[b]});
  for (int i = 0; i < 24; ++i) consider(232 + i, {8 + 10 * i, 8 + 10 * i, 8 + 10 * i});
  return best;
}

// The DEC line-drawing character for a code, or 0. Double lines become
// single ones; the three shades become the checkerboard.
char DecLine(std::uint8_t code) {
  switch (code) {
    case 179:
    case 186:
      return 'x';
    case 196:
    case 205:
      return 'q';
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';
    case 191:
    case 187:
    case 184:
    case 183:
      return 'k';
    case 192:
    case 200:
    case 212:
    case 211:
      return 'm';
    case 217:
    case 188:
    case 190:
    case 189:
      return 'j';
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';
    case 176:
    case 177:
    case 178:
      return 'a';
    case 4:
      return '`';
    case 248:
      return 'f';
    case 241:
      return 'g';
    case 243:
      return 'y';
    case 242:
      return 'z';
    case 227:
      return '{';
    case 156:
      return '}';
    case 249:
    case 250:
    case 7:
      return '~';
    default:
      return 0;
  }
}

// The character of the DEC special graphics set that shows exactly `u`, as
// xterm and its kin draw that set, or 0. <= and >= are left out: some
// terminals (libvterm) draw them slanted.
char DecGlyphOf(char32_t u) {
  static constexpr struct {
    char32_t unicode;
    char dec;
  } kSet[] = {
      {0x25C6, '`'}, {0x2592, 'a'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2518, 'j'},
      {0x2510, 'k'}, {0x250C, 'l'}, {0x2514, 'm'}, {0x253C, 'n'}, {0x2500, 'q'},
      {0x251C, 't'}, {0x2524, 'u'}, {0x2534, 'v'}, {0x252C, 'w'}, {0x2502, 'x'},
      {0x03C0, '{'}, {0x2260, '|'}, {0x00A3, '}'}, {0x00B7, '~'},
  };
  for (const auto& entry : kSet)
    if (entry.unicode == u) return entry.dec;
  return 0;
}

// A printable ASCII character standing in for a code.
char AsciiStandIn(std::uint8_t code) {
  if (code == 0 || code == 255) return ' ';
  if (code >= 32 && code < 127) return static_cast<char>(code);
  // Lines and frames.
  switch (code) {
    case 179:
    case 186:
    case 244:
    case 245:
      return '|';
    case 196:
      return '-';
    case 205:
      return '=';
    case 176:
      return '.';
    case 177:
      return ':';
    case 178:
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '#';
    case 24:
    case 30:
    case 127:
      return '^';
    case 25:
    case 31:
      return 'v';
    case 26:
    case 16:
      return '>';
    case 27:
    case 17:
      return '<';
    case 18:
      return '|';
    case 29:
      return '-';
    default:
      break;
  }
  if (code >= 180 && code <= 218) return '+';
  // Letters with marks and other symbols: their nearest plain character.
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAA"  // 128-143
      "EaAooouuyOUcLYPf"  // 144-159
      "aiounNao?--?"
      "?!<>"               // 160-175
      "aBGpSsutFOOd8fen"   // 224-239
      "=+><||/~o..vn2# ";  // 240-255
  if (code >= 128 && code < 176) return kHigh[code - 128];
  if (code >= 224) return kHigh[48 + code - 224];
  return '*';  // the pictures of codes 1-31
}

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void AppendNumber(std::string& out, int n) {
  char buffer[12];
  int size = 0;
  do {
    buffer[size++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (size > 0) out.push_back(buffer[--size]);
}

// CSI n <final>, with n left out where it is the default of 1.
void AppendCsi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out.push_back(final_byte);
}
int CsiCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

constexpr int kNoWay = INT_MAX / 4;

}  // namespace

Renderer::Renderer(TerminalProfile profile, int columns, int rows) : profile_(profile) {
  BuildTables();
  columns_ = 0;
  Resize(columns, rows);
}

void Renderer::BuildTables() {
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs_[code];
    g.set = Glyph::kEither;
    if (profile_.glyphs == GlyphMode::kUnicode) {
      char32_t u = kCp437ToUnicode[code];
      if (code == 0 || code == 255) u = U' ';
      const char line = profile_.dec_in_utf8 ? DecGlyphOf(u) : 0;
      if (line != 0) {
        g.bytes[0] = line;
        g.size = 1;
        g.set = Glyph::kLines;
      } else if (u < 0x80) {
        g.bytes[0] = static_cast<char>(u);
        g.size = 1;
        // The line-drawing set differs from ASCII at 0x5F-0x7E only.
        if (profile_.dec_in_utf8 && u >= 0x5F) g.set = Glyph::kText;
      } else if (u < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (u >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
        g.size = 2;
      } else {
        g.bytes[0] = static_cast<char>(0xE0 | (u >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
        g.size = 3;
      }
    } else {
      const char line = profile_.glyphs == GlyphMode::kDecGraphics ? DecLine(code) : 0;
      g.size = 1;
      if (line != 0) {
        g.bytes[0] = line;
        g.set = Glyph::kLines;
      } else {
        g.bytes[0] = AsciiStandIn(static_cast<std::uint8_t>(code));
        // The line-drawing set differs from ASCII at 0x5F-0x7E only.
        if (static_cast<unsigned char>(g.bytes[0]) >= 0x5F) g.set = Glyph::kText;
      }
    }
  }

  for (int pc = 0; pc < 16; ++pc) {
    std::string fg, bg;
    const int ansi = kPcToAnsi[pc & 7];
    switch (profile_.colors) {
      case ColorMode::kTrueColor: {
        const Rgb c = kPcPalette[pc];
        std::string rgb =
            std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
        fg = "38;2;" + rgb;
        bg = "48;2;" + rgb;
        break;
      }
      case ColorMode::k256: {
        const std::string n = std::to_string(Nearest256(kPcPalette[pc]));
        fg = "38;5;" + n;
        bg = "48;5;" + n;
        break;
      }
      case ColorMode::k16:
        fg = (pc < 8 ? "3" : "9") + std::to_string(ansi);
        bg = "4" + std::to_string(ansi);
        break;
      case ColorMode::k8:
        fg = "3" + std::to_string(ansi);  // brightness comes from bold
        bg = "4" + std::to_string(ansi);
        break;
    }
    fg_params_[pc] = fg;
    if (pc < 8) bg_params_[pc] = bg;
  }
}

int Renderer::visible_rows() const {
  switch (layout_) {
    case Layout::kWhole:
      return kRows;
    case Layout::kTopRows:
      return kRows - 1;
    case Layout::kNotice:
      return 0;
  }
  return 0;
}

void Renderer::Resize(int columns, int rows) {
  if (columns <= 0 || rows <= 0) {  // a terminal that does not say
    columns = kColumns;
    rows = kRows;
  }
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  if (columns >= kNeedColumns && rows >= kNeedRows) {
    layout_ = Layout::kWhole;
  } else if (columns >= kNeedColumns && rows == kNeedRows - 1) {
    layout_ = Layout::kTopRows;
  } else {
    layout_ = Layout::kNotice;
  }
  Invalidate();
}

void Renderer::Invalidate() {
  clear_needed_ = true;
  pen_.known = false;
  cursor_known_ = false;
  visibility_ = Visibility::kUnknown;
  set_known_ = false;
}

Renderer::Look Renderer::LookOf(Cell cell) {
  if (cell.code == 32 || cell.code == 0 || cell.code == 255) {
    return static_cast<Look>((32 << 8) | (cell.attr & 0x70));
  }
  return static_cast<Look>((cell.code << 8) | cell.attr);
}

void Renderer::ResetPen(std::string& out) {
  out += "\x1b[0m";
  pen_ = Pen{true, kDefault, kDefault, false, false};
}

void Renderer::Repaint(std::string& out) {
  ResetPen(out);
  if (profile_.glyphs == GlyphMode::kDecGraphics) {
    out += "\x1b(B";
    lines_set_ = false;
    set_known_ = true;
  } else if (SwitchesSets()) {
    // G0 ASCII, G1 the line-drawing set, G0 in use.
    out += "\x1b(B\x1b)0\x0f";
    lines_set_ = false;
    set_known_ = true;
  }
  // No scroll region, cursor home, everything blank in the default colours.
  out += "\x1b[r\x1b[H\x1b[2J";
  cursor_known_ = true;
  cursor_column_ = 1;
  cursor_row_ = 1;
  shown_.fill(kUnknown);
  clear_needed_ = false;
}

std::array<std::string, 2> Renderer::NoticeLines(int columns, int rows) {
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string need =
      "kesmir needs " + std::to_string(kNeedColumns) + "x" + std::to_string(kNeedRows);
  std::array<std::string, 2> lines;
  const std::string one = "Terminal " + size + " is too small: " + need;
  if (columns >= static_cast<int>(one.size())) {
    lines[0] = one;
  } else if (rows < 2) {
    lines[0] = need;
  } else {
    lines[0] = "Terminal " + size + " is too small";
    lines[1] = need;
  }
  for (std::string& line : lines) {
    if (static_cast<int>(line.size()) > columns) line.resize(std::max(columns, 0));
  }
  return lines;
}

void Renderer::DrawNotice(std::string& out) {
  Repaint(out);
  if (visibility_ != Visibility::kHidden) {
    out += "\x1b[?25l";
    visibility_ = Visibility::kHidden;
  }
  const std::array<std::string, 2> lines = NoticeLines(columns_, rows_);
  const int count = lines[1].empty() ? 1 : 2;
  const int top = std::max(1, (rows_ - count) / 2 + 1);
  for (int i = 0; i < count; ++i) {
    const int column = std::max(1, (columns_ - static_cast<int>(lines[i].size())) / 2 + 1);
    out += "\x1b[";
    AppendNumber(out, top + i);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
    out += lines[i];
  }
  cursor_known_ = false;
}

bool Renderer::PenFits(Look look) const {
  if (!pen_.known) return false;
  const int attr = look & 0xFF;
  const int bg = (attr >> 4) & 7;
  if (IsBlank(look)) return pen_.bg == bg;
  const int fg = attr & 15;
  const bool blink = (attr & 0x80) != 0;
  if (profile_.colors == ColorMode::k8) {
    return pen_.fg == (fg & 7) && pen_.bold == (fg >= 8) && pen_.bg == bg && pen_.blink == blink;
  }
  return pen_.fg == fg && pen_.bg == bg && pen_.blink == blink;
}

void Renderer::SetPen(Look look, std::string& out) {
  if (PenFits(look)) return;
  const int attr = look & 0xFF;
  const bool blank = IsBlank(look);
  const bool eight = profile_.colors == ColorMode::k8;
  const int fg = eight ? (attr & 7) : (attr & 15);
  const int bg = (attr >> 4) & 7;
  const bool blink = !blank && (attr & 0x80) != 0;
  const bool bold = !blank && eight && (attr & 8) != 0;

  char delta[64];
  int delta_size = 0;
  char reset[64];
  int reset_size = 0;
  const auto add = [](char* buffer, int& size, std::string_view param) {
    if (size > 0) buffer[size++] = ';';
    std::memcpy(buffer + size, param.data(), param.size());
    size += static_cast<int>(param.size());
  };

  if (pen_.known) {
    if (!blank) {
      if (pen_.blink != blink) add(delta, delta_size, blink ? "5" : "25");
      if (eight && pen_.bold != bold) add(delta, delta_size, bold ? "1" : "22");
      if (pen_.fg != fg) add(delta, delta_size, fg_params_[fg]);
    }
    if (pen_.bg != bg) add(delta, delta_size, bg_params_[bg]);
  }
  add(reset, reset_size, "0");
  if (!blank) {
    add(reset, reset_size, fg_params_[fg]);
    if (blink) add(reset, reset_size, "5");
    if (bold) add(reset, reset_size, "1");
  }
  add(reset, reset_size, bg_params_[bg]);

  out += "\x1b[";
  if (pen_.known && delta_size <= reset_size) {
    out.append(delta, delta_size);
    if (!blank) {
      pen_.fg = fg;
      pen_.blink = blink;
      pen_.bold = bold;
    }
    pen_.bg = bg;
  } else {
    out.append(reset, reset_size);
    pen_ = Pen{true, blank ? kDefault : fg, bg, blink, bold};
  }
  out += 'm';
}

void Renderer::UseSet(Glyph::Set set, std::string& out) {
  if (set == Glyph::kEither || !SwitchesSets()) return;
  const bool lines = set == Glyph::kLines;
  if (set_known_ && lines_set_ == lines) {
    // Some emulators (libvterm) decode the rest of a stretch of text as
    // UTF-8 once a UTF-8 glyph is in it, ASCII bytes too: a line glyph
    // after one would show as its letter. SO again ends the stretch.
    if (!lines || profile_.glyphs != GlyphMode::kUnicode || !StretchHasUtf8(out)) return;
  }
  if (profile_.glyphs == GlyphMode::kDecGraphics) {
    out += lines ? "\x1b(0" : "\x1b(B";
  } else {
    out += lines ? '\x0e' : '\x0f';  // SO: G1, SI: G0
  }
  lines_set_ = lines;
  set_known_ = true;
}

bool Renderer::StretchHasUtf8(const std::string& out) const {
  for (std::size_t i = out.size(); i > render_start_; --i) {
    const auto byte = static_cast<unsigned char>(out[i - 1]);
    if (byte < 0x20) return false;  // a control or ESC ends a stretch
    if (byte >= 0x80) return true;
  }
  return !prior_clean_;
}

void Renderer::PutGlyph(const Glyph& glyph, std::string& out) {
  UseSet(glyph.set, out);
  out.append(glyph.bytes, glyph.size);
}

int Renderer::GapCost(int from, int to, int row) const {
  // Rewriting the cells between costs their glyphs, when the pen and the
  // character set in force draw them as they stand.
  if (to - from > 6) return kNoWay;
  int cost = 0;
  for (int column = from; column < to; ++column) {
    const Look look = shown_[Screen::Index(column, row)];
    if (look == kUnknown || !PenFits(look)) return kNoWay;
    const Glyph& g = glyphs_[look >> 8];
    if (g.set != Glyph::kEither && SwitchesSets() &&
        (!set_known_ || lines_set_ != (g.set == Glyph::kLines)))
      return kNoWay;
    cost += g.size;
  }
  return cost;
}

void Renderer::MoveTo(int column, int row, std::string& out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;

  enum class Way { kCup, kCr, kCha, kForward, kGap, kBack, kBackspaces, kNewlines, kVertical };
  enum class Vertical { kCsi, kLineFeeds, kReverseIndex } vertical = Vertical::kCsi;
  enum class Horizontal {
    kNone,
    kCr,
    kCha,
    kForward,
    kBack,
    kBackspaces
  } horizontal = Horizontal::kNone;
  int vertical_cost = 0, horizontal_cost = 0;
  Way way = Way::kCup;
  int cost = 3 + (column == 1 ? (row == 1 ? 0 : Digits(row)) : Digits(row) + 1 + Digits(column));
  const auto consider = [&](Way w, int c) {
    if (c < cost) {
      cost = c;
      way = w;
    }
  };

  if (cursor_known_) {
    if (row == cursor_row_) {
      const int from = cursor_column_;
      if (column == 1) consider(Way::kCr, 1);
      consider(Way::kCha, CsiCost(column));
      if (column > from) {
        consider(Way::kForward, CsiCost(column - from));
        consider(Way::kGap, GapCost(from, column, row));
      } else {
        consider(Way::kBack, CsiCost(from - column));
        if (from - column <= 3) consider(Way::kBackspaces, from - column);
      }
    } else {
      const int down = row - cursor_row_;
      if (down > 0 && down <= 3 && column == 1) consider(Way::kNewlines, 1 + down);
      // Down by line feeds (the column stays, output is sent raw) while
      // none starts on the last row, where it would scroll; up one by a
      // reverse index while that is not the top row; else CUD or CUU.
      vertical_cost = CsiCost(down > 0 ? down : -down);
      vertical = Vertical::kCsi;
      if (down > 0 && down <= 3 && row <= rows_) {
        vertical_cost = down;
        vertical = Vertical::kLineFeeds;
      } else if (down == -1 && cursor_row_ > 1) {
        vertical_cost = 2;
        vertical = Vertical::kReverseIndex;
      }
      horizontal_cost = 0;
      horizontal = Horizontal::kNone;
      const auto take = [&](Horizontal h, int c) {
        if (horizontal == Horizontal::kNone || c < horizontal_cost) {
          horizontal = h;
          horizontal_cost = c;
        }
      };
      if (column != cursor_column_) {
        if (column == 1) take(Horizontal::kCr, 1);
        take(Horizontal::kCha, CsiCost(column));
        if (column > cursor_column_) {
          take(Horizontal::kForward, CsiCost(column - cursor_column_));
        } else {
          take(Horizontal::kBack, CsiCost(cursor_column_ - column));
          if (cursor_column_ - column <= 3) take(Horizontal::kBackspaces, cursor_column_ - column);
        }
      }
      consider(Way::kVertical, vertical_cost + horizontal_cost);
    }
  }

  switch (way) {
    case Way::kCup:
      out += "\x1b[";
      if (row != 1 || column != 1) AppendNumber(out, row);
      if (column != 1) {
        out += ';';
        AppendNumber(out, column);
      }
      out += 'H';
      break;
    case Way::kCr:
      out += '\r';
      break;
    case Way::kCha:
      AppendCsi(out, column, 'G');
      break;
    case Way::kForward:
      AppendCsi(out, column - cursor_column_, 'C');
      break;
    case Way::kGap:
      for (int c = cursor_column_; c < column; ++c)
        PutGlyph(glyphs_[shown_[Screen::Index(c, row)] >> 8], out);
      break;
    case Way::kBack:
      AppendCsi(out, cursor_column_ - column, 'D');
      break;
    case Way::kBackspaces:
      out.append(static_cast<std::size_t>(cursor_column_ - column), '\b');
      break;
    case Way::kNewlines:
      out += '\r';
      out.append(static_cast<std::size_t>(row - cursor_row_), '\n');
      break;
    case Way::kVertical: {
      const int down = row - cursor_row_;
      switch (vertical) {
        case Vertical::kCsi:
          AppendCsi(out, down > 0 ? down : -down, down > 0 ? 'B' : 'A');
          break;
        case Vertical::kLineFeeds:
          out.append(static_cast<std::size_t>(down), '\n');
          break;
        case Vertical::kReverseIndex:
          out += "\x1bM";
          break;
      }
      switch (horizontal) {
        case Horizontal::kNone:
          break;
        case Horizontal::kCr:
          out += '\r';
          break;
        case Horizontal::kCha:
          AppendCsi(out, column, 'G');
          break;
        case Horizontal::kForward:
          AppendCsi(out, column - cursor_column_, 'C');
          break;
        case Horizontal::kBack:
          AppendCsi(out, cursor_column_ - column, 'D');
          break;
        case Horizontal::kBackspaces:
          out.append(static_cast<std::size_t>(cursor_column_ - column), '\b');
          break;
      }
      break;
    }
  }
  cursor_known_ = true;
  cursor_column_ = column;
  cursor_row_ = row;
}

void Renderer::WriteRun(Look look, int column, int count, int row, std::string& out) {
  MoveTo(column, row, out);
  SetPen(look, out);
  const Glyph& g = glyphs_[look >> 8];
  const int plain = g.size * count;
  // Repeating is kept to one-byte glyphs: tmux, for one, repeats no others.
  const int repeated = profile_.rep && g.size == 1 && count > 1 ? 1 + CsiCost(count - 1) : kNoWay;
  if (repeated < plain) {
    PutGlyph(g, out);
    AppendCsi(out, count - 1, 'b');
  } else {
    UseSet(g.set, out);
    for (int i = 0; i < count; ++i) out.append(g.bytes, g.size);
  }
  const int next = column + count;
  if (next > kColumns && columns_ == kColumns) {
    cursor_known_ = false;  // a wrap is pending in the last column
  } else if (repeated < plain && next == columns_) {
    // Some emulators (libvterm) take a repeat that stops one short of the
    // last column as having filled it; a motion of our own puts that right.
    cursor_known_ = false;
  } else {
    cursor_column_ = next;
  }
}

void Renderer::DrawRow(int row, const Look* want, std::string& out) {
  Look* have = &shown_[Screen::Index(1, row)];
  if (std::memcmp(want, have, kColumns * sizeof(Look)) == 0) return;
  int c = 0;
  while (c < kColumns) {
    if (want[c] == have[c]) {
      ++c;
      continue;
    }
    const Look look = want[c];
    int end = c + 1;
    while (end < kColumns && want[end] == look) ++end;
    int last = end - 1;
    while (last > c && want[last] == have[last]) --last;
    int count = last - c + 1;

    bool erased = false;
    if (IsBlank(look) && profile_.erase) {
      // Blanks may be erased in the current background instead of written.
      const bool more_after =
          last + 1 < kColumns &&
          std::memcmp(want + last + 1, have + last + 1, (kColumns - last - 1) * sizeof(Look)) != 0;
      const int written = profile_.rep && count > 1 ? 1 + CsiCost(count - 1) : count;
      const int erase = CsiCost(count) + (more_after ? 4 : 0);
      const bool to_end = end == kColumns && columns_ == kColumns;
      if (to_end && 3 < written && 3 <= erase) {
        MoveTo(c + 1, row, out);
        SetPen(look, out);
        out += "\x1b[K";
        count = kColumns - c;
        erased = true;
      } else if (erase < written) {
        MoveTo(c + 1, row, out);
        SetPen(look, out);
        AppendCsi(out, count, 'X');
        erased = true;
      }
    }
    if (!erased) WriteRun(look, c + 1, count, row, out);
    for (int i = c; i < c + count; ++i) have[i] = look;
    c += count;
  }
}

bool Renderer::TryScroll(const Look* want, std::string& out) {
  const int rows = visible_rows();
  if (rows < 2) return false;
  const std::size_t row_bytes = kColumns * sizeof(Look);
  int same = 0;
  int moved = 0;
  for (int r = 0; r < rows; ++r) {
    if (std::memcmp(want + r * kColumns, &shown_[r * kColumns], row_bytes) == 0) ++same;
    if (r + 1 < rows &&
        std::memcmp(want + r * kColumns, &shown_[(r + 1) * kColumns], row_bytes) == 0)
      ++moved;
  }
  if (moved < same + 2) return false;

  // The line that comes in at the bottom: with erase in the current
  // background and nothing right of the picture, it can come in already in
  // the colour the new bottom row wants.
  Look incoming = kUnknown;
  if (columns_ > kColumns) {
    if (!(pen_.known && pen_.fg == kDefault && pen_.bg == kDefault)) ResetPen(out);
  } else if (profile_.erase) {
    incoming = static_cast<Look>((32 << 8) | (want[(rows - 1) * kColumns] & 0x70));
    SetPen(incoming, out);
  }
  const bool region = rows_ > rows;
  if (region) {
    out += "\x1b[1;";
    AppendNumber(out, rows);
    out += 'r';
    cursor_known_ = true;  // setting the region homes the cursor
    cursor_column_ = 1;
    cursor_row_ = 1;
  }
  // From column 1 a line feed leaves the cursor there, whether or not the
  // terminal takes it as a new line.
  MoveTo(1, rows, out);
  out += '\n';
  if (region) {
    out += "\x1b[r";  // which homes the cursor
    cursor_row_ = 1;
  }
  std::memmove(&shown_[0], &shown_[kColumns], (rows - 1) * row_bytes);
  std::fill(shown_.begin() + (rows - 1) * kColumns, shown_.begin() + rows * kColumns, incoming);
  return true;
}

Renderer::State Renderer::SaveState() const {
  return State{shown_, pen_, cursor_known_, cursor_column_, cursor_row_, lines_set_, set_known_};
}

void Renderer::LoadState(const State& state) {
  shown_ = state.shown;
  pen_ = state.pen;
  cursor_known_ = state.cursor_known;
  cursor_column_ = state.cursor_column;
  cursor_row_ = state.cursor_row;
  lines_set_ = state.lines_set;
  set_known_ = state.set_known;
}

void Renderer::DrawRows(const Look* want, std::string& out) {
  for (int row = 1; row <= visible_rows(); ++row) DrawRow(row, want + (row - 1) * kColumns, out);
}

void Renderer::DrawGrouped(const Look* want, std::string& out) {
  const int cells = visible_rows() * kColumns;
  // Each changed cell's group: its attribute, or for a blank the largest
  // group with its background (any pen with that background draws it), or
  // a group of blanks alone (256 + background).
  constexpr int kGroups = 256 + 8;
  constexpr std::int16_t kSame = -1;
  std::array<std::int16_t, kCellCount> group;
  std::array<int, kGroups> size{};
  bool any = false;
  for (int i = 0; i < cells; ++i) {
    group[i] = kSame;
    if (want[i] == shown_[i]) continue;
    any = true;
    if (!IsBlank(want[i])) {
      group[i] = static_cast<std::int16_t>(want[i] & 0xFF);
      ++size[group[i]];
    }
  }
  if (!any) return;
  std::array<int, 8> blank_group;
  for (int bg = 0; bg < 8; ++bg) {
    blank_group[bg] = 256 + bg;
    int most = 0;
    for (int attr = 0; attr < 256; ++attr) {
      if (((attr >> 4) & 7) == bg && size[attr] > most) {
        most = size[attr];
        blank_group[bg] = attr;
      }
    }
  }
  for (int i = 0; i < cells; ++i) {
    if (want[i] != shown_[i] && IsBlank(want[i])) {
      group[i] = static_cast<std::int16_t>(blank_group[(want[i] >> 4) & 7]);
      ++size[group[i]];
    }
  }

  // The largest groups first: the cells of later ones may be painted over
  // on the way, which lets a run go on through them.
  std::array<int, kGroups> order;
  int groups = 0;
  for (int g = 0; g < kGroups; ++g)
    if (size[g] > 0) order[groups++] = g;
  std::sort(order.begin(), order.begin() + groups,
            [&](int a, int b) { return size[a] != size[b] ? size[a] > size[b] : a < b; });
  std::array<int, kGroups> rank{};
  for (int k = 0; k < groups; ++k) rank[order[k]] = k;
  // The cells of each group, top-left first.
  std::array<int, kGroups + 1> first{};
  for (int g = 0; g < kGroups; ++g) first[g + 1] = first[g] + size[g];
  std::array<int, kGroups> fill_at;
  std::copy(first.begin(), first.end() - 1, fill_at.begin());
  std::array<std::int16_t, kCellCount> members;
  for (int i = 0; i < cells; ++i)
    if (group[i] != kSame) members[fill_at[group[i]]++] = static_cast<std::int16_t>(i);

  for (int k = 0; k < groups; ++k) {
    const int g = order[k];
    // The pen of the group: its colours for glyphs, or a background alone.
    const Look pen = g >= 256 ? static_cast<Look>((32 << 8) | ((g - 256) << 4))
                              : static_cast<Look>(('#' << 8) | g);
    bool pen_set = false;
    const auto mine = [&](int i) { return group[i] == g && want[i] != shown_[i]; };
    // A cell that a later group draws over, not yet drawn.
    const auto free = [&](int i) {
      return group[i] != kSame && rank[group[i]] > k && want[i] != shown_[i];
    };
    for (int m = first[g]; m < first[g + 1]; ++m) {
      const int cell = members[m];
      if (!mine(cell)) continue;  // drawn already, in a segment before
      const int row = cell / kColumns + 1;
      const int base = (row - 1) * kColumns;
      {
        const int c = cell - base;
        if (!pen_set) {
          MoveTo(c + 1, row, out);
          SetPen(pen, out);
          pen_set = true;
        }
        // A segment of this group's cells, with stretches of free cells
        // inside it filled with the glyph before them where that is cheap.
        std::array<Look, kColumns> looks;
        int end = c;  // one past the last cell of the group
        int scan = c;
        while (scan < kColumns) {
          const int i = base + scan;
          if (mine(i)) {
            looks[scan] = want[i];
            end = ++scan;
            continue;
          }
          if (!free(i)) break;
          int stretch = scan;
          while (stretch < kColumns && free(base + stretch)) ++stretch;
          if (stretch == kColumns || !mine(base + stretch)) break;
          const Look before = looks[scan - 1];
          const Look fill =
              IsBlank(before) ? before : static_cast<Look>((before & 0xFF00) | (pen & 0xFF));
          const Glyph& glyph = glyphs_[fill >> 8];
          const int length = stretch - scan;
          const bool repeats = profile_.rep && glyph.size == 1 && looks[scan - 1] == fill;
          if (!repeats && length * glyph.size > 4) break;
          for (int j = scan; j < stretch; ++j) looks[j] = fill;
          scan = stretch;
        }
        int run = c;
        while (run < end) {
          int next = run + 1;
          while (next < end && looks[next] == looks[run]) ++next;
          WriteRun(looks[run], run + 1, next - run, row, out);
          for (int j = run; j < next; ++j) shown_[base + j] = looks[run];
          run = next;
        }
      }
    }
  }
}

void Renderer::ClearIn(Look blank, std::string& out) {
  SetPen(blank, out);
  out += "\x1b[2J";
  std::fill(shown_.begin(), shown_.begin() + visible_rows() * kColumns, blank);
}

void Renderer::DrawChanges(const Look* want, std::string& out) {
  const int cells = visible_rows() * kColumns;
  int changed = 0;
  std::array<int, 8> blanks{};
  for (int i = 0; i < cells; ++i) {
    if (want[i] != shown_[i]) ++changed;
    if (IsBlank(want[i])) ++blanks[(want[i] >> 4) & 7];
  }
  if (changed == 0) return;

  // The changes are drawn row by row, and grouped by colours; with many of
  // them, also after clearing the screen to its commonest blank. The
  // shortest is sent.
  const State start = SaveState();
  const std::size_t saved_start = render_start_;
  const bool saved_clean = prior_clean_;
  prior_clean_ = !StretchHasUtf8(out);
  render_start_ = 0;
  std::string best, attempt;
  State best_state;
  bool have = false;
  const auto consider = [&](bool clear, bool grouped) {
    LoadState(start);
    attempt.clear();
    if (clear) {
      const int bg =
          static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
      ClearIn(static_cast<Look>((32 << 8) | (bg << 4)), attempt);
    }
    if (grouped) {
      DrawGrouped(want, attempt);
    } else {
      DrawRows(want, attempt);
    }
    if (!have || attempt.size() < best.size()) {
      best.swap(attempt);
      best_state = SaveState();
      have = true;
    }
  };
  const bool rows = order_ != Order::kGrouped;
  const bool grouped = order_ != Order::kRows && (changed > 1 || order_ == Order::kGrouped);
  if (rows) consider(false, false);
  if (grouped) consider(false, true);
  // Erasing the whole screen takes the current background only where the
  // terminal is the picture's size, so nothing right or below it changes.
  const bool can_clear = profile_.erase && columns_ == kColumns && rows_ == visible_rows();
  if (can_clear && changed >= kColumns &&
      *std::max_element(blanks.begin(), blanks.end()) >= kColumns) {
    if (rows) consider(true, false);
    if (grouped) consider(true, true);
  }
  LoadState(best_state);
  render_start_ = saved_start;
  prior_clean_ = saved_clean;
  out += best;
}

void Renderer::PlaceCursor(const CursorState& cursor, std::string& out) {
  if (cursor.visible && cursor.row <= visible_rows()) {
    MoveTo(cursor.column, cursor.row, out);
    if (visibility_ != Visibility::kShown) {
      out += "\x1b[?25h";
      visibility_ = Visibility::kShown;
    }
  } else if (visibility_ != Visibility::kHidden) {
    out += "\x1b[?25l";
    visibility_ = Visibility::kHidden;
  }
}

void Renderer::Render(const Screen& screen, const CursorState& cursor, std::string& out) {
  const std::size_t start = out.size();
  render_start_ = start;
  prior_clean_ = false;
  if (layout_ == Layout::kNotice) {
    if (clear_needed_) DrawNotice(out);
  } else {
    if (clear_needed_) Repaint(out);
    const int rows = visible_rows();
    // Hide the cursor before drawing when it is to be hidden anyway.
    if (!(cursor.visible && cursor.row <= rows) && visibility_ != Visibility::kHidden) {
      out += "\x1b[?25l";
      visibility_ = Visibility::kHidden;
    }
    std::array<Look, kCellCount> want{};
    for (int i = 0; i < rows * kColumns; ++i) want[i] = LookOf(screen.cells[i]);
    TryScroll(want.data(), out);
    DrawChanges(want.data(), out);
    PlaceCursor(cursor, out);
  }
  if (profile_.sync && out.size() - start > kSyncThreshold) {
    out.insert(start, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

std::string Renderer::LeaveSequence(bool interrupted) const {
  std::string out;
  if (interrupted) out += '\x18';  // CAN ends a sequence left half sent
  if (profile_.sync) out += "\x1b[?2026l";
  out += "\x1b[0m";
  if (profile_.glyphs == GlyphMode::kDecGraphics) out += "\x1b(B";
  // G1 as it was is not known: ASCII in both, and G0 in use.
  if (SwitchesSets() && profile_.glyphs == GlyphMode::kUnicode) out += "\x0f\x1b(B\x1b)B";
  out += "\x1b[r\x1b[?25h";
  int row = rows_;
  bool feed = false;
  switch (layout_) {
    case Layout::kWhole:
      row = std::min(rows_, kRows + 1);
      break;
    case Layout::kTopRows:
      // The last row holds the picture: move it all up one line.
      row = rows_;
      feed = true;
      break;
    case Layout::kNotice: {
      const std::array<std::string, 2> lines = NoticeLines(columns_, rows_);
      const int count = lines[1].empty() ? 1 : 2;
      row = std::min(rows_, std::max(1, (rows_ - count) / 2 + 1) + count);
      break;
    }
  }
  out += "\x1b[";
  AppendNumber(out, std::max(row, 1));
  out += 'H';
  if (feed) out += '\n';
  return out;
}

}  // namespace kesmir
