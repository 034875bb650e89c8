/*
 * Turns the console's screen into the terminal bytes that change what is displayed into what is
 * wanted, trying to send few of them. Render compares the wanted cells with shown_, the record of
 * what the terminal displays, scrolls if that helps, rewrites the cells that differ and then
 * places the cursor. The pen, cursor position, cursor visibility and character set are remembered
 * too, so a sequence is sent only when it changes something. That record holds only if the bytes
 * reach the terminal complete and in order; after anything else Invalidate must run, and the next
 * Render repaints.
 */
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
    // Strictly less, so a tie keeps the entry tried first. Light grey (170 in each channel) is 75
    // away from the cube level 175 but only 12 from the grey step 168, so it becomes entry 248.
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
    case 179: case 186: return 'x';
    case 196: case 205: return 'q';
    case 218: case 201: case 213: case 214: return 'l';
    case 191: case 187: case 184: case 183: return 'k';
    case 192: case 200: case 212: case 211: return 'm';
    case 217: case 188: case 190: case 189: return 'j';
    case 195: case 204: case 198: case 199: return 't';
    case 180: case 185: case 181: case 182: return 'u';
    case 194: case 203: case 209: case 210: return 'w';
    case 193: case 202: case 207: case 208: return 'v';
    case 197: case 206: case 215: case 216: return 'n';
    case 176: case 177: case 178: return 'a';
    case 4: return '`';
    case 248: return 'f';
    case 241: return 'g';
    case 243: return 'y';
    case 242: return 'z';
    case 227: return '{';
    case 156: return '}';
    case 249: case 250: case 7: return '~';
    default: return 0;
  }
}

// A printable ASCII character standing in for a code.
char AsciiStandIn(std::uint8_t code) {
  if (code == 0 || code == 255) return ' ';
  if (code >= 32 && code < 127) return static_cast<char>(code);
  // Lines and frames.
  switch (code) {
    case 179: case 186: case 244: case 245: return '|';
    case 196: return '-';
    case 205: return '=';
    case 176: return '.';
    case 177: return ':';
    case 178: case 219: case 220: case 221: case 222: case 223: case 254: return '#';
    case 24: case 30: case 127: return '^';
    case 25: case 31: return 'v';
    case 26: case 16: return '>';
    case 27: case 17: return '<';
    case 18: return '|';
    case 29: return '-';
    default: break;
  }
  if (code >= 180 && code <= 218) return '+';
  // Letters with marks and other symbols: their nearest plain character.
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAA"  // 128-143
      "EaAooouuyOUcLYPf"  // 144-159
      "aiounNao?--?" "?!<>"  // 160-175
      "aBGpSsutFOOd8fen"  // 224-239
      "=+><||/~o..vn2# ";  // 240-255
  // The table skips codes 176 to 223, so its second part starts at index 48: code 225 reads
  // kHigh[49].
  if (code >= 128 && code < 176) return kHigh[code - 128];
  if (code >= 224) return kHigh[48 + code - 224];
  return '*';  // the pictures of codes 1-31
}

// Stops at three digits, which is enough for positions and counts within the 80x25 picture.
int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Digits are produced lowest first and then copied out backwards. The loop runs at least once, so
// 0 gives one digit; n must not be negative.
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
// Must agree with AppendCsi byte for byte: ESC, the bracket and the final byte make 3, so n = 1
// costs 3 and n = 12 costs 5.
int CsiCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

// Far above any real cost, so it loses each comparison, yet small enough to be added to without
// overflow.
constexpr int kNoWay = INT_MAX / 4;

}  // namespace

