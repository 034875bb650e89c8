// The move planner: candidate ways to reach a cell, their costs, the
// cheapest one's bytes.
#include "move_planner.h"

#include <array>
#include <climits>

namespace kesmir {

namespace {

// Costs out the cursor movements that could reach a cell and sends the cheapest. PlanMove adds up
// a table of vertical costs and a table of horizontal costs, starting from CUP as the one to beat,
// and MoveTo turns the chosen pair into bytes. The plan holds just the kinds of motion and their
// cost, so MoveTo works out distances and tab plans again from the pen. It therefore has to bring
// the pen up to date in the order the planner assumed: CR, vertical part, horizontal part.
constexpr int kNoWay = INT_MAX / 4;
constexpr int kMaxLineFeeds = 3;
constexpr int kMaxBackspaces = 3;

// Has to agree with the bytes MoveTo writes, which leave out a column of 1 and, in the top left
// corner, the row too. Row 12, column 1 is ESC [ 12 H, 5 bytes; row 12, column 40 is ESC [ 12 ; 40
// H, 8 bytes.
int CupCost(int column, int row) {
  if (column == 1) return 3 + (row == 1 ? 0 : Digits(row));
  return 3 + Digits(row) + 1 + Digits(column);
}

Move Cup(int column, int row) { return Move{.cup = true, .cost = CupCost(column, row)}; }

// Down by line feeds while none starts on the last row, where it would
// scroll; up one by a reverse index below the top row; else CUD or CUU.
std::array<int, 5> VerticalCosts(const Cursor& cursor, int row, const DrawTarget& target) {
  std::array<int, 5> cost;
  cost.fill(kNoWay);
  const int down = row - cursor.row;
  if (down == 0) {
    cost[static_cast<int>(VerticalWay::kNone)] = 0;
    return cost;
  }
  if (down > 0) {
    // From row 22 to 24 of a 24-row screen the two line feeds start on rows 22 and 23, so neither
    // scrolls.
    if (down <= kMaxLineFeeds && row <= target.rows)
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
int RewriteCost(const Pen& pen, int from, int to, int row, std::span<const Look> shown,
                const OutputProfile& profile) {
  // The cells run from `from` up to but not including `to`: going from column 10 to 13 rewrites
  // 10, 11 and 12. With one-byte glyphs that is 3 bytes against 4 for ESC [ 3 C; with three-byte
  // glyphs it is 9 and loses. No SGR or set switch is sent on the way, so one cell that needs
  // another rules the whole stretch out.
  if (to - from > kMaxRewrite || (!pen.set.known && profile.switches_sets())) return kNoWay;
  int cost = 0;
  for (int column = from; column < to; ++column) {
    const Look look = shown[Screen::Index(column, row)];
    if (look == kUnknownLook || !SgrFits(pen.sgr, look, profile)) return kNoWay;
    const Glyph& glyph = profile.glyph_of(look);
    if (profile.switches_sets() && glyph.lines != pen.set.lines) return kNoWay;
    cost += glyph.size;
  }
  return cost;
}

// REP of the glyph just written, where every cell on the way shows it.
int RepeatCost(const Pen& pen, int to, std::span<const Look> shown, const DrawTarget& target) {
  const int from = pen.cursor.column;
  // Without a known last glyph there is nothing to repeat, and REP can go to the right only.
  if (pen.last_glyph == kUnknownLook || to <= from) return kNoWay;
  if (!target.Repeats(target.profile.glyph_of(pen.last_glyph))) return kNoWay;
  if (!target.KnowsCursorAfterRepeat(to)) return kNoWay;
  // REP draws over the cells it passes, so a single one showing something else would be spoilt.
  for (int column = from; column < to; ++column)
    if (shown[Screen::Index(column, pen.cursor.row)] != pen.last_glyph) return kNoWay;
  return CsiCost(to - from);
}

// HT from `from` to a tab stop, then the rest of the way: CUF or the known
// cells rewritten short of the target, backspaces or CUB past it.
struct TabPlan {
  int tabs = 0;
  int stop = 0;
  HorizontalWay rest = HorizontalWay::kNone;
  int cost = kNoWay;
};

// Tries the stops in turn up to the first at or past `to`, and keeps the cheapest; a tie stays
// with fewer tabs. From column 3 to 23 the stops are 9, 17 and 25: three tabs and two backspaces
// make 5 bytes, while two tabs and a CUF of 6 make 6. The cost stays kNoWay where tabs cannot be
// used.
TabPlan PlanTabs(const Pen& pen, int from, int to, int row, std::span<const Look> shown,
                 const DrawTarget& target) {
  TabPlan best;
  if (!target.HasTabs()) return best;
  const auto consider = [&](int tabs, int stop, HorizontalWay rest, int rest_cost) {
    if (tabs + rest_cost < best.cost)
      best = TabPlan{.tabs = tabs, .stop = stop, .rest = rest, .cost = tabs + rest_cost};
  };
  int stop = from;
  for (int tabs = 1; stop < to; ++tabs) {
    const int next = target.NextTabStop(stop);
    if (next == 0 || next == stop) break;  // not known, or in the last column
    stop = next;
    if (stop == to) {
      consider(tabs, stop, HorizontalWay::kNone, 0);
    } else if (stop < to) {
      consider(tabs, stop, HorizontalWay::kForward, CsiCost(to - stop));
      consider(tabs, stop, HorizontalWay::kRewrite,
               RewriteCost(pen, stop, to, row, shown, target.profile));
    } else {
      consider(tabs, stop, HorizontalWay::kBack, CsiCost(stop - to));
      if (stop - to <= kMaxBackspaces) consider(tabs, stop, HorizontalWay::kBackspaces, stop - to);
    }
  }
  return best;
}

// Counted from the last enumerator, so kCrTabs must stay last: a way added after it would fall
// outside the cost table.
constexpr int kHorizontalWays = static_cast<int>(HorizontalWay::kCrTabs) + 1;

// `row` is the row being moved to, as the vertical part is sent first; rewriting therefore looks
// at the cells of that row and not at those of the row the cursor leaves.
std::array<int, kHorizontalWays> HorizontalCosts(const Pen& pen, int column, int row,
                                                 std::span<const Look> shown,
                                                 const DrawTarget& target) {
  std::array<int, kHorizontalWays> cost;
  cost.fill(kNoWay);
  const int from = pen.cursor.column;
  const auto set = [&](HorizontalWay way, int c) { cost[static_cast<int>(way)] = c; };
  if (column == from) {
    set(HorizontalWay::kNone, 0);
    return cost;
  }
  if (column == 1) set(HorizontalWay::kCr, 1);
  set(HorizontalWay::kCha, CsiCost(column));
  if (column > from) {
    set(HorizontalWay::kForward, CsiCost(column - from));
    set(HorizontalWay::kRewrite, RewriteCost(pen, from, column, row, shown, target.profile));
    set(HorizontalWay::kTabs, PlanTabs(pen, from, column, row, shown, target).cost);
    // The glyph REP repeats is the last one sent: no vertical motion first.
    if (row == pen.cursor.row) set(HorizontalWay::kRepeat, RepeatCost(pen, column, shown, target));
  } else {
    set(HorizontalWay::kBack, CsiCost(from - column));
    if (from - column <= kMaxBackspaces) set(HorizontalWay::kBackspaces, from - column);
  }
  // Worth trying in both directions, since the CR makes the starting column irrelevant. The 1 is
  // the CR's own byte.
  if (column > 1)
    set(HorizontalWay::kCrTabs, 1 + PlanTabs(pen, 1, column, row, shown, target).cost);
  return cost;
}

void AppendVertical(VerticalWay way, int down, std::string& out) {
  switch (way) {
    case VerticalWay::kNone:
      break;
    // The planner pairs line feeds with every horizontal way, so it counts on them leaving the
    // column as it is.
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

// Sends neither SGR nor set switch: RewriteCost has already checked that the ones in force suit
// these cells. The cursor's column is left for MoveTo to set.
void AppendRewrite(Pen& pen, int column, std::span<const Look> shown, const OutputProfile& profile,
                   std::string& out) {
  for (int c = pen.cursor.column; c < column; ++c) {
    const Look look = shown[Screen::Index(c, pen.cursor.row)];
    out += profile.glyph_of(look).text();
    pen.last_glyph = look;
  }
}

// Declared ahead because AppendTabs and AppendHorizontal call each other. This goes one level
// deep, as the rest of a tab plan is never itself a tab way.
void AppendHorizontal(Pen& pen, HorizontalWay way, int column, std::span<const Look> shown,
                      const DrawTarget& target, std::string& out);

// The tabs, and then the rest of the way.
void AppendTabs(Pen& pen, int column, std::span<const Look> shown, const DrawTarget& target,
                std::string& out) {
  // Gives the plan that was costed, because the pen now stands where the planner assumed: on the
  // target row, and in column 1 if a CR came first.
  const TabPlan plan = PlanTabs(pen, pen.cursor.column, column, pen.cursor.row, shown, target);
  out.append(static_cast<std::size_t>(plan.tabs), '\t');
  // AppendHorizontal measures the rest from the pen's column, so the stop has to be recorded
  // before it is called.
  pen.cursor.column = plan.stop;
  pen.last_glyph = kUnknownLook;
  AppendHorizontal(pen, plan.rest, column, shown, target, out);
}

void AppendHorizontal(Pen& pen, HorizontalWay way, int column, std::span<const Look> shown,
                      const DrawTarget& target, std::string& out) {
  const int right = column - pen.cursor.column;
  switch (way) {
    case HorizontalWay::kNone:
    case HorizontalWay::kCr:  // sent before any vertical part
      return;
    case HorizontalWay::kTabs:
    case HorizontalWay::kCrTabs:  // the CR sent before any vertical part
      AppendTabs(pen, column, shown, target, out);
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
      AppendRewrite(pen, column, shown, target.profile, out);
      return;  // the last glyph rewritten is what REP would repeat
    case HorizontalWay::kRepeat:
      AppendCsi(out, right, 'b');
      return;
  }
  // A cursor control has come after the last glyph, so RepeatCost must not offer REP until another
  // glyph is written.
  pen.last_glyph = kUnknownLook;
}

// With a wrap pending, a CR first and then any way from column 1.
Move PlanAfterWrap(const Pen& pen, int column, int row, std::span<const Look> shown,
                   const DrawTarget& target) {
  const Move cup = Cup(column, row);
  // Plans on a copy that stands where the CR would leave the cursor; the caller's pen changes only
  // when MoveTo sends the bytes.
  Pen from = pen;
  from.MoveTo(1, pen.cursor.row);
  if (from.At(column, row)) return Move{.cr_first = true, .cost = 1};
  Move after = PlanMove(from, column, row, shown, target);
  // CUP needs no CR before it, so a plan that ends in CUP, or that saves nothing once the CR is
  // counted, gives way to CUP alone.
  if (after.cup || 1 + after.cost >= cup.cost) return cup;
  after.cr_first = true;
  after.cost += 1;
  return after;
}

}  // namespace

Move PlanMove(const Pen& pen, int column, int row, std::span<const Look> shown,
              const DrawTarget& target) {
  if (!pen.cursor.known && pen.cursor.wrap_pending)
    return PlanAfterWrap(pen, column, row, shown, target);
  Move best = Cup(column, row);
  // Every other way is relative to the cursor or keeps its row, so with the place unknown only CUP
  // will do.
  if (!pen.cursor.known) return best;
  const std::array<int, 5> vertical = VerticalCosts(pen.cursor, row, target);
  const std::array<int, kHorizontalWays> horizontal =
      HorizontalCosts(pen, column, row, shown, target);
  for (int v = 0; v < static_cast<int>(vertical.size()); ++v) {
    for (int h = 0; h < static_cast<int>(horizontal.size()); ++h) {
      // Two ways that are both kNoWay still add up without overflow, since each is about a quarter
      // of INT_MAX, and the sum is far above CUP's cost. Equal costs keep the earlier choice, CUP
      // first of all.
      const int cost = vertical[v] + horizontal[h];
      if (cost < best.cost)
        best = Move{.vertical = static_cast<VerticalWay>(v),
                    .horizontal = static_cast<HorizontalWay>(h),
                    .cost = cost};
    }
  }
  return best;
}

void MoveTo(Pen& pen, int column, int row, std::span<const Look> shown, const DrawTarget& target,
            std::string& out) {
  if (pen.At(column, row)) return;
  const Move move = PlanMove(pen, column, row, shown, target);
  if (move.cr_first) {
    out += '\r';
    // The pen follows the CR at once, because the rest of the move was planned from column 1.
    pen.MoveTo(1, pen.cursor.row);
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
  if (move.horizontal == HorizontalWay::kCr || move.horizontal == HorizontalWay::kCrTabs) {
    out += '\r';  // CR first: CR LF, as a terminal's own new line
    pen.cursor.column = 1;
    pen.last_glyph = kUnknownLook;
  }
  // The row is updated before the horizontal part goes out, as rewriting and the tab plan look up
  // the shown cells by the pen's row.
  if (move.vertical != VerticalWay::kNone) {
    AppendVertical(move.vertical, row - pen.cursor.row, out);
    pen.cursor.row = row;
    pen.last_glyph = kUnknownLook;
  }
  AppendHorizontal(pen, move.horizontal, column, shown, target, out);
  // Set here for all the horizontal ways, since the appending functions leave the pen at the old
  // column or at a tab stop.
  pen.cursor.column = column;
}

}  // namespace kesmir
