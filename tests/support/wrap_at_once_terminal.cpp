// The model of a terminal without the pending wrap: a parser for the bytes
// a VT220-class terminal understands, over a grid of cells.
#include "wrap_at_once_terminal.h"

#include <algorithm>
#include <utility>

namespace kesmir::testing {

namespace {

// Turns a byte stream into a grid of cells, a cursor, queued answers and a list of unrecognised
// sequences. Feed passes bytes one by one to a state machine that keeps its place between calls,
// so a sequence or a UTF-8 character may be split across two of them. Plain bytes end in Control
// or Print; a CSI's text gathers in sequence_ until its final byte hands it to Sequence, which
// moves, erases, answers or goes on to Mode and Sgr. Sgr sets the pen that later glyphs take, and
// cursor, margins and pen are shared by all of these steps.
constexpr unsigned char kEsc = 0x1B;

// The DEC line-drawing set, from 0x5F on.
constexpr char32_t kLineDrawing[] = {
    U' ',   0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};

EmulatorColour Indexed(int index) {
  EmulatorColour colour;
  colour.kind = EmulatorColour::Kind::kIndexed;
  colour.index = index;
  return colour;
}

}  // namespace

// tab_stops_ has one entry more than there are columns, so that it is indexed by the column
// itself, from 1; entry 0 stands for no column.
WrapAtOnceTerminal::WrapAtOnceTerminal(int columns, int rows, bool utf8, bool bce)
    : columns_(columns),
      rows_(rows),
      utf8_(utf8),
      bce_(bce),
      cells_(static_cast<std::size_t>(columns * rows)),
      tab_stops_(static_cast<std::size_t>(columns + 1)),
      bottom_(rows) {
  // Stops at 9, 17, 25 and so on: on 80 columns the last is 73.
  for (int column = 9; column <= columns; column += 8) tab_stops_[column] = true;
}

std::string WrapAtOnceTerminal::TakeOutput() { return std::exchange(output_, std::string()); }

EmulatorCell WrapAtOnceTerminal::CellAt(int column, int row) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Turns 1-based positions into a row-by-row index: on 80 columns, column 1 of row 2 is cell 80.
// Nothing is checked here, so callers must keep both within the grid.
EmulatorCell& WrapAtOnceTerminal::Cell(int column, int row) {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Only the background comes from the pen, and only with bce; the glyph and the other attributes
// are a fresh cell's.
EmulatorCell WrapAtOnceTerminal::Blank() const {
  EmulatorCell blank;
  if (bce_) blank.bg = pen_.bg;
  return blank;
}

// Records sequence_ as it stands, so a caller must first put there what it wants reported.
void WrapAtOnceTerminal::Unknown() { unknown_.push_back(sequence_); }

void WrapAtOnceTerminal::Feed(std::string_view bytes) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c));
}

void WrapAtOnceTerminal::Byte(unsigned char byte) {
  if (byte == 0x18 || byte == 0x1A) {  // CAN, SUB: whatever was begun is dropped
    state_ = State::kGround;
    return;
  }
  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      return Escape(byte);
    case State::kDesignate:
      state_ = State::kGround;
      if (byte == '0' || byte == 'B') {
        // '0' puts the line-drawing set in the chosen slot, 'B' takes it out; Print looks at the
        // slot shift_ points to.
        lines_[designating_] = byte == '0';
      } else {
        sequence_ = std::string(1, static_cast<char>(byte));
        Unknown();
      }
      return;
    case State::kCsi:
      // An ESC abandons the unfinished sequence and begins a new one; Escape clears what was
      // gathered.
      if (byte == kEsc) {
        state_ = State::kEscape;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
        Sequence(byte);
      } else {
        sequence_ += static_cast<char>(byte);
      }
      return;
    // The contents of a string are dropped unread, up to BEL or ESC with a backslash.
    case State::kString:
      if (byte == 0x07) state_ = State::kGround;
      if (byte == kEsc) state_ = State::kStringEscape;
      return;
    case State::kStringEscape:
      state_ = byte == '\\' ? State::kGround : State::kString;
      return;
  }
  if (byte == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (byte < 0x20 || byte == 0x7F) return Control(byte);
  // Without UTF-8 each byte from 0x80 up is a glyph by its own number. With it, an ASCII byte
  // drops a character left half read.
  if (!utf8_ || byte < 0x80) {
    utf8_left_ = 0;
    return Print(byte);
  }
  if (byte >= 0xC0) {
    // The lead byte gives the number of bytes to follow, and the mask keeps its payload. For E2 94
    // 80: two left, mask 0x0F, so 0x2; then 0x94, then 0x2500, which is printed.
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_cp_ = byte & (0x3F >> utf8_left_);
    return;
  }
  // A continuation byte with no lead byte before it is dropped.
  if (utf8_left_ == 0) return;
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  if (--utf8_left_ == 0) Print(utf8_cp_);
}

