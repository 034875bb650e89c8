// The changes of one update drawn on a canvas, the ways there are: row by
// row, left to right; one colour at a time, the commonest first, a run going
// on through cells a later colour draws over; either after erasing the
// whole screen to its commonest blank; and a picture that moved up one row
// scrolled first. Each way is tried on a copy of the canvas and the
// shortest kept. Pure.
//
// `want` is what the update should show: the looks of the picture rows the
// target shows, row by row, kColumns wide.
#pragma once

#include <span>
#include <string>

#include "canvas.h"
#include "draw_target.h"

namespace kesmir {

// Row by row: on each row the runs of changed cells, left to right.
void DrawRows(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
              std::string& out);
// The changed cells of one row (`want` is that row's looks).
void DrawRow(Canvas& canvas, const DrawTarget& target, int row, std::span<const Look> want,
             std::string& out);
// One colour at a time, the commonest first.
void DrawGrouped(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
                 std::string& out);
// Erases every picture row to one blank (one that erasing draws).
void ClearIn(Canvas& canvas, const DrawTarget& target, Look blank, std::string& out);
// Scrolls the picture up one row where most rows moved up one; whether it
// did.
bool TryScroll(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
               std::string& out);

// Which ways DrawChanges tries: all, keeping the shortest, or one alone.
enum class DrawOrder { kShortest, kRowByRow, kByColour };
// Every changed cell, the shortest of the ways `order` allows.
void DrawChanges(Canvas& canvas, const DrawTarget& target, std::span<const Look> want,
                 DrawOrder order, std::string& out);

}  // namespace kesmir
