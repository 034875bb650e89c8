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

void WriteRun(Canvas& canvas, const DrawTarget& target, Look look, int column, int row, int count,
              std::string& out) {
  if (!GlyphGoesTo(canvas.pen, target, column, row)) MoveCursor(canvas, target, column, row, out);
  SetSgr(canvas.pen, look, target.profile, out);
  const bool repeat = RepeatPays(target, target.profile.glyph_of(look), count);
  PutGlyphs(canvas.pen, look, count, repeat, target, out);
  // Later comparisons read these cells to tell what is still to draw.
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
