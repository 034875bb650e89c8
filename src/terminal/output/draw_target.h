// The terminal an update is drawn on, as one value: how each glyph and
// colour goes out there (the output profile), what it answered (REP,
// synchronized output, its tab stops, autowrap), its size and how many
// picture rows it shows. Whatever the drawing asks of the terminal (may REP
// repeat this glyph, where is the cursor after it, where does HT take it,
// may a run or the whole screen be erased) it asks here.
#pragma once

#include <string_view>

#include "kesmir/screen.h"
#include "look.h"
#include "output_profile.h"
#include "terminal_event.h"
#include "terminal_record.h"

namespace kesmir {

struct DrawTarget {
  const OutputProfile& profile;
  int columns = kColumns, rows = kRows;
  int picture_rows = kRows;
  // The REP probe showed that REP repeats a UTF-8 glyph there.
  bool rep_after_utf8 = false;
  // The terminal answered that a REP stopping one short of its last column
  // leaves the cursor in that column.
  bool rep_to_last_column = false;
  // The terminal answered that it has synchronized output (mode 2026).
  bool synchronized = false;
  // HT moves to stops every 8 columns across the picture: the terminal
  // showed its own are so, or told them and the program set its own.
  bool tabs = false;
  // Autowrap is known on, or known off (neither where the terminal did not
  // say).
  bool autowrap_on = false;
  bool autowrap_off = false;
  // The program's name, as the notice of a terminal too small gives it.
  std::string_view program = kDefaultProgramName;
  // The screen is left empty at the end: the program asked for the one
  // before, and the terminal has no second screen to keep it on.
  bool empty_at_end = false;

  // Whether updates may be wrapped in synchronized output: terminfo names
  // it (Sync), or the terminal answered that it has it.
  bool HasSynchronizedOutput() const { return profile.terminal().sync || synchronized; }

  // Whether REP repeats `glyph`: a one-byte one wherever the terminal has
  // REP, a UTF-8 one only where it showed that it does.
  bool Repeats(const Glyph& glyph) const {
    return profile.terminal().rep && (glyph.size == 1 || rep_after_utf8);
  }
  // Whether the cursor's place is known after a REP that leaves it in
  // `column`: some emulators (libvterm) take a repeat that stops one short
  // of the last column as having filled it, and a wrap is then pending.
  bool KnowsCursorAfterRepeat(int column) const { return column != columns || rep_to_last_column; }
  // Whether a glyph written while a wrap is pending after the last column
  // of `row` goes to column 1 of the row below with no move: the terminal
  // wraps so (terminfo `am` with `xenl`) with autowrap known on, it is the
  // picture's width, and that row is on it (the wrap does not scroll).
  bool WrapsAfter(int row) const {
    return profile.terminal().wraps && autowrap_on && columns == kColumns && row < rows;
  }
  // Whether a glyph written in the last column leaves the cursor on its
  // row, so that a CR takes it to column 1 there: a wrap left pending
  // (`xenl`), no autowrap, or autowrap known off. Elsewhere the cursor may
  // have gone on to the next row, and from the bottom-right cell scrolled
  // the screen.
  bool HoldsInLastColumn() const { return !profile.terminal().wraps_at_once || autowrap_off; }
  // Whether writing the glyph of (column, row) may scroll the screen.
  bool Scrolls(int column, int row) const {
    return column == columns && row == rows && !HoldsInLastColumn();
  }
  // Whether HT moves to tab stops every 8 columns.
  bool HasTabs() const { return tabs; }
  // Where HT takes the cursor from `column`: the next stop up to the last
  // but one of the picture, then the last column of an 80-column terminal
  // (the stops after that one in a wider terminal are not known); 0 where
  // that is not known.
  int NextTabStop(int column) const {
    const int stop = (column - 1) / kTabWidth * kTabWidth + kTabWidth + 1;
    if (stop < kColumns) return stop;
    return columns == kColumns ? kColumns : 0;
  }
  // Whether erasing draws `look` (see OutputProfile::Erases).
  bool Erases(Look look) const { return profile.Erases(look); }
  // Whether erasing the whole screen touches the picture only: the terminal
  // is the picture's size, so nothing right of or below it takes the
  // current background.
  bool ClearsPictureOnly() const {
    return profile.terminal().erase && columns == kColumns && rows == picture_rows;
  }
};

}  // namespace kesmir
