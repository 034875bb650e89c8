// What the terminal shows and is in (the cells and the pen), and the runs
// drawn on it: glyphs written, blanks erased. Each way of drawing an update
// works on its own copy of a canvas. Pure.
#pragma once

#include <array>
#include <string>

#include "look.h"
#include "move_planner.h"
#include "output_profile.h"
#include "pen.h"

namespace kesmir {

// The terminal drawn on: its profile, its size, how many picture rows it
// shows, and whether REP repeats a UTF-8 glyph there.
struct Surface {
  const OutputProfile& profile;
  int columns, rows;
  int picture_rows;
  bool rep_after_utf8 = false;
};

struct Canvas {
  std::array<Look, kCellCount> shown{};  // kUnknownLook where not known
  Pen pen;

  MoveContext Moves(const Surface& surface) const {
    return MoveContext{surface.profile, shown.data(), surface.columns, surface.rows,
                       surface.rep_after_utf8};
  }
};

// The cursor to a cell, the cheapest way.
void MoveCursor(Canvas& canvas, const Surface& surface, int column, int row, std::string& out);
// Whether REP is the shorter way to write `count` of a glyph.
bool RepeatPays(const Surface& surface, const Glyph& glyph, int count);
// `count` cells from (column, row) written as `look`, REP where it pays.
void WriteRun(Canvas& canvas, const Surface& surface, Look look, int column, int row, int count,
              std::string& out);
// `count` cells from (column, row) erased to the blank `look` (ECH), or to
// the end of the row (EL) where `to_end`; the erase takes the background.
void EraseRun(Canvas& canvas, const Surface& surface, Look blank, int column, int row, int count,
              bool to_end, std::string& out);
// Whether erasing can draw `look`: a blank that does not blink, where
// erasing takes the background.
inline bool Erasable(const Surface& surface, Look look) {
  return surface.profile.terminal().erase && IsBlank(look) && !BlinkOf(look);
}

}  // namespace kesmir
