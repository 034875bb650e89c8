// Drawing the changes row by row: each run of changed cells of one look
// written, or erased where it is blank and erasing is cheaper.
#include <algorithm>
#include <cstring>

#include "diff.h"

namespace kesmir {

namespace {

// A run of changed cells of one look, columns from 0.
struct Run {
  int first, last;  // the first and last cell that differs
  int end;          // one past the last cell of the look
  Look look;
};

Run NextRun(std::span<const Look> want, const Look* have, int c) {
  const Look look = want[c];
  int end = c + 1;
  while (end < kColumns && want[end] == look) ++end;
  int last = end - 1;
  while (last > c && want[last] == have[last]) --last;
  return Run{.first = c, .last = last, .end = end, .look = look};
}

bool ChangesAfter(std::span<const Look> want, const Look* have, int column) {
  return column < kColumns &&
         std::memcmp(&want[column], have + column, (kColumns - column) * sizeof(Look)) != 0;
}

// Erases a blank run where that is shorter than writing it; whether it did.
bool TryErase(Canvas& canvas, const DrawTarget& target, int row, const Run& run,
              std::span<const Look> want, const Look* have, std::string& out) {
  if (!target.Erases(run.look)) return false;
  const int count = run.last - run.first + 1;
  // Blanks are text: written under the line-drawing set they need it
  // shifted out first.
  const bool shift =
      target.profile.switches_sets() && (canvas.pen.set.lines || !canvas.pen.set.known);
  const int written =
      (RepeatPays(target, target.profile.glyph_of(run.look), count) ? 1 + CsiCost(count - 1)
                                                                    : count) +
      (shift ? target.profile.switch_cost() : 0);
  // After an erase the cursor stays: the next change needs a move.
  const int erase = CsiCost(count) + (ChangesAfter(want, have, run.last + 1) ? 4 : 0);
  const bool to_end = run.end == kColumns && target.columns == kColumns;
  if (to_end && 3 < written && 3 <= erase) {
    EraseRun(canvas, target, run.look, run.first + 1, row, kColumns - run.first, true, out);
    return true;
  }
  if (erase >= written) return false;
  EraseRun(canvas, target, run.look, run.first + 1, row, count, false, out);
  return true;
}

}  // namespace

void DrawRow(Canvas& canvas, const DrawTarget& target, int row, std::span<const Look> want,
             std::string& out) {
  const Look* have = &canvas.shown[Screen::Index(1, row)];
  if (std::memcmp(want.data(), have, kColumns * sizeof(Look)) == 0) return;
  int c = 0;
  while (c < kColumns) {
    if (want[c] == have[c]) {
      ++c;
      continue;
    }
    const Run run = NextRun(want, have, c);
    if (!TryErase(canvas, target, row, run, want, have, out))
      WriteRun(canvas, target, run.look, run.first + 1, row, run.last - run.first + 1, out);
    c = run.last + 1;
  }
}

void DrawRows(Canvas& canvas, const DrawTarget& target, const Update& update, std::string& out,
              std::size_t limit) {
  update.changed.ForEach([&](int r) {
    if (out.size() > limit) return;
    DrawRow(canvas, target, r + 1, update.want.subspan(Screen::Index(1, r + 1), kColumns), out);
  });
}

}  // namespace kesmir