void WrapAtOnceTerminal::Control(unsigned char byte) {
  switch (byte) {
    case '\a':
      return;
    case '\b':
      column_ = std::max(1, column_ - 1);
      return;
    case '\t':
      return NextTab();
    case '\n':
    case '\v':
    case '\f':
      // The column stays: only a carriage return or a wrap goes back to column 1.
      return LineFeed();
    case '\r':
      column_ = 1;
      return;
    case 0x0E:  // SO
      shift_ = 1;
      return;
    case 0x0F:  // SI
      shift_ = 0;
      return;
    default:
      sequence_ = std::string(1, static_cast<char>(byte));
      Unknown();
  }
}

void WrapAtOnceTerminal::Escape(unsigned char byte) {
  // Ground is the default, and the cases that begin something longer override it below.
  state_ = State::kGround;
  sequence_.clear();
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      return;
    case '(':
    case ')':
      state_ = State::kDesignate;
      designating_ = byte == '(' ? 0 : 1;
      return;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      state_ = State::kString;
      return;
    case '7':
      saved_ = Saved{column_, row_, pen_, lines_, shift_};
      return;
    case '8':
      // With nothing saved yet this takes Saved's defaults: the home position, the default pen and
      // no line drawing.
      column_ = saved_.column;
      row_ = saved_.row;
      pen_ = saved_.pen;
      lines_ = saved_.lines;
      shift_ = saved_.shift;
      return;
    case 'M':
      return ReverseIndex();
    case 'D':
      return LineFeed();
    case 'H':
      tab_stops_[column_] = true;
      return;
    case '=':
    case '>':
    case '\\':
      return;
    default:
      sequence_ = std::string("ESC ") + static_cast<char>(byte);
      Unknown();
  }
}

// A first digit turns the -1 into a number, so "5;;12" gives 5, -1, 12 and an empty sequence a
// single -1. A leading marker such as '?' is skipped, and other bytes that are not digits are
// ignored.
std::vector<int> WrapAtOnceTerminal::Params() const {
  std::vector<int> params{-1};
  const std::size_t from = !sequence_.empty() && sequence_[0] >= '<' && sequence_[0] <= '?';
  for (std::size_t at = from; at < sequence_.size(); ++at) {
    const char c = sequence_[at];
    if (c == ';') {
      params.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      params.back() = std::max(params.back(), 0) * 10 + (c - '0');
    }
  }
  return params;
}

