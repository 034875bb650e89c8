// What the terminal is known to be in, as one value: where the cursor is,
// the SGR in force, the character set in use, and the glyph just written
// (which REP repeats). A way of drawing is tried on a copy. Pure: each
// change appends its bytes and updates the pen.
#pragma once

#include <string>
#include <string_view>

#include "draw_target.h"
#include "look.h"
#include "output_profile.h"

namespace kesmir {

// The SGR state as sent: PC colour numbers, or kDefaultColour after SGR 0.
struct Sgr {
  static constexpr int kDefaultColour = -1;
  bool known = false;
  int fg = kDefaultColour, bg = kDefaultColour;
  bool blink = false, bold = false;
  friend bool operator==(const Sgr&, const Sgr&) = default;
};

// SGR 0: the terminal's own colours.
inline constexpr Sgr kPlainSgr{.known = true};

// Where the cursor stands, as far as known.
struct Cursor {
  // Not known also while a wrap is pending in the last column.
  bool known = false;
  int column = 1, row = 1;
  // A wrap is pending after the last column of `row`: a CR takes the
  // cursor to column 1 of that row in every terminal.
  bool wrap_pending = false;
  // And surely so, a glyph having gone into the last column (not a repeat
  // that stopped one short of it) with nothing sent since but SGR and
  // character sets: where the terminal wraps so, the next glyph goes to
  // column 1 of the row below.
  bool wrap_sure = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// The character set in use, if known: the DEC line-drawing set or the
// usual one.
struct CharacterSet {
  bool known = false;
  bool lines = false;
  friend bool operator==(const CharacterSet&, const CharacterSet&) = default;
};

struct Pen {
  Cursor cursor;
  Sgr sgr;
  CharacterSet set;
  // The look of the glyph written last, with nothing sent since: what REP
  // would repeat. kUnknownLook after anything else.
  Look last_glyph = kUnknownLook;
  friend bool operator==(const Pen&, const Pen&) = default;

  bool At(int column, int row) const {
    return cursor.known && cursor.column == column && cursor.row == row;
  }
  void MoveTo(int column, int row) {
    cursor = Cursor{.known = true, .column = column, .row = row};
    last_glyph = kUnknownLook;
  }
};

// Whether the next glyph written goes to (column, row) as things stand: the
// cursor is there, or a wrap surely pending after the row above takes it
// there.
inline bool GlyphGoesTo(const Pen& pen, const DrawTarget& target, int column, int row) {
  if (pen.cursor.known) return pen.cursor.column == column && pen.cursor.row == row;
  return pen.cursor.wrap_sure && column == 1 && row == pen.cursor.row + 1 &&
         target.WrapsAfter(pen.cursor.row);
}

// Whether the SGR in force draws `look` as it should (a blank needs only
// its background and blink).
bool SgrFits(const Sgr& sgr, Look look, const OutputProfile& profile);
// The SGR that draws `look`, as the shortest of a change from the pen's and
// a reset. Nothing when it fits already.
void SetSgr(Pen& pen, Look look, const OutputProfile& profile, std::string& out);
// SGR 0: the terminal's own colours.
void ResetSgr(Pen& pen, std::string& out);
// Puts the line-drawing set in (or out of) force.
void UseSet(Pen& pen, bool lines, const OutputProfile& profile, std::string& out);
// Writes `count` of the glyph of `look` from where the next glyph goes (see
// GlyphGoesTo), the SGR and set in force fitting it; REP where `repeat`
// (count > 1). The cursor moves on; past the target's last column a wrap is
// pending where the terminal holds it there, else it is not known.
void PutGlyphs(Pen& pen, Look look, int count, bool repeat, const DrawTarget& target,
               std::string& out);
// Bytes that are neither glyph nor known motion (an erase, a mode): the
// glyph REP would repeat is no longer known to be the last, and a wrap
// pending may have ended (a CR still takes the cursor to column 1 of its
// row).
inline void AppendControl(Pen& pen, std::string_view bytes, std::string& out) {
  out += bytes;
  pen.last_glyph = kUnknownLook;
  pen.cursor.wrap_sure = false;
}

// CSI n <final>, with n left out where it is the default of 1, and its cost.
void AppendCsi(std::string& out, int n, char final_byte);
int CsiCost(int n);
int Digits(int n);
void AppendNumber(std::string& out, int n);

}  // namespace kesmir
