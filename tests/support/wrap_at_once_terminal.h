// A model of a terminal that wraps as soon as its last column is written,
// as terminfo's `am` without `xenl` describes one (TERM=ansi, cons25, sun):
// a glyph there takes the cursor to column 1 of the next row at once, and
// at the bottom of the scroll region scrolls it. libvterm always leaves the
// wrap pending, so the replays of the program's bytes for such a terminal
// run through this model instead.
//
// It understands what a VT220-class terminal does with the bytes the
// program sends (cursor moves, erases, ICH, insert mode, REP, tab stops,
// the scroll region, SGR with 8, 16, 256 and 24-bit colours, the DEC
// line-drawing set by G0 or G1, cursor and device reports), with erased
// cells taking the current background where `bce`. A sequence it does not
// know is counted, never guessed at: a replay checks that none came.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_emulator.h"

namespace kesmir::testing {

class WrapAtOnceTerminal {
 public:
  WrapAtOnceTerminal(int columns, int rows, bool utf8 = true, bool bce = false);

  void Feed(std::string_view bytes);

  // Columns and rows count from 1.
  EmulatorCell CellAt(int column, int row) const;
  char32_t GlyphAt(int column, int row) const { return CellAt(column, row).glyph; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // What it answered (cursor reports, device attributes) since the last call.
  std::string TakeOutput();
  // The sequences it did not know, as sent.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  struct Pen {
    EmulatorColour fg, bg;
    bool bold = false, blink = false, reverse = false;
  };
  struct Saved {
    int column = 1, row = 1;
    Pen pen;
    std::array<bool, 2> lines{};
    int shift = 0;
  };

  void Byte(unsigned char byte);
  void Control(unsigned char byte);
  void Escape(unsigned char byte);
  void Sequence(unsigned char final_byte);
  void Mode(bool set);
  void Sgr();
  void Print(char32_t glyph);
  void LineFeed();
  void ReverseIndex();
  void Scroll(int top, int bottom, int by);
  void EraseCells(int row, int first, int last);
  void InsertBlanks(int count);
  void NextTab();
  void Unknown();
  // The parameters of the sequence being read, -1 where one was left empty.
  std::vector<int> Params() const;
  int Param(std::size_t i, int fallback) const;
  EmulatorCell& Cell(int column, int row);
  EmulatorCell Blank() const;

  int columns_, rows_;
  bool utf8_, bce_;
  std::vector<EmulatorCell> cells_;
  std::vector<bool> tab_stops_;
  int column_ = 1, row_ = 1;
  int top_ = 1, bottom_;
  Pen pen_;
  bool autowrap_ = true, insert_ = false, cursor_visible_ = true;
  std::array<bool, 2> lines_{};  // G0, G1 hold the line-drawing set
  int shift_ = 0;                // G0 or G1 in use
  Saved saved_;
  char32_t last_glyph_ = 0;
  // The parser: a sequence being read, and a UTF-8 character.
  enum class State { kGround, kEscape, kDesignate, kCsi, kString, kStringEscape };
  State state_ = State::kGround;
  std::string sequence_;
  unsigned char designating_ = 0;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::string output_;
  std::vector<std::string> unknown_;
};

}  // namespace kesmir::testing