// The fallback serves a missing or empty parameter; an explicit 0 comes back as 0.
int WrapAtOnceTerminal::Param(std::size_t i, int fallback) const {
  const std::vector<int> params = Params();
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

void WrapAtOnceTerminal::Sequence(unsigned char final_byte) {
  const char marker =
      !sequence_.empty() && sequence_[0] >= '<' && sequence_[0] <= '?' ? sequence_[0] : '\0';
  const char intermediate =
      !sequence_.empty() && sequence_.back() >= 0x20 && sequence_.back() <= 0x2F ? sequence_.back()
                                                                                 : '\0';
  const std::string whole = sequence_;
  // The final byte is added so that Unknown reports the whole sequence; Params passes over it.
  sequence_ += static_cast<char>(final_byte);
  if (intermediate == '$' && (final_byte == 'p' || final_byte == 'w')) return;  // no answer
  if (marker == '?') {
    if (final_byte == 'h' || final_byte == 'l') return Mode(final_byte == 'h');
    if (final_byte == 'n' && Param(0, 0) == 6) {
      output_ += "\x1b[?" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      return;
    }
    if (final_byte == 's' || final_byte == 'r' || final_byte == 'u') return;  // XTSAVE..., flags
    return Unknown();
  }
  if (marker == '>' || marker == '<') {
    if (final_byte == 'u') return;  // the keyboard protocol pushed or popped
    return Unknown();
  }
  if (marker != '\0' || intermediate != '\0') return Unknown();
  // For counts and positions 0 means 1. Where 0 has a meaning of its own, as in J, K and g, the
  // case reads Param itself.
  const int n = std::max(1, Param(0, 1));
  switch (final_byte) {
    case '@':
      return InsertBlanks(n);
    case 'A':
      // The top margin stops the cursor only if it starts at or below it. With a region of 5 to
      // 20, ten rows up from 7 ends at 5, but from 3 at 1.
      row_ = std::max(row_ >= top_ ? top_ : 1, row_ - n);
      return;
    case 'B':
      row_ = std::min(row_ <= bottom_ ? bottom_ : rows_, row_ + n);
      return;
    case 'C':
      column_ = std::min(columns_, column_ + n);
      return;
    case 'D':
      column_ = std::max(1, column_ - n);
      return;
    case 'G':
      column_ = std::clamp(n, 1, columns_);
      return;
    case 'H':
    case 'f':
      row_ = std::clamp(std::max(1, Param(0, 1)), 1, rows_);
      column_ = std::clamp(std::max(1, Param(1, 1)), 1, columns_);
      return;
    case 'I':
      for (int i = 0; i < n; ++i) NextTab();
      return;
    case 'J': {
      const int how = Param(0, 0);
      if (how == 0) {
        EraseCells(row_, column_, columns_);
        for (int row = row_ + 1; row <= rows_; ++row) EraseCells(row, 1, columns_);
      } else if (how == 1) {
        for (int row = 1; row < row_; ++row) EraseCells(row, 1, columns_);
        EraseCells(row_, 1, column_);
      } else {
        for (int row = 1; row <= rows_; ++row) EraseCells(row, 1, columns_);
      }
      return;
    }
    case 'K': {
      const int how = Param(0, 0);
      // 0 erases from the cursor to the end of the row, 1 from the start through the cursor,
      // anything else the whole row; the cursor stays.
      EraseCells(row_, how == 0 ? column_ : 1, how == 1 ? column_ : columns_);
      return;
    }
    case 'X':
      EraseCells(row_, column_, std::min(columns_, column_ + n - 1));
      return;
    case 'b':
      // Zero means nothing was printed yet. The repeats go through Print, so they wrap and scroll
      // as typed glyphs would.
      if (last_glyph_ != 0)
        for (int i = 0; i < n; ++i) Print(last_glyph_);
      return;
    case 'c':
      output_ += "\x1b[?1;2c";
      return;
    case 'd':
      row_ = std::clamp(n, 1, rows_);
      return;
    case 'g':
      if (Param(0, 0) == 3) std::fill(tab_stops_.begin(), tab_stops_.end(), false);
      if (Param(0, 0) == 0) tab_stops_[column_] = false;
      return;
    case 'h':
    case 'l':
      if (Param(0, 0) != 4) return Unknown();
      insert_ = final_byte == 'h';
      return;
    case 'm':
      sequence_ = whole;
      return Sgr();
    case 'n':
      if (Param(0, 0) != 6) return Unknown();
      output_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      return;
    case 'r':
      top_ = std::clamp(Param(0, 1), 1, rows_);
      // The bottom is never above the top: on 24 rows "5;3" gives a region of row 5 alone. Without
      // parameters the region is the whole screen.
      bottom_ = std::clamp(Param(1, rows_), top_, rows_);
      row_ = column_ = 1;
      return;
    default:
      return Unknown();
  }
}

void WrapAtOnceTerminal::Mode(bool set) {
  switch (Param(0, 0)) {
    case 7:
      autowrap_ = set;
      return;
    case 25:
      cursor_visible_ = set;
      return;
    case 1:     // the keypad's application mode
    case 1036:  // metaSendsEscape
    case 2026:  // synchronized output: the model shows every byte at once anyway
      return;
    default:
      Unknown();
  }
}

void WrapAtOnceTerminal::Sgr() {
  std::vector<int> params = Params();
  // An empty parameter counts as 0, so a bare "m" resets the pen.
  for (int& p : params) p = std::max(p, 0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      pen_ = Pen{};
    } else if (p == 1 || p == 22) {
      pen_.bold = p == 1;
    } else if (p == 5 || p == 25) {
      pen_.blink = p == 5;
    } else if (p == 7 || p == 27) {
      pen_.reverse = p == 7;
    } else if (p == 8) {
      // concealed: the model shows the glyph all the same
    } else if (p >= 30 && p <= 37) {
      pen_.fg = Indexed(p - 30);
    } else if (p >= 40 && p <= 47) {
      pen_.bg = Indexed(p - 40);
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the first eight: 91 becomes index 9.
      pen_.fg = Indexed(p - 90 + 8);
    } else if (p >= 100 && p <= 107) {
      pen_.bg = Indexed(p - 100 + 8);
    } else if (p == 39) {
      pen_.fg = EmulatorColour{};
    } else if (p == 49) {
      pen_.bg = EmulatorColour{};
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = Indexed(params[i + 2]);
      // Skips the colour's own parameters, or they would be read as attributes: in "38;5;208;1"
      // the loop goes on at the 1, bold.
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
      EmulatorColour colour;
      colour.kind = EmulatorColour::Kind::kRgb;
      colour.rgb = {static_cast<std::uint8_t>(params[i + 2]),
                    static_cast<std::uint8_t>(params[i + 3]),
                    static_cast<std::uint8_t>(params[i + 4])};
      (p == 38 ? pen_.fg : pen_.bg) = colour;
      i += 4;
    } else {
      // Reports this parameter alone; the rest of the sequence still takes effect.
      sequence_ = "m " + std::to_string(p);
      Unknown();
    }
  }
}

