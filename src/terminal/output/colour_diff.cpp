// Drawing the changes one colour at a time: the changed cells grouped by
// the colours that draw them, the largest group first, each group's cells
// top-left first in segments that may run on through cells a later group
// draws over, where synchronized output hides them until then or they show
// their old look meanwhile (elsewhere such a cell would show neither
// picture).
#include <algorithm>
#include <array>
#include <cstdint>

#include "diff.h"
#include "move_planner.h"

namespace kesmir {

namespace {

// A group: the colours and blink of a glyph (the low bits of its look), or
// for blanks that no group of glyphs takes, their blank key (background and
// blink).
constexpr int kGlyphGroups = kColourBits + 1;
constexpr int kGroups = kGlyphGroups + OutputProfile::kBlankKeys;
constexpr std::int16_t kSame = -1;

int GlyphGroup(Look look) { return static_cast<int>(ColoursOf(look)); }

class ColourOrder {
 public:
  ColourOrder(Canvas& canvas, const DrawTarget& target, const Update& update)
      : canvas_(canvas), target_(target), want_(update.want), rows_(update.changed) {}

  // Whether some segment ran over a cell a later group draws.
  bool Draw(std::string& out, std::size_t limit) {
    if (!Group()) return false;
    Order();
    for (int k = 0; k < groups_ && out.size() <= limit; ++k) DrawGroup(k, out, limit);
    return crossed_;
  }

 private:
  bool Changed(int i) const { return want_[i] != canvas_.shown[i]; }

  void Join(int i, int g) {
    group_[i] = static_cast<std::int16_t>(g);
    if (size_[g]++ == 0) order_[groups_++] = g;
  }

  // Each changed cell's group: its look's colours, or for a blank the
  // largest group with its background and blink (any pen of those draws
  // it), or a group of blanks alone.
  bool Group() {
    rows_.ForEach([&](int r) {
      for (int i = r * kColumns; i < (r + 1) * kColumns; ++i) {
        group_[i] = kSame;
        if (!Changed(i)) continue;
        changed_[changed_count_++] = static_cast<std::int16_t>(i);
        if (!IsBlank(want_[i])) Join(i, GlyphGroup(want_[i]));
      }
    });
    if (changed_count_ == 0) return false;
    std::array<int, OutputProfile::kBlankKeys> blank_group;
    std::array<int, OutputProfile::kBlankKeys> most{};
    for (int key = 0; key < OutputProfile::kBlankKeys; ++key) blank_group[key] = kGlyphGroups + key;
    // The glyph groups so far, lowest first: of two as large, the lower.
    std::sort(order_.begin(), order_.begin() + groups_);
    for (int k = 0; k < groups_; ++k) {
      const int g = order_[k];
      const int key = OutputProfile::BlankKey(static_cast<Look>(g));
      if (size_[g] > most[key]) {
        most[key] = size_[g];
        blank_group[key] = g;
      }
    }
    for (int m = 0; m < changed_count_; ++m) {
      const int i = changed_[m];
      if (IsBlank(want_[i])) Join(i, blank_group[OutputProfile::BlankKey(want_[i])]);
    }
    return true;
  }

  // The largest groups first: the cells of later ones may be painted over
  // on the way, which lets a run go on through them.
  void Order() {
    std::sort(order_.begin(), order_.begin() + groups_,
              [&](int a, int b) { return size_[a] != size_[b] ? size_[a] > size_[b] : a < b; });
    // The cells of each group, top-left first.
    std::array<int, kGroups> fill_at;
    int at = 0;
    for (int k = 0; k < groups_; ++k) {
      const int g = order_[k];
      rank_[g] = k;
      first_[g] = fill_at[g] = at;
      at += size_[g];
    }
    for (int m = 0; m < changed_count_; ++m) {
      const int i = changed_[m];
      members_[fill_at[group_[i]]++] = static_cast<std::int16_t>(i);
    }
  }

