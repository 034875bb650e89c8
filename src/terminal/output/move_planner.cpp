// The move planner: candidate ways to reach a cell, their costs, the
// cheapest one's bytes.
#include "move_planner.h"

#include <array>
#include <climits>

namespace kesmir {

namespace {

constexpr int kNoWay = INT_MAX / 4;
constexpr int kMaxLineFeeds = 3;
constexpr int kMaxBackspaces = 3;

struct Option {
  int cost;
};

int CupCost(int column, int row) {
  if (column == 1) return 3 + (row == 1 ? 0 : Digits(row));
  return 3 + Digits(row) + 1 + Digits(column);
}

// Down by line feeds while none starts on the last row, where it would
// scroll; up one by a reverse index below the top row; else CUD or CUU.
std::array<int, 5> VerticalCosts(const Pen& pen, int row, const MoveContext& context) {
  std::array<int, 5> cost;
  cost.fill(kNoWay);
  const int down = row - pen.row;
  if (down == 0) {
    cost[static_cast<int>(VerticalWay::kNone)] = 0;
    return cost;
  }
  if (down > 0) {
    if (down <= kMaxLineFeeds && row <= context.rows)
      cost[static_cast<int>(VerticalWay::kLineFeeds)] = down;
    cost[static_cast<int>(VerticalWay::kDown)] = CsiCost(down);
  } else {
    cost[static_cast<int>(VerticalWay::kUp)] = CsiCost(-down);
    if (down == -1) cost[static_cast<int>(VerticalWay::kReverseIndex)] = 2;
  }
  return cost;
}

// Rewriting the cells between costs their glyphs, where the SGR and the
// character set in force draw them as they stand.
int RewriteCost(const Pen& pen, int from, int to, int row, const MoveContext& context) {
  if (to - from > kMaxRewrite || (!pen.set_known && context.profile.switches_sets())) return kNoWay;
  int cost = 0;
  for (int column = from; column < to; ++column) {
    const Look look = context.shown[Screen::Index(column, row)];
    if (look == kUnknownLook || !SgrFits(pen.sgr, look, context.profile)) return kNoWay;
    const Glyph& glyph = context.profile.glyph_of(look);
    if (context.profile.switches_sets() && glyph.lines != pen.lines) return kNoWay;
    cost += glyph.size;
  }
  return cost;
}

// REP of the glyph just written, where every cell on the way shows it.
int RepeatCost(const Pen& pen, int from, int to, int row, const MoveContext& context) {
  if (!context.profile.terminal().rep || pen.last == kUnknownLook || to <= from) return kNoWay;
  // Some emulators (libvterm) take a repeat that stops one short of the
  // last column as having filled it.
  if (to >= context.columns) return kNoWay;
  if (context.profile.glyph_of(pen.last).size > 1 && !context.rep_after_utf8) return kNoWay;
  for (int column = from; column < to; ++column)
    if (context.shown[Screen::Index(column, row)] != pen.last) return kNoWay;
  return CsiCost(to - from);
}

std::array<int, 8> HorizontalCosts(const Pen& pen, int column, int row, bool same_row,
                                   const MoveContext& context) {
  std::array<int, 8> cost;
  cost.fill(kNoWay);
  const int from = pen.column;
  const auto set = [&](HorizontalWay way, int c) { cost[static_cast<int>(way)] = c; };
  if (column == from) {
    set(HorizontalWay::kNone, 0);
    return cost;
  }
  if (column == 1) set(HorizontalWay::kCr, 1);
  set(HorizontalWay::kCha, CsiCost(column));
  if (column > from) {
    set(HorizontalWay::kForward, CsiCost(column - from));
    set(HorizontalWay::kRewrite, RewriteCost(pen, from, column, row, context));
    // The glyph REP repeats is the last one sent: no vertical motion first.
    if (same_row) set(HorizontalWay::kRepeat, RepeatCost(pen, from, column, row, context));
  } else {
    set(HorizontalWay::kBack, CsiCost(from - column));
    if (from - column <= kMaxBackspaces) set(HorizontalWay::kBackspaces, from - column);
  }
  return cost;
}

void AppendVertical(VerticalWay way, int down, std::string& out) {
  switch (way) {
    case VerticalWay::kNone:
      break;
    case VerticalWay::kLineFeeds:
      out.append(static_cast<std::size_t>(down), '\n');
      break;
    case VerticalWay::kDown:
      AppendCsi(out, down, 'B');
      break;
    case VerticalWay::kUp:
      AppendCsi(out, -down, 'A');
      break;
    case VerticalWay::kReverseIndex:
      out += "\x1bM";
      break;
  }
}

void AppendRewrite(Pen& pen, int column, const MoveContext& context, std::string& out) {
  for (int c = pen.column; c < column; ++c) {
    const Look look = context.shown[Screen::Index(c, pen.row)];
    out += context.profile.glyph_of(look).text();
    pen.last = look;
  }
}

void AppendHorizontal(Pen& pen, HorizontalWay way, int column, const MoveContext& context,
                      std::string& out) {
  const int right = column - pen.column;
  switch (way) {
    case HorizontalWay::kNone:
    case HorizontalWay::kCr:  // sent before any vertical part
      return;
    case HorizontalWay::kCha:
      AppendCsi(out, column, 'G');
      break;
    case HorizontalWay::kForward:
      AppendCsi(out, right, 'C');
      break;
    case HorizontalWay::kBack:
      AppendCsi(out, -right, 'D');
      break;
    case HorizontalWay::kBackspaces:
      out.append(static_cast<std::size_t>(-right), '\b');
      break;
    case HorizontalWay::kRewrite:
      AppendRewrite(pen, column, context, out);
      return;  // the last glyph rewritten is what REP would repeat
    case HorizontalWay::kRepeat:
      AppendCsi(out, right, 'b');
      return;
  }
  pen.last = kUnknownLook;
}

// With a wrap pending, a CR first and then any way from column 1.
Move PlanAfterWrap(const Pen& pen, int column, int row, const MoveContext& context) {
  Move best{true, false, VerticalWay::kNone, HorizontalWay::kNone, CupCost(column, row)};
  Pen from = pen;
  from.MoveTo(1, pen.row);
  if (from.At(column, row)) return Move{false, true, VerticalWay::kNone, HorizontalWay::kNone, 1};
  Move after = PlanMove(from, column, row, context);
  if (after.cup || 1 + after.cost >= best.cost) return best;
  after.cr_first = true;
  after.cost += 1;
  return after;
}

}  // namespace

Move PlanMove(const Pen& pen, int column, int row, const MoveContext& context) {
  if (!pen.cursor_known && pen.wrap_pending) return PlanAfterWrap(pen, column, row, context);
  Move best{true, false, VerticalWay::kNone, HorizontalWay::kNone, CupCost(column, row)};
  if (!pen.cursor_known) return best;
  const std::array<int, 5> vertical = VerticalCosts(pen, row, context);
  const std::array<int, 8> horizontal = HorizontalCosts(pen, column, row, row == pen.row, context);
  for (int v = 0; v < static_cast<int>(vertical.size()); ++v) {
    for (int h = 0; h < static_cast<int>(horizontal.size()); ++h) {
      const int cost = vertical[v] + horizontal[h];
      if (cost < best.cost)
        best = Move{false, false, static_cast<VerticalWay>(v), static_cast<HorizontalWay>(h), cost};
    }
  }
  return best;
}

void MoveTo(Pen& pen, int column, int row, const MoveContext& context, std::string& out) {
  if (pen.At(column, row)) return;
  const Move move = PlanMove(pen, column, row, context);
  if (move.cr_first) {
    out += '\r';
    pen.MoveTo(1, pen.row);
    if (pen.At(column, row)) return;
  }
  if (move.cup) {
    out += "\x1b[";
    if (row != 1 || column != 1) AppendNumber(out, row);
    if (column != 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
    pen.MoveTo(column, row);
    return;
  }
  if (move.horizontal == HorizontalWay::kCr) {
    out += '\r';  // CR first: CR LF, as a terminal's own new line
    pen.column = 1;
    pen.last = kUnknownLook;
  }
  if (move.vertical != VerticalWay::kNone) {
    AppendVertical(move.vertical, row - pen.row, out);
    pen.row = row;
    pen.last = kUnknownLook;
  }
  AppendHorizontal(pen, move.horizontal, column, context, out);
  pen.column = column;
}

}  // namespace kesmir