// A glyph goes where the cursor stands, the cells after it pushed on in
// insert mode; in the last column it takes the cursor to the next row at
// once, where autowrap is on.
void WrapAtOnceTerminal::Print(char32_t glyph) {
  // Kept before the line-drawing translation, since a repeat passes through it again. There 'q'
  // (0x71) is entry 18, 0x2500.
  last_glyph_ = glyph;
  if (lines_[shift_] && glyph >= 0x5F && glyph <= 0x7E) glyph = kLineDrawing[glyph - 0x5F];
  if (insert_) InsertBlanks(1);
  EmulatorCell& cell = Cell(column_, row_);
  cell = EmulatorCell{};
  cell.glyph = glyph;
  cell.fg = pen_.fg;
  cell.bg = pen_.bg;
  cell.bold = pen_.bold;
  cell.blink = pen_.blink;
  cell.reverse = pen_.reverse;
  if (column_ < columns_) {
    ++column_;
  } else if (autowrap_) {
    // The column is reset first; LineFeed then moves down, or scrolls if this is the bottom
    // margin. With autowrap off the cursor stays, and the next glyph overwrites this one.
    column_ = 1;
    LineFeed();
  }
}

// Only the bottom margin scrolls. Below the region the cursor goes down to the last row and stays
// there.
void WrapAtOnceTerminal::LineFeed() {
  if (row_ == bottom_) {
    Scroll(top_, bottom_, 1);
  } else if (row_ < rows_) {
    ++row_;
  }
}

void WrapAtOnceTerminal::ReverseIndex() {
  if (row_ == top_) {
    Scroll(top_, bottom_, -1);
  } else if (row_ > 1) {
    --row_;
  }
}

// The rows top..bottom moved up one (by 1) or down one (by -1), the row that
// comes in blank.
void WrapAtOnceTerminal::Scroll(int top, int bottom, int by) {
  const auto row_start = [&](int row) {
    return cells_.begin() + static_cast<long>(row - 1) * columns_;
  };
  if (by > 0) {
    // The ranges overlap, so moving up copies from the front and moving down from the back. In a
    // region of one row nothing moves and the row is just blanked.
    std::move(row_start(top + 1), row_start(bottom + 1), row_start(top));
    std::fill(row_start(bottom), row_start(bottom + 1), Blank());
  } else {
    std::move_backward(row_start(top), row_start(bottom), row_start(bottom + 1));
    std::fill(row_start(top), row_start(top + 1), Blank());
  }
}

void WrapAtOnceTerminal::EraseCells(int row, int first, int last) {
  for (int column = first; column <= last; ++column) Cell(column, row) = Blank();
}

void WrapAtOnceTerminal::InsertBlanks(int count) {
  // Goes from right to left so that a cell is read before it is overwritten. With 10 columns, the
  // cursor at 4 and a count of 2, column 10 takes 8, 6 takes 4, and 5 and 4 become blank.
  for (int column = columns_; column >= column_; --column)
    Cell(column, row_) = column - count >= column_ ? Cell(column - count, row_) : Blank();
}

void WrapAtOnceTerminal::NextTab() {
  // Steps at least once, so a cursor on a stop goes on to the next, from 9 to 17. From the last
  // column it steps past the edge and is brought back below.
  do {
    ++column_;
  } while (column_ < columns_ && !tab_stops_[column_]);
  column_ = std::min(column_, columns_);
}

}  // namespace kesmir::testing
