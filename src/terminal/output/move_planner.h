// The ways to bring the cursor to a cell, each with its cost in bytes, and
// the cheapest taken: CUP; or a vertical part (none, line feeds, CUD, CUU,
// reverse index) followed by a horizontal one (none, CR, CHA, CUF, CUB,
// backspaces, rewriting the known cells on the way, REP of the glyph just
// written, HT to tab stops from the cursor or after a CR and then the rest
// of the way). Pure: the pen, the cells the terminal shows and the target
// go in, bytes come out.
#pragma once

#include <span>
#include <string>

#include "draw_target.h"
#include "look.h"
#include "pen.h"

namespace kesmir {

enum class VerticalWay { kNone, kLineFeeds, kDown, kUp, kReverseIndex };
enum class HorizontalWay {
  kNone,
  kCr,
  kCha,
  kForward,
  kBack,
  kBackspaces,
  kRewrite,
  kRepeat,
  kTabs,
  kCrTabs
};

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

// The cheapest way from the pen's cursor to (column, row). `shown`: the
// cells the terminal shows, row by row, kColumns wide, kUnknownLook where
// not known.
Move PlanMove(const Pen& pen, int column, int row, std::span<const Look> shown,
              const DrawTarget& target);
// Appends the bytes of the cheapest way and updates the pen.
void MoveTo(Pen& pen, int column, int row, std::span<const Look> shown, const DrawTarget& target,
            std::string& out);

}  // namespace kesmir
