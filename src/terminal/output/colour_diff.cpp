// Drawing the changes one colour at a time: the changed cells grouped by
// the colours that draw them, the largest group first, each group's cells
// top-left first in segments that may run on through cells a later group
// draws over.
#include <algorithm>
#include <array>
#include <cstdint>

#include "diff.h"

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

  void Draw(std::string& out, std::size_t limit) {
    if (!Group()) return;
    Order();
    for (int k = 0; k < groups_ && out.size() <= limit; ++k) DrawGroup(k, out, limit);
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

  void DrawGroup(int k, std::string& out, std::size_t limit) {
    const int g = order_[k];
    bool pen_set = false;
    for (int m = first_[g]; m < first_[g] + size_[g] && out.size() <= limit; ++m) {
      const int i = members_[m];
      if (!Mine(i, g)) continue;  // drawn already, in a segment before
      if (!pen_set) {
        MoveCursor(canvas_, target_, i % kColumns + 1, i / kColumns + 1, out);
        SetSgr(canvas_.pen, PenOf(g), target_.profile, out);
        pen_set = true;
      }
      DrawSegment(i, k, out);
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

  // How far a stretch of free cells (filled with the glyph before them) and
  // unchanged cells this group draws (written as they stand) from `scan`
  // reaches, and whether writing it is cheap enough to go on through it:
  // the looks it takes go into `looks`.
  int FillableStretch(int base, int scan, int k, int g, std::array<Look, kColumns>& looks) const {
    int stretch = scan;
    int cost = 0;
    while (stretch < kColumns) {
      const int i = base + stretch;
      const Look before = looks[stretch - 1];
      Look look;
      if (Free(i, k)) {
        look = IsBlank(before) ? before : (before & ~kColourBits) | ColoursOf(PenOf(g));
      } else if (Passable(i, g)) {
        look = want_[i];
      } else {
        break;
      }
      const Glyph& glyph = target_.profile.glyph_of(look);
      if (!(look == before && target_.Repeats(glyph))) cost += glyph.size;
      looks[stretch++] = look;
    }
    if (stretch == kColumns || !Mine(base + stretch, g)) return -1;
    if (cost >= CsiCost(stretch - scan)) return -1;
    return stretch;
  }

  // A segment of this group's cells from `cell`, with stretches of free
  // cells inside it filled with the glyph before them where that is cheap.
  void DrawSegment(int cell, int k, std::string& out) {
    const int g = order_[k];
    const int base = cell - cell % kColumns;
    std::array<Look, kColumns> looks;
    int end = cell - base;  // one past the group's last cell
    int scan = end;
    while (scan < kColumns) {
      if (Mine(base + scan, g)) {
        looks[scan] = want_[base + scan];
        end = ++scan;
        continue;
      }
      const int stretch = FillableStretch(base, scan, k, g, looks);
      if (stretch < 0) break;
      scan = stretch;
    }
    WriteLooks(base, cell - base, end, looks, out);
  }

  void WriteLooks(int base, int from, int end, const std::array<Look, kColumns>& looks,
                  std::string& out) {
    const int row = base / kColumns + 1;
    int run = from;
    while (run < end) {
      int next = run + 1;
      while (next < end && looks[next] == looks[run]) ++next;
      WriteRun(canvas_, target_, looks[run], run + 1, row, next - run, out);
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
};

}  // namespace

void DrawGrouped(Canvas& canvas, const DrawTarget& target, const Update& update, std::string& out,
                 std::size_t limit) {
  ColourOrder(canvas, target, update).Draw(out, limit);
}

}  // namespace kesmir
