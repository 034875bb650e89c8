// Runs of cells written or erased on a canvas.
#include "canvas.h"

#include <algorithm>

namespace kesmir {

void MoveCursor(Canvas& canvas, const Surface& surface, int column, int row, std::string& out) {
  MoveTo(canvas.pen, column, row, canvas.Moves(surface), out);
}

bool RepeatPays(const Surface& surface, const Glyph& glyph, int count) {
  if (!surface.profile.terminal().rep || count < 2) return false;
  if (glyph.size > 1 && !surface.rep_after_utf8) return false;
  return glyph.size + CsiCost(count - 1) < glyph.size * count;
}

void WriteRun(Canvas& canvas, const Surface& surface, Look look, int column, int row, int count,
              std::string& out) {
  MoveCursor(canvas, surface, column, row, out);
  SetSgr(canvas.pen, look, surface.profile, out);
  const bool repeat = RepeatPays(surface, surface.profile.glyph_of(look), count);
  PutGlyphs(canvas.pen, look, count, repeat, surface.profile, surface.columns, out);
  const auto first = canvas.shown.begin() + static_cast<long>(Screen::Index(column, row));
  std::fill(first, first + count, look);
}

void EraseRun(Canvas& canvas, const Surface& surface, Look blank, int column, int row, int count,
              bool to_end, std::string& out) {
  MoveCursor(canvas, surface, column, row, out);
  SetSgr(canvas.pen, blank, surface.profile, out);
  if (to_end) {
    AppendControl(canvas.pen, "\x1b[K", out);
    count = kColumns - column + 1;
  } else {
    AppendCsi(out, count, 'X');
    canvas.pen.last = kUnknownLook;
  }
  const auto first = canvas.shown.begin() + static_cast<long>(Screen::Index(column, row));
  std::fill(first, first + count, blank);
}

}  // namespace kesmir