Renderer::Renderer(TerminalProfile profile, int columns, int rows) : profile_(profile) {
  BuildTables();
  // Resize returns early when the size is unchanged; a width of 0 can't match, so this first call
  // always picks a layout and asks for a full repaint.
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
      if (u < 0x80) {
        g.bytes[0] = static_cast<char>(u);
        g.size = 1;
      } else if (u < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (u >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
        g.size = 2;
      } else {
        // Three bytes are the longest form needed, as code page 437 has no character above U+FFFF.
        // The full block, U+2588, becomes E2 96 88.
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
    // Bright colours share the number of their dark form. Light red, 12, gives 12 & 7 = 4 and so
    // ANSI 1, which in 16-colour mode makes the foreground 91.
    const int ansi = kPcToAnsi[pc & 7];
    switch (profile_.colors) {
      case ColorMode::kTrueColor: {
        const Rgb c = kPcPalette[pc];
        std::string rgb = std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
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
    // An attribute has three background bits, so only eight backgrounds can be asked for.
    if (pc < 8) bg_params_[pc] = bg;
  }
}

int Renderer::visible_rows() const {
  switch (layout_) {
    case Layout::kWhole: return kRows;
    case Layout::kTopRows: return kRows - 1;
    case Layout::kNotice: return 0;
  }
  return 0;
}

// Picks the layout for a terminal size: the whole picture, all but its last row when the terminal
// is one row short, or a notice. An unchanged size returns early and keeps the remembered state,
// so no repaint follows.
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
  // A terminal may clip or reflow its contents when its size changes, so the record of what it
  // shows no longer holds.
  Invalidate();
}

// Nothing is sent here. The next Render sees clear_needed_ and starts with Repaint or DrawNotice;
// shown_ keeps its old contents until Repaint overwrites them.
void Renderer::Invalidate() {
  clear_needed_ = true;
  pen_.known = false;
  cursor_known_ = false;
  visibility_ = Visibility::kUnknown;
  set_known_ = false;
}

// Packs a cell into one comparable value, code in the high byte and attribute in the low one: 'A'
// in 0x1F is 0x411F. The three blank codes all become a space with only its background, so code 0
// in 0x1F is 0x2010, and a change of text colour or blink under a blank causes no output.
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
  // The reset comes before the clear because many terminals erase with the current background
  // colour.
  ResetPen(out);
  if (profile_.glyphs == GlyphMode::kDecGraphics) {
    out += "\x1b(B";
    lines_set_ = false;
    set_known_ = true;
  }
  // No scroll region, cursor home, everything blank in the default colours.
  out += "\x1b[r\x1b[H\x1b[2J";
  cursor_known_ = true;
  cursor_column_ = 1;
  cursor_row_ = 1;
  // No cell counts as known now, so DrawRow writes even those that are to be blank, and TryScroll
  // finds no rows that match.
  shown_.fill(kUnknown);
  clear_needed_ = false;
}

// Prefers one line, splits it in two if it is too wide, and keeps only the needed size when there
// is a single row. Lines are cut to the terminal's width so they can't wrap. An empty second line
// tells DrawNotice and LeaveSequence that there is just one.
std::array<std::string, 2> Renderer::NoticeLines(int columns, int rows) {
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string need = "kesmir needs " + std::to_string(kNeedColumns) + "x" +
                           std::to_string(kNeedRows);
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
  // Centres the lines, with 1 as the lowest row: 20 rows and two lines give 18 / 2 + 1 = 10, so
  // rows 10 and 11 are used.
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
  // A notice line may end in the last column, where terminals differ on where the cursor stands.
  cursor_known_ = false;
}

// Tells whether a cell can be drawn without changing colours. A blank shows only its background,
// so the foreground, blink and bold in force don't matter for it. With eight colours brightness is
// carried by bold: colour 12 needs foreground 4 and bold.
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

// Builds two parameter lists, one with just the changes and one that resets and sets everything,
// and sends the shorter. Going from light grey on blue to white on blue in 16-colour mode, the
// change is 97 and the full list is 0;97;44, so 97 is sent.
void Renderer::SetPen(Look look, std::string& out) {
  if (PenFits(look)) return;
  const int attr = look & 0xFF;
  const bool blank = IsBlank(look);
  const bool eight = profile_.colors == ColorMode::k8;
  const int fg = eight ? (attr & 7) : (attr & 15);
  const int bg = (attr >> 4) & 7;
  const bool blink = !blank && (attr & 0x80) != 0;
  const bool bold = !blank && eight && (attr & 8) != 0;

  // The longest list is a full one in true colour with blink: 1 + 17 + 2 + 17 = 37 bytes,
  // separators included. Longer parameters would need larger buffers, as add checks no bounds.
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
  // With a known pen the list of changes can't be empty, since PenFits would have returned above.
  // That matters because a sequence without parameters means a full reset.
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
    // After a reset for a blank the foreground is the terminal's default, not the cell's colour,
    // so the next visible character sets its own.
    pen_ = Pen{true, blank ? kDefault : fg, bg, blink, bold};
  }
  out += 'm';
}

