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

bool SameRow(const Look* a, const Look* b) { return std::memcmp(a, b, kRowBytes) == 0; }

int CountChanged(const Canvas& canvas, const Update& update) {
  int changed = 0;
  update.changed.ForEach([&](int r) {
    for (std::size_t i = RowStart(r); i < RowStart(r + 1); ++i)
      changed += update.want[i] != canvas.shown[i] ? 1 : 0;
  });
  return changed;
}

// The background of the blank that erasing draws which most cells of the
// picture want, and how many want it.
struct CommonBlank {
  int bg = 0;
  int cells = 0;
};

CommonBlank CommonestBlank(const DrawTarget& target, std::span<const Look> want) {
  std::array<int, 16> blanks{};
  for (std::size_t i = 0; i < RowStart(target.picture_rows); ++i)
    if (target.Erases(want[i])) ++blanks[BgOf(want[i])];
  const auto most = std::max_element(blanks.begin(), blanks.end());
  return CommonBlank{.bg = static_cast<int>(most - blanks.begin()), .cells = *most};
}

// One way of drawing: whether the screen is erased first, and in which
// order the cells then go. Of two ways as short, the one of lower rank is
// taken.
struct Way {
  bool clear;
  bool grouped;
  int rank;
};

// Whether the way shows cells of neither picture until it ends.
bool DrawOneWay(Canvas& canvas, const DrawTarget& target, const Update& update, Way way,
                int clear_bg, std::size_t limit, std::string& out) {
  Update after = update;
  if (way.clear) {
    ClearIn(canvas, target, BlankLook(clear_bg), out);
    after.changed = RowSet::FirstRows(target.picture_rows);
  }
  if (!way.grouped) {
    DrawRows(canvas, target, after, out, limit);
    return way.clear;
  }
  return DrawGrouped(canvas, target, after, out, limit) || way.clear;
}

// What a way of drawing can change on a canvas, kept to put it back: the
// pen and the cells of some rows.
class Kept {
 public:
  explicit Kept(RowSet rows) : rows_(rows) {}
  void Take(const Canvas& canvas) {
    pen_ = canvas.pen;
    rows_.ForEach(
        [&](int r) { std::memcpy(&cells_[RowStart(r)], &canvas.shown[RowStart(r)], kRowBytes); });
  }
  void PutBack(Canvas& canvas) const {
    canvas.pen = pen_;
    rows_.ForEach(
        [&](int r) { std::memcpy(&canvas.shown[RowStart(r)], &cells_[RowStart(r)], kRowBytes); });
  }

 private:
  RowSet rows_;
  Pen pen_;
  std::array<Look, kCellCount> cells_;
};

// The ways `order` allows for an update of `changed` cells, one colour at
// a time first, as it is mostly the shorter: a way tried after it gives up
// once it is longer.
struct Ways {
  std::array<Way, 4> ways;
  int count = 0;
};

Ways WaysFor(DrawOrder order, int changed, bool can_clear) {
  const bool rows = order != DrawOrder::kByColour;
  const bool grouped =
      order != DrawOrder::kRowByRow && (changed > 1 || order == DrawOrder::kByColour);
  Ways allowed;
  for (const Way way : {Way{.clear = false, .grouped = true, .rank = 1},
                        Way{.clear = false, .grouped = false, .rank = 0},
                        Way{.clear = true, .grouped = true, .rank = 3},
                        Way{.clear = true, .grouped = false, .rank = 2}})
    if (!(way.clear && !can_clear) && (way.grouped ? grouped : rows))
      allowed.ways[allowed.count++] = way;
  return allowed;
}

// Draws each way from the canvas as it is and keeps the shortest, then
// sends it; whether it shows cells of neither picture until it ends. The
// rows a way can change
// (`touched`) are kept and put back before the next, and the shortest
// way's kept too.
bool DrawShortest(Canvas& canvas, const DrawTarget& target, const Update& update,
                  const Ways& allowed, int clear_bg, RowSet touched, std::string& out) {
  Kept start(touched), shortest(touched);
  if (allowed.count > 1) start.Take(canvas);
  std::string best, attempt;
  Way taken = allowed.ways[0];
  bool taken_shows_neither = false;
  bool canvas_shows_best = false;
  for (int k = 0; k < allowed.count; ++k) {
    const Way& way = allowed.ways[k];
    if (k > 0) start.PutBack(canvas);
    attempt.clear();
    const std::size_t limit = k == 0 ? std::string::npos : best.size();
    const bool shows_neither = DrawOneWay(canvas, target, update, way, clear_bg, limit, attempt);
    canvas_shows_best = k == 0 || attempt.size() < best.size() ||
                        (attempt.size() == best.size() && way.rank < taken.rank);
    if (!canvas_shows_best) continue;
    best.swap(attempt);
    taken = way;
    taken_shows_neither = shows_neither;
    if (k + 1 < allowed.count) shortest.Take(canvas);
  }
  if (!canvas_shows_best) shortest.PutBack(canvas);
  out += best;
  return taken_shows_neither;
}

