// Choosing among the ways of drawing an update, and the two that change
// the whole screen at once: erasing it to one blank, scrolling it.
#include "diff.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kesmir {

namespace {

constexpr std::size_t kRowBytes = kColumns * sizeof(Look);

// Where row r, counted from 0, starts among the cells.
constexpr std::size_t RowStart(int r) { return Screen::Index(1, r + 1); }

// The changed cells, and how many cells want each blank that erasing can
// draw (by background).
struct Census {
  int changed = 0;
  std::array<int, 16> blanks{};
  int CommonestBlank() const {
    return static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  }
};

Census Count(const Canvas& canvas, const DrawTarget& target, std::span<const Look> want) {
  Census census;
  for (int i = 0; i < target.picture_rows * kColumns; ++i) {
    if (want[i] != canvas.shown[i]) ++census.changed;
    if (target.Erases(want[i])) ++census.blanks[BgOf(want[i])];
  }
  return census;
}

// One way of drawing: whether the screen is erased first, and in which
// order the cells then go.
struct Way {
  bool clear;
  bool grouped;
};

void DrawOneWay(Canvas& canvas, const DrawTarget& target, std::span<const Look> want, Way way,
                int clear_bg, std::string& out) {
  if (way.clear) ClearIn(canvas, target, BlankLook(clear_bg), out);
  if (way.grouped) {
    DrawGrouped(canvas, target, want, out);
  } else {
    DrawRows(canvas, target, want, out);
  }
}

}  // namespace

void ClearIn(Canvas& canvas, const DrawTarget& target, Look blank, std::string& out) {
  SetSgr(canvas.pen, blank, target.profile, out);
  AppendControl(canvas.pen, "\x1b[2J", out);
  std::fill(canvas.shown.begin(), canvas.shown.begin() + RowStart(target.picture_rows), blank);
}

bool TryScroll(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
               std::string& out) {
  const int rows = target.picture_rows;
  if (rows < 2) return false;
  int same = 0;
  int moved = 0;
  for (int r = 0; r < rows; ++r) {
    if (std::memcmp(&want[RowStart(r)], &canvas.shown[RowStart(r)], kRowBytes) == 0) ++same;
    if (r + 1 < rows &&
        std::memcmp(&want[RowStart(r)], &canvas.shown[RowStart(r + 1)], kRowBytes) == 0)
      ++moved;
  }
  if (moved < same + 2) return false;

  // The line that comes in at the bottom: with erase in the current
  // background and nothing right of the picture, it can come in already in
  // the colour the new bottom row wants.
  Look incoming = kUnknownLook;
  if (target.columns > kColumns) {
    if (canvas.pen.sgr != kPlainSgr) ResetSgr(canvas.pen, out);
  } else if (target.profile.terminal().erase) {
    incoming = BlankLook(BgOf(want[RowStart(rows - 1)]));
    SetSgr(canvas.pen, incoming, target.profile, out);
  }
  const bool region = target.rows > rows;
  if (region) {
    out += "\x1b[1;";
    AppendNumber(out, rows);
    out += 'r';
    canvas.pen.MoveTo(1, 1);  // setting the region homes the cursor
  }
  // From column 1 a line feed leaves the cursor there, whether or not the
  // terminal takes it as a new line.
  MoveCursor(canvas, target, 1, rows, out);
  AppendControl(canvas.pen, "\n", out);
  if (region) {
    out += "\x1b[r";  // which homes the cursor
    canvas.pen.MoveTo(1, 1);
  }
  std::memmove(&canvas.shown[0], &canvas.shown[kColumns], (rows - 1) * kRowBytes);
  std::fill(canvas.shown.begin() + RowStart(rows - 1), canvas.shown.begin() + RowStart(rows),
            incoming);
  return true;
}

void DrawChanges(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
                 DrawOrder order, std::string& out) {
  const Census census = Count(canvas, target, want);
  if (census.changed == 0) return;
  const bool rows = order != DrawOrder::kByColour;
  const bool grouped =
      order != DrawOrder::kRowByRow && (census.changed > 1 || order == DrawOrder::kByColour);
  // Erasing the whole screen takes the current background only where the
  // terminal is the picture's size, so nothing right of or below it changes.
  const bool can_clear = target.ClearsPictureOnly() && census.changed >= kColumns &&
                         census.blanks[census.CommonestBlank()] >= kColumns;
  const Way ways[] = {{.clear = false, .grouped = false},
                      {.clear = false, .grouped = true},
                      {.clear = true, .grouped = false},
                      {.clear = true, .grouped = true}};
  std::string best, attempt;
  Canvas best_canvas;
  bool have = false;
  for (const Way way : ways) {
    if ((way.clear && !can_clear) || (way.grouped ? !grouped : !rows)) continue;
    Canvas trial = canvas;
    attempt.clear();
    DrawOneWay(trial, target, want, way, census.CommonestBlank(), attempt);
    if (!have || attempt.size() < best.size()) {
      best.swap(attempt);
      best_canvas = trial;
      have = true;
    }
  }
  canvas = best_canvas;
  out += best;
}

}  // namespace kesmir