// Switches between ASCII and line drawing only when the glyph needs the other set. Glyphs marked
// kEither go out in whichever is in force, which saves switching back and forth around spaces.
void Renderer::UseSet(Glyph::Set set, std::string& out) {
  if (set == Glyph::kEither || profile_.glyphs != GlyphMode::kDecGraphics) return;
  const bool lines = set == Glyph::kLines;
  if (set_known_ && lines_set_ == lines) return;
  out += lines ? "\x1b(0" : "\x1b(B";
  lines_set_ = lines;
  set_known_ = true;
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
    // Looks at what the terminal shows, not at what is wanted, so crossing the gap leaves the
    // display and shown_ in agreement.
    const Look look = shown_[Screen::Index(column, row)];
    if (look == kUnknown || !PenFits(look)) return kNoWay;
    const Glyph& g = glyphs_[look >> 8];
    if (g.set != Glyph::kEither && profile_.glyphs == GlyphMode::kDecGraphics &&
        (!set_known_ || lines_set_ != (g.set == Glyph::kLines)))
      return kNoWay;
    cost += g.size;
  }
  return cost;
}

// Works out the byte cost of each way to reach the target and sends the cheapest; on a tie the one
// considered first stays. From column 10 to column 12 of row 5, absolute addressing costs 7, a
// column move 5, a forward move 4, and rewriting two one-byte glyphs 2.
void Renderer::MoveTo(int column, int row, std::string& out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;

  enum class Way { kCup, kCr, kCha, kForward, kGap, kBack, kBackspaces, kNewlines, kVertical };
  Way way = Way::kCup;
  // Parameters equal to 1 are left out where possible: (1, 1) costs 3 bytes, and column 80 of row
  // 25 costs 3 + 2 + 1 + 2 = 8.
  int cost = 3 + (column == 1 ? (row == 1 ? 0 : Digits(row)) : Digits(row) + 1 + Digits(column));
  const auto consider = [&](Way w, int c) {
    if (c < cost) {
      cost = c;
      way = w;
    }
  };

  // Every other way starts from the present position, so an unknown cursor leaves only the
  // absolute move.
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
      // The carriage return goes first, so line feeds stay in column 1 even where they also
      // return. The target row is on the screen, so none of them scrolls.
      if (down > 0 && down <= 3 && column == 1) consider(Way::kNewlines, 1 + down);
      int horizontal = 0;
      if (column != cursor_column_) {
        horizontal = column == 1 ? 1 : std::min(CsiCost(column), column > cursor_column_
                                                                  ? CsiCost(column - cursor_column_)
                                                                  : CsiCost(cursor_column_ - column));
      }
      consider(Way::kVertical, CsiCost(down > 0 ? down : -down) + horizontal);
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
      AppendCsi(out, down > 0 ? down : -down, down > 0 ? 'B' : 'A');
      if (column != cursor_column_) {
        if (column == 1) {
          out += '\r';
        } else {
          const int distance = column > cursor_column_ ? column - cursor_column_ : cursor_column_ - column;
          // Repeats the choice made in the cost above; if the two differ, the cost compared is not
          // the cost sent.
          if (CsiCost(column) <= CsiCost(distance)) {
            AppendCsi(out, column, 'G');
          } else {
            AppendCsi(out, distance, column > cursor_column_ ? 'C' : 'D');
          }
        }
      }
      break;
    }
  }
  cursor_known_ = true;
  cursor_column_ = column;
  cursor_row_ = row;
}

// Writes count cells of one look, starting at column, by plain output or by one glyph and a repeat
// sequence. Ten one-byte glyphs cost 10 bytes plain but 1 + 4 = 5 with a repeat of 9. The caller
// updates shown_.
void Renderer::WriteRun(Look look, int column, int count, int row, std::string& out) {
  MoveTo(column, row, out);
  SetPen(look, out);
  const Glyph& g = glyphs_[look >> 8];
  const int plain = g.size * count;
  // Repeating is kept to one-byte glyphs: tmux, for one, repeats no others.
  const int repeated =
      profile_.rep && g.size == 1 && count > 1 ? 1 + CsiCost(count - 1) : kNoWay;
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
    // Reached also past column 80 on a wider terminal, where the cursor really stands in column
    // 81.
    cursor_column_ = next;
  }
}

