// Runs of cells written or erased on a canvas.
#include "canvas.h"

#include <algorithm>

#include "move_planner.h"

namespace kesmir {

void MoveCursor(Canvas& canvas, const DrawTarget& target, int column, int row, std::string& out) {
  MoveTo(canvas.pen, column, row, canvas.shown, target, out);
}

bool RepeatPays(const DrawTarget& target, const Glyph& glyph, int count) {
  if (count < 2 || !target.Repeats(glyph)) return false;
  // REP needs the glyph written once, then repeats it count - 1 times. With a 4-byte sequence, a
  // one-byte glyph gains from 6 cells (1 + 4 < 6); at 5 it ties and is written out.
  return glyph.size + CsiCost(count - 1) < glyph.size * count;
}

namespace {

// The bottom-right cell where a glyph written there would scroll the
// screen: the glyph written one column short, then the cell there inserted
// again before it (ICH, or written in insert mode), which pushes it into
// place; the cursor stays in the last column. Where the terminal has
// neither, the cell is erased where erasing draws it, and else left as it
// is, taken as drawn so that no update tries again.
void WriteLastCell(Canvas& canvas, const DrawTarget& target, Look look, std::string& out) {
  const int column = target.columns, row = target.rows;
  const std::size_t at = Screen::Index(column, row);
  const TerminalProfile::LastCell way = target.profile.terminal().last_cell;
  if (way == TerminalProfile::LastCell::kNotDrawn) {
    if (target.Erases(look)) {
      EraseRun(canvas, target, look, column, row, 1, false, out);
    } else {
      canvas.shown[at] = look;
    }
    return;
  }
  // The cell before, as it stands; where that is not known yet (a later
  // part of the update draws it), the glyph itself for now.
  const Look before = canvas.shown[at - 1] == kUnknownLook ? look : canvas.shown[at - 1];
  WriteRun(canvas, target, look, column - 1, row, 1, out);
  MoveCursor(canvas, target, column - 1, row, out);
  const bool insert_mode = way == TerminalProfile::LastCell::kInsertMode;
  AppendControl(canvas.pen, insert_mode ? "\x1b[4h" : "\x1b[@", out);
  WriteRun(canvas, target, before, column - 1, row, 1, out);
  if (insert_mode) AppendControl(canvas.pen, "\x1b[4l", out);
  canvas.shown[at] = look;
}

}  // namespace

void WriteRun(Canvas& canvas, const DrawTarget& target, Look look, int column, int row, int count,
              std::string& out) {
  if (target.Scrolls(column + count - 1, row)) {
    if (count > 1) WriteRun(canvas, target, look, column, row, count - 1, out);
    WriteLastCell(canvas, target, look, out);
    return;
  }
  if (!GlyphGoesTo(canvas.pen, target, column, row)) MoveCursor(canvas, target, column, row, out);
  SetSgr(canvas.pen, look, target.profile, out);
  const bool repeat = RepeatPays(target, target.profile.glyph_of(look), count);
  PutGlyphs(canvas.pen, look, count, repeat, target, out);
  const auto first = canvas.shown.begin() + static_cast<long>(Screen::Index(column, row));
  std::fill(first, first + count, look);
}

void EraseRun(Canvas& canvas, const DrawTarget& target, Look blank, int column, int row, int count,
              bool to_end, std::string& out) {
  // An erase acts where the cursor stands, not where the next glyph would land, so this move has
  // no shortcut as in WriteRun.
  MoveCursor(canvas, target, column, row, out);
  SetSgr(canvas.pen, blank, target.profile, out);
  if (to_end) {
    AppendControl(canvas.pen, "\x1b[K", out);
    // The caller's count is replaced, so that the fill below covers what EL erased: one cell from
    // column kColumns.
    count = kColumns - column + 1;
  } else {
    AppendCsi(out, count, 'X');
    canvas.pen.last_glyph = kUnknownLook;
  }
  const auto first = canvas.shown.begin() + static_cast<long>(Screen::Index(column, row));
  std::fill(first, first + count, blank);
}

}  // namespace kesmir
