// What the terminal shows and is in (the cells and the pen), and the runs
// drawn on it: glyphs written, blanks erased. Each way of drawing an update
// works on its own copy of a canvas. Pure.
#pragma once

#include <array>
#include <string>

#include "draw_target.h"
#include "kesmir/screen.h"
#include "look.h"
#include "pen.h"

namespace kesmir {

struct Canvas {
  // Row by row, kColumns wide; kUnknownLook where not known.
  std::array<Look, kCellCount> shown{};
  Pen pen;
};

// The cursor to a cell, the cheapest way.
void MoveCursor(Canvas& canvas, const DrawTarget& target, int column, int row, std::string& out);
// Whether REP is the shorter way to write `count` of a glyph.
bool RepeatPays(const DrawTarget& target, const Glyph& glyph, int count);
// `count` cells from (column, row) written as `look`, REP where it pays.
void WriteRun(Canvas& canvas, const DrawTarget& target, Look look, int column, int row, int count,
              std::string& out);
// `count` cells from (column, row) erased to the blank `look` (ECH), or to
// the end of the row (EL) where `to_end`; the erase takes the background.
void EraseRun(Canvas& canvas, const DrawTarget& target, Look blank, int column, int row, int count,
              bool to_end, std::string& out);

}  // namespace kesmir
