// The changes of one update drawn on a canvas, the ways there are: row by
// row, left to right; one colour at a time, the commonest first, a run going
// on through cells a later colour draws over where synchronized output
// hides them meanwhile; either after erasing the whole screen to its
// commonest blank; and a picture that moved up one row
// scrolled first. Each way is tried from the same canvas and the shortest
// kept. The work follows the change: only the rows that differ are looked
// at, and a way is undone by putting those rows back. Pure.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "canvas.h"
#include "draw_target.h"
#include "kesmir/screen.h"

namespace kesmir {

// A set of picture rows, counted from 0.
class RowSet {
 public:
  static RowSet FirstRows(int count) {
    RowSet rows;
    rows.bits_ = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    return rows;
  }
  void Add(int row) { bits_ |= std::uint32_t{1} << row; }
  bool Has(int row) const { return row >= 0 && row < 32 && ((bits_ >> row) & 1) != 0; }
  int size() const { return std::popcount(bits_); }
  // Calls `visit(row)` for each row, the top one first.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::uint32_t left = bits_; left != 0; left &= left - 1) visit(std::countr_zero(left));
  }

 private:
  std::uint32_t bits_ = 0;
};
static_assert(kRows <= 32);

// What an update should show: the looks of the picture rows the target
// shows, row by row, kColumns wide; and the rows where they may differ from
// what the canvas shows (every other row shows its looks already).
struct Update {
  std::span<const Look> want;
  RowSet changed;
};

// The rows where `want` differs from what the canvas shows.
RowSet ChangedRows(const Canvas& canvas, const DrawTarget& target, std::span<const Look> want);

// Row by row: on each changed row the runs of changed cells, left to right.
// It gives up once `out` holds more than `limit` bytes (then of no use).
void DrawRows(Canvas& canvas, const DrawTarget& target, const Update& update, std::string& out,
              std::size_t limit = std::string::npos);
// The changed cells of one row (`want` is that row's looks).
void DrawRow(Canvas& canvas, const DrawTarget& target, int row, std::span<const Look> want,
             std::string& out);
// One colour at a time, the commonest first; whether it ran over cells a
// later colour draws, which then show neither picture meanwhile (only where
// the target has synchronized output). It gives up as DrawRows does.
bool DrawGrouped(Canvas& canvas, const DrawTarget& target, const Update& update, std::string& out,
                 std::size_t limit = std::string::npos);
// Erases every picture row to one blank (one that erasing draws).
void ClearIn(Canvas& canvas, const DrawTarget& target, Look blank, std::string& out);
// Scrolls the picture up one row where most rows moved up one; whether it
// did (the changed rows are then worked out anew).
bool TryScroll(Canvas& canvas, const DrawTarget& target, Update& update, std::string& out);

// Which ways DrawChanges tries: all, keeping the shortest, or one alone.
enum class DrawOrder { kShortest, kRowByRow, kByColour };
// Every changed cell, the shortest of the ways `order` allows; whether the
// way taken shows cells of neither picture until it ends (it erased the
// whole screen first, or ran over cells a later colour draws), which only
// synchronized output hides.
bool DrawChanges(Canvas& canvas, const DrawTarget& target, const Update& update, DrawOrder order,
                 std::string& out);

}  // namespace kesmir
