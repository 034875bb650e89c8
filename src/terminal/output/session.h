// The bytes of a session outside the picture's changes: taking the terminal
// over (colours reset, character sets designated, everything erased), the
// notice shown on a terminal too small for the picture, and handing the
// terminal back. Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "draw_target.h"
#include "output_profile.h"

namespace kesmir {

// How the picture stands on a terminal of some size: whole (80x25 or
// more), rows 1-24 only (80x24), or not at all, a notice in its place.
enum class Layout { kWhole, kTopRows, kNotice };

// The least size that shows the picture (rows 1-24; row 25 is blank in
// every picture the program draws).
inline constexpr int kLeastColumns = kColumns;
inline constexpr int kLeastRows = kRows - 1;

Layout LayoutFor(int columns, int rows);
// How many picture rows a layout shows: 25, 24, or 0 for the notice.
int PictureRows(Layout layout);

// Takes the terminal over for the picture: SGR 0, the character sets the
// profile draws from, no scroll region, and everything erased where
// synchronized output hides that, else only what lies outside the picture.
// What the canvas knew is forgotten.
void Repaint(Canvas& canvas, const DrawTarget& target, std::string& out);

// The notice for a terminal of this size, naming the program, one string a
// line, top first: whole words, each line at most `columns` wide, at most
// `rows` lines.
std::vector<std::string> NoticeLines(int columns, int rows,
                                     std::string_view program = kDefaultProgramName);
// Clears the terminal and shows the notice centred on it.
void DrawNotice(Canvas& canvas, const DrawTarget& target, std::string& out);

// The bytes that hand the terminal back: colours reset, the usual
// character set, no scroll region, cursor visible, synchronized output
// off, and the cursor at column 1 of a row of its own erased in the
// terminal's own colours, or at the top of a screen erased so where it is
// to be left empty. `interrupted` first cancels any sequence a write may
// have left half sent.
std::string LeaveBytes(const DrawTarget& target, Layout layout, bool interrupted);

}  // namespace kesmir