// How many cells a scroll may leave showing neither their old look nor
// their new one until the update draws them: the glyph an echo scrolled up
// with it, say, which comes in its row from the cell below. A row that did
// not move is far more.
constexpr int kMaxCellsLeftBetween = 8;

// Whether, once the picture has moved up a row and the bottom row has come
// in as `incoming`, at most kMaxCellsLeftBetween cells show neither their
// old look nor their new one.
bool ScrollShowsOldOrNew(const Canvas& canvas, std::span<const Look> want, int rows,
                         Look incoming) {
  int between = 0;
  for (std::size_t i = 0; i < RowStart(rows) && between <= kMaxCellsLeftBetween; ++i) {
    const Look after = i < RowStart(rows - 1) ? canvas.shown[i + kColumns] : incoming;
    if (after != want[i] && after != canvas.shown[i]) ++between;
  }
  return between <= kMaxCellsLeftBetween;
}

}  // namespace

RowSet ChangedRows(const Canvas& canvas, const DrawTarget& target, std::span<const Look> want) {
  RowSet changed;
  for (int r = 0; r < target.picture_rows; ++r)
    if (!SameRow(&want[RowStart(r)], &canvas.shown[RowStart(r)])) changed.Add(r);
  return changed;
}

void ClearIn(Canvas& canvas, const DrawTarget& target, Look blank, std::string& out) {
  SetSgr(canvas.pen, blank, target.profile, out);
  AppendControl(canvas.pen, "\x1b[2J", out);
  std::fill(canvas.shown.begin(), canvas.shown.begin() + RowStart(target.picture_rows), blank);
}

bool TryScroll(Canvas& canvas, const DrawTarget& target, Update& update, std::string& out) {
  const int rows = target.picture_rows;
  // The rows that stayed outnumber, by two or more, any that can have moved
  // unless three rows or more changed.
  if (rows < 2 || update.changed.size() < 3) return false;
  const std::span<const Look> want = update.want;
  int same = 0;
  int moved = 0;
  for (int r = 0; r < rows; ++r) {
    if (SameRow(&want[RowStart(r)], &canvas.shown[RowStart(r)])) ++same;
    if (r + 1 < rows && SameRow(&want[RowStart(r)], &canvas.shown[RowStart(r + 1)])) ++moved;
  }
  if (moved < same + 2) return false;

  // The line that comes in at the bottom: with erase in the current
  // background and nothing right of the picture, it can come in already in
  // the colour the new bottom row wants.
  const bool erases_in = target.columns == kColumns && target.profile.terminal().erase;
  const Look incoming = erases_in ? BlankLook(BgOf(want[RowStart(rows - 1)])) : kUnknownLook;
  // Until the rows that did not move are drawn again they show what was
  // below them, and the incoming row the terminal's own blank where erasing
  // does not take the colour: only synchronized output hides that.
  if (!target.synchronized && !ScrollShowsOldOrNew(canvas, want, rows, incoming)) return false;
  if (erases_in) {
    SetSgr(canvas.pen, incoming, target.profile, out);
  } else if (target.columns > kColumns && canvas.pen.sgr != kPlainSgr) {
    ResetSgr(canvas.pen, out);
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
  update.changed = ChangedRows(canvas, target, want);
  return true;
}

bool DrawChanges(Canvas& canvas, const DrawTarget& target, const Update& update, DrawOrder order,
                 std::string& out) {
  const int changed = CountChanged(canvas, update);
  if (changed == 0) return false;
  // Erasing the whole screen first pays only where a row's worth of cells
  // changed and as many want the one blank it leaves. Until the rest is
  // drawn the screen shows that blank where the picture has other cells:
  // only synchronized output hides that, unless the blank is all there is.
  CommonBlank blank;
  if (target.ClearsPictureOnly() && changed >= kColumns)
    blank = CommonestBlank(target, update.want);
  const bool can_clear = blank.cells >= kColumns &&
                         (target.synchronized || blank.cells == target.picture_rows * kColumns);
  const RowSet touched = can_clear ? RowSet::FirstRows(target.picture_rows) : update.changed;
  return DrawShortest(canvas, target, update, WaysFor(order, changed, can_clear), blank.bg, touched,
                      out);
}

}  // namespace kesmir