// Brings one row, counted from 1, up to date. It walks over runs of equal wanted looks, starting
// at the first cell that differs, and writes each with the cheapest means the profile allows. The
// pointer have leads into shown_, so storing through it records what was sent.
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
    // Cells at the end of the run that are already right are dropped: if columns 3 to 10 should be
    // blank and 9 and 10 are, six cells are written. Correct cells in the middle are rewritten to
    // keep the run whole.
    int count = last - c + 1;

    bool erased = false;
    if (IsBlank(look) && profile_.erase) {
      // Blanks may be erased in the current background instead of written.
      const bool more_after =
          last + 1 < kColumns &&
          std::memcmp(want + last + 1, have + last + 1, (kColumns - last - 1) * sizeof(Look)) != 0;
      const int written = profile_.rep && count > 1 ? 1 + CsiCost(count - 1) : count;
      // Erasing leaves the cursor where it is, so when more of the row has to be drawn, 4 bytes
      // are added as an estimate for moving on.
      const int erase = CsiCost(count) + (more_after ? 4 : 0);
      // Erasing to the end of the line is possible only if the run reaches the picture's right
      // edge and the terminal is no wider, or columns outside the picture would be coloured as
      // well.
      const bool to_end = end == kColumns && columns_ == kColumns;
      if (to_end && 3 < written && 3 <= erase) {
        MoveTo(c + 1, row, out);
        SetPen(look, out);
        out += "\x1b[K";
        // The erase also covered the cells trimmed from the run, so the count grows to the whole
        // tail of the row.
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

// Scrolls the terminal up one line when that puts more rows in place than leaving it alone, and
// shifts shown_ the same way. DrawRow then repairs whatever still differs, so a poor guess costs
// bytes but not correctness.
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
  // Scrolling must gain at least two rows. After a real scroll of 25 distinct rows, moved is 24
  // and same is 0; on an unchanged blank screen same is 25 and moved 24, so nothing scrolls.
  if (moved < same + 2) return false;

  // The line that comes in at the bottom: with erase in the current
  // background and nothing right of the picture, it can come in already in
  // the colour the new bottom row wants.
  Look incoming = kUnknown;
  if (columns_ > kColumns) {
    // The new line spans the full terminal width, so it has to come in with default colours to
    // leave the area right of the picture plain. Its cells stay kUnknown and DrawRow writes them
    // all.
    if (!(pen_.known && pen_.fg == kDefault && pen_.bg == kDefault)) ResetPen(out);
  } else if (profile_.erase) {
    incoming = static_cast<Look>((32 << 8) | (want[(rows - 1) * kColumns] & 0x70));
    SetPen(incoming, out);
  }
  // On a terminal taller than the picture, a scroll region keeps the rows below from moving up
  // into it.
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
    // The column needs no update, as the line feed was sent from column 1.
    cursor_row_ = 1;
  }
  std::memmove(&shown_[0], &shown_[kColumns], (rows - 1) * row_bytes);
  std::fill(shown_.begin() + (rows - 1) * kColumns, shown_.begin() + rows * kColumns, incoming);
  return true;
}

// Runs after drawing, because drawing moves the cursor. A cursor on a row that doesn't fit is
// hidden rather than shown in a wrong place.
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

// Appends one update to out, which may already hold bytes. The order matters: a repaint first
// makes the remembered state valid, scrolling comes before the rows so they are compared with the
// shifted picture, and the cursor goes last.
void Renderer::Render(const Screen& screen, const CursorState& cursor, std::string& out) {
  const std::size_t start = out.size();
  if (layout_ == Layout::kNotice) {
    // The notice depends only on the terminal's size, so it is drawn once after each invalidation
    // and not with every update.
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
    for (int row = 1; row <= rows; ++row) DrawRow(row, &want[(row - 1) * kColumns], out);
    PlaceCursor(cursor, out);
  }
  // Larger updates are bracketed as synchronized output, so a terminal that supports it shows them
  // in one step. The opening goes in at start, after any bytes that were in out before this call.
  if (profile_.sync && out.size() - start > kSyncThreshold) {
    out.insert(start, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

// Builds the bytes that give the terminal back in a usable state, with the cursor on a row where
// later output can go on. It changes none of the remembered state, so rendering again after
// sending them needs Invalidate first.
std::string Renderer::LeaveSequence(bool interrupted) const {
  std::string out;
  if (interrupted) out += '\x18';  // CAN ends a sequence left half sent
  // Output may have stopped inside a synchronized update, and the terminal would otherwise go on
  // holding back its display.
  if (profile_.sync) out += "\x1b[?2026l";
  out += "\x1b[0m";
  if (profile_.glyphs == GlyphMode::kDecGraphics) out += "\x1b(B";
  out += "\x1b[r\x1b[?25h";
  int row = rows_;
  bool feed = false;
  switch (layout_) {
    case Layout::kWhole:
      // The row below the picture, 26, or the last row when the terminal has exactly 25.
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
      // The row after the notice, kept on the screen: two lines on 20 rows start at row 10, so the
      // cursor goes to row 12.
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
