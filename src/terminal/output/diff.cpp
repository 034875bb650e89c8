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

Census Count(const Canvas& canvas, const Surface& surface, Wanted want) {
  Census census;
  for (int i = 0; i < surface.picture_rows * kColumns; ++i) {
    if (want[i] != canvas.shown[i]) ++census.changed;
    if (Erasable(surface, want[i])) ++census.blanks[BgOf(want[i])];
  }
  return census;
}

// One way of drawing: whether the screen is erased first, and in which
// order the cells then go.
struct Way {
  bool clear;
  bool grouped;
};

void DrawOneWay(Canvas& canvas, const Surface& surface, Wanted want, Way way, int clear_bg,
                std::string& out) {
  if (way.clear) ClearIn(canvas, surface, BlankLook(clear_bg), out);
  if (way.grouped) {
    DrawGrouped(canvas, surface, want, out);
  } else {
    DrawRows(canvas, surface, want, out);
  }
}

}  // namespace

void ClearIn(Canvas& canvas, const Surface& surface, Look blank, std::string& out) {
  SetSgr(canvas.pen, blank, surface.profile, out);
  AppendControl(canvas.pen, "\x1b[2J", out);
  std::fill(canvas.shown.begin(), canvas.shown.begin() + RowStart(surface.picture_rows), blank);
}

bool TryScroll(Canvas& canvas, const Surface& surface, Wanted want, std::string& out) {
  const int rows = surface.picture_rows;
  if (rows < 2) return false;
  int same = 0;
  int moved = 0;
  for (int r = 0; r < rows; ++r) {
    if (std::memcmp(want + RowStart(r), &canvas.shown[RowStart(r)], kRowBytes) == 0) ++same;
    if (r + 1 < rows &&
        std::memcmp(want + RowStart(r), &canvas.shown[RowStart(r + 1)], kRowBytes) == 0)
      ++moved;
  }
  if (moved < same + 2) return false;

  // The line that comes in at the bottom: with erase in the current
  // background and nothing right of the picture, it can come in already in
  // the colour the new bottom row wants.
  Look incoming = kUnknownLook;
  const Sgr plain{true, Sgr::kDefaultColour, Sgr::kDefaultColour, false, false};
  if (surface.columns > kColumns) {
    if (!(canvas.pen.sgr == plain)) ResetSgr(canvas.pen, out);
  } else if (surface.profile.terminal().erase) {
    incoming = BlankLook(BgOf(want[RowStart(rows - 1)]));
    SetSgr(canvas.pen, incoming, surface.profile, out);
  }
  const bool region = surface.rows > rows;
  if (region) {
    out += "\x1b[1;";
    AppendNumber(out, rows);
    out += 'r';
    canvas.pen.MoveTo(1, 1);  // setting the region homes the cursor
  }
  // From column 1 a line feed leaves the cursor there, whether or not the
  // terminal takes it as a new line.
  MoveCursor(canvas, surface, 1, rows, out);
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

void DrawChanges(Canvas& canvas, const Surface& surface, Wanted want, DrawOrder order,
                 std::string& out) {
  const Census census = Count(canvas, surface, want);
  if (census.changed == 0) return;
  const bool rows = order != DrawOrder::kGrouped;
  const bool grouped =
      order != DrawOrder::kRowByRow && (census.changed > 1 || order == DrawOrder::kGrouped);
  // Erasing the whole screen takes the current background only where the
  // terminal is the picture's size, so nothing right of or below it changes.
  const bool can_clear = surface.profile.terminal().erase && surface.columns == kColumns &&
                         surface.rows == surface.picture_rows && census.changed >= kColumns &&
                         census.blanks[census.CommonestBlank()] >= kColumns;
  const Way ways[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  std::string best, attempt;
  Canvas best_canvas;
  bool have = false;
  for (const Way way : ways) {
    if ((way.clear && !can_clear) || (way.grouped ? !grouped : !rows)) continue;
    Canvas trial = canvas;
    attempt.clear();
    DrawOneWay(trial, surface, want, way, census.CommonestBlank(), attempt);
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
