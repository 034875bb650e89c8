// The ways to bring the cursor to a cell, each with its cost in bytes, and
// the cheapest taken: CUP; or a vertical part (none, line feeds, CUD, CUU,
// reverse index) followed by a horizontal one (none, CR, CHA, CUF, CUB,
// backspaces, rewriting the known cells on the way, REP of the glyph just
// written). Pure: the pen and what the terminal shows go in, bytes come out.
#pragma once

#include <string>

#include "look.h"
#include "output_profile.h"
#include "pen.h"

namespace kesmir {

// What the planner may rely on: the cells the terminal shows (row by row,
// kColumns wide, kUnknownLook where not known), its size, and whether
// REP repeats a UTF-8 glyph.
struct MoveContext {
  const OutputProfile& profile;
  const Look* shown;
  int columns, rows;
  bool rep_after_utf8 = false;
};

enum class VerticalWay { kNone, kLineFeeds, kDown, kUp, kReverseIndex };
enum class HorizontalWay { kNone, kCr, kCha, kForward, kBack, kBackspaces, kRewrite, kRepeat };

// One way to reach a cell.
struct Move {
  bool cup = false;       // else `vertical` then `horizontal`
  bool cr_first = false;  // a CR ends a pending wrap first
  VerticalWay vertical = VerticalWay::kNone;
  HorizontalWay horizontal = HorizontalWay::kNone;
  int cost = 0;
};

// Longest stretch of known cells rewritten to move right.
inline constexpr int kMaxRewrite = 6;

// The cheapest way from the pen's cursor to (column, row).
Move PlanMove(const Pen& pen, int column, int row, const MoveContext& context);
// Appends the bytes of the cheapest way and updates the pen.
void MoveTo(Pen& pen, int column, int row, const MoveContext& context, std::string& out);
// The cost of MoveTo, nothing sent.
inline int MoveCost(const Pen& pen, int column, int row, const MoveContext& context) {
  return pen.At(column, row) ? 0 : PlanMove(pen, column, row, context).cost;
}

}  // namespace kesmir
