// The terminal an update is drawn on, as one value: how each glyph and
// colour goes out there (the output profile), what it answered about REP,
// its size and how many picture rows it shows. Whatever the drawing asks of
// the terminal (may REP repeat this glyph, where is the cursor after it,
// may a run or the whole screen be erased) it asks here.
#pragma once

#include "look.h"
#include "output_profile.h"
#include "screen.h"

namespace kesmir {

struct DrawTarget {
  const OutputProfile& profile;
  int columns = kColumns, rows = kRows;
  int picture_rows = kRows;
  // The REP probe showed that REP repeats a UTF-8 glyph there.
  bool rep_after_utf8 = false;

  // Whether REP repeats `glyph`: a one-byte one wherever the terminal has
  // REP, a UTF-8 one only where it showed that it does.
  bool Repeats(const Glyph& glyph) const {
    return profile.terminal().rep && (glyph.size == 1 || rep_after_utf8);
  }
  // Whether the cursor's place is known after a REP that leaves it in
  // `column`: some emulators (libvterm) take a repeat that stops one short
  // of the last column as having filled it.
  bool KnowsCursorAfterRepeat(int column) const { return column != columns; }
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