  bool Mine(int i, int g) const { return group_[i] == g && Changed(i); }
  // A cell that a later group draws over, not yet drawn.
  bool Free(int i, int k) const { return group_[i] != kSame && rank_[group_[i]] > k && Changed(i); }

  static Look PenOf(int g) {
    if (g >= kGlyphGroups) return OutputProfile::BlankOfKey(g - kGlyphGroups);
    return (Look{'#'} << 16) | static_cast<Look>(g);
  }

  // What bringing the cursor to cell `i` costs now.
  int CostTo(int i) const {
    const int column = i % kColumns + 1, row = i / kColumns + 1;
    if (GlyphGoesTo(canvas_.pen, target_, column, row)) return 0;
    return PlanMove(canvas_.pen, column, row, canvas_.shown, target_).cost;
  }

  // The group's segments, each from the first of its cells not yet drawn,
  // top-left first; or from the cell under the last segment's first where
  // the cursor gets there for less, so that an edge goes down a column.
  void DrawGroup(int k, std::string& out, std::size_t limit) {
    const int g = order_[k];
    const int last = first_[g] + size_[g];
    int below = -1;
    bool pen_set = false;
    for (int m = first_[g]; out.size() <= limit;) {
      while (m < last && !Mine(members_[m], g)) ++m;  // drawn already, in a segment before
      if (m == last) return;
      int cell = members_[m];
      if (!pen_set) {
        const int column = cell % kColumns + 1, row = cell / kColumns + 1;
        if (!GlyphGoesTo(canvas_.pen, target_, column, row))
          MoveCursor(canvas_, target_, column, row, out);
        SetSgr(canvas_.pen, PenOf(g), target_.profile, out);
        pen_set = true;
      } else if (below >= 0 && below != cell && Mine(below, g) && CostTo(below) < CostTo(cell)) {
        cell = below;
      }
      DrawSegment(cell, k, out);
      const int next_row = cell / kColumns + 1;
      below = next_row < target_.picture_rows && rows_.Has(next_row) ? cell + kColumns : -1;
    }
  }

  // A cell that this group's SGR draws as it stands, unchanged: writing it
  // again costs its glyph and changes nothing.
  bool Passable(int i, int g) const {
    if (Changed(i) || group_[i] != kSame) return false;
    const Look look = want_[i];
    if (g >= kGlyphGroups)
      return IsBlank(look) && OutputProfile::BlankKey(look) == g - kGlyphGroups;
    return IsBlank(look)
               ? OutputProfile::BlankKey(look) == OutputProfile::BlankKey(static_cast<Look>(g))
               : static_cast<int>(ColoursOf(look)) == g;
  }

  // Whether a segment may run on from the end of picture row `row`
  // (counted from 1) into the next: the terminal takes a glyph written
  // after the last column to column 1 of the row below, and that row is one
  // this update draws on.
  bool RunsOnAfter(int row) const {
    return row < target_.picture_rows && target_.WrapsAfter(row) && rows_.Has(row);
  }
  // Whether a segment may take cell `i` after cell i - 1: in the same row,
  // or in the next where it may run on into it.
  bool Continues(int i) const { return i % kColumns != 0 || RunsOnAfter(i / kColumns); }

  // What moving instead of writing a stretch would cost, the cursor coming
  // from cell `from` (after the last column of the row above where `from`
  // starts a row) to cell `to`, the next to write.
  int MoveCost(int from, int to) const {
    const bool after_wrap = from % kColumns == 0;
    if (!after_wrap && from / kColumns == to / kColumns) return CsiCost(to - from);
    Pen pen = canvas_.pen;
    if (after_wrap) {
      pen.cursor = Cursor{.row = from / kColumns, .wrap_pending = true, .wrap_sure = true};
    } else {
      pen.MoveTo(from % kColumns + 1, from / kColumns + 1);
    }
    return PlanMove(pen, to % kColumns + 1, to / kColumns + 1, canvas_.shown, target_).cost;
  }

  // How far a stretch of free cells (filled with the glyph before them) and
  // unchanged cells this group draws (written as they stand) from `scan`
  // reaches, and whether writing it is cheap enough to go on through it:
  // the looks it takes go into `looks_`. A glyph that starts a row is
  // written out, as REP does not run on past the end of a row.
  int FillableStretch(int scan, int k, int g) {
    int stretch = scan;
    int cost = 0;
    stretch_crosses_ = false;
    while (stretch < kCellCount && Continues(stretch)) {
      const int i = stretch;
      const Look before = looks_[stretch - 1];
      Look look;
      if (Free(i, k)) {
        look = IsBlank(before) ? before : (before & ~kColourBits) | ColoursOf(PenOf(g));
        // Meanwhile the cell shows neither picture, unless that is the look
        // it shows already: only synchronized output hides that.
        const bool between = look != canvas_.shown[i];
        if (between && !target_.synchronized) break;
        stretch_crosses_ = stretch_crosses_ || between;
      } else if (Passable(i, g)) {
        look = want_[i];
      } else {
        break;
      }
      const Glyph& glyph = target_.profile.glyph_of(look);
      if (!(look == before && target_.Repeats(glyph) && i % kColumns != 0)) cost += glyph.size;
      looks_[stretch++] = look;
    }
    if (stretch == kCellCount || !Continues(stretch) || !Mine(stretch, g)) return -1;
    if (cost >= MoveCost(scan, stretch)) return -1;
    return stretch;
  }

  // A segment of this group's cells from `cell`, with stretches of free
  // cells inside it filled with the glyph before them where that is cheap;
  // it may run on into the rows below where the terminal wraps.
  void DrawSegment(int cell, int k, std::string& out) {
    const int g = order_[k];
    looks_[cell] = want_[cell];
    int end = cell + 1;  // one past the group's last cell
    int scan = end;
    while (scan < kCellCount && Continues(scan)) {
      if (Mine(scan, g)) {
        looks_[scan] = want_[scan];
        end = ++scan;
        continue;
      }
      const int stretch = FillableStretch(scan, k, g);
      if (stretch < 0) break;
      scan = stretch;
      crossed_ = crossed_ || stretch_crosses_;
    }
    WriteLooks(cell, end, out);
  }

  // The looks from `from` to `end`, each run of one look in one row written
  // on its own.
  void WriteLooks(int from, int end, std::string& out) {
    int run = from;
    while (run < end) {
      const int row_end = (run / kColumns + 1) * kColumns;
      int next = run + 1;
      while (next < end && next < row_end && looks_[next] == looks_[run]) ++next;
      WriteRun(canvas_, target_, looks_[run], run % kColumns + 1, run / kColumns + 1, next - run,
               out);
      run = next;
    }
  }

  Canvas& canvas_;
  const DrawTarget& target_;
  std::span<const Look> want_;
  RowSet rows_;
  // Each cell's group, on the changed rows only.
  std::array<std::int16_t, kCellCount> group_;
  // The changed cells, top-left first.
  std::array<std::int16_t, kCellCount> changed_;
  int changed_count_ = 0;
  // The groups that have cells, in the order they are drawn; their sizes,
  // ranks in that order, and first members.
  std::array<int, kGroups> order_;
  int groups_ = 0;
  std::array<int, kGroups> size_{};
  std::array<int, kGroups> rank_;
  std::array<int, kGroups> first_;
  std::array<std::int16_t, kCellCount> members_;
  // The looks a segment writes, cell by cell.
  std::array<Look, kCellCount> looks_;
  // Whether the stretch just measured, and some segment drawn, ran over a
  // cell a later group draws.
  bool stretch_crosses_ = false;
  bool crossed_ = false;
};

}  // namespace

bool DrawGrouped(Canvas& canvas, const DrawTarget& target, const Update& update, std::string& out,
                 std::size_t limit) {
  return ColourOrder(canvas, target, update).Draw(out, limit);
}

}  // namespace kesmir
