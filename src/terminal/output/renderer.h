// Turns the console's screen into the bytes that bring a terminal up to
// date. Pure: it keeps its own model of what the terminal shows (a canvas:
// the cells and the pen) and sends only what differs, in the cheapest form
// it knows. No I/O; the caller writes the bytes.
//
// The jobs are split: the output profile says how each glyph and colour
// goes out, the draw target what the terminal can do (from that profile and
// the terminal's answers in the record), the pen and the move planner how
// the terminal's state changes, the diff how an update's changes are drawn,
// the session how the terminal is taken over and handed back. This class
// ties them to a terminal size.
//
// The picture stands at the top-left. A terminal of 80x25 or more shows it
// whole, one of 80x24 its rows 1-24; a smaller one shows a short centred
// notice instead, until it is large enough again.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "diff.h"
#include "draw_target.h"
#include "kesmir/screen.h"
#include "output_profile.h"
#include "session.h"
#include "terminal_record.h"

namespace kesmir {

class Renderer {
 public:
  using Layout = kesmir::Layout;

  // Updates longer than this are wrapped in synchronized output.
  static constexpr std::size_t kSyncThreshold = 512;

  // Draws for the terminal of `record`: its profile, read once here, and
  // its answers (REP after a UTF-8 glyph and into the last column,
  // synchronized output, the tab stops, autowrap), read at every Render. The record outlives the
  // renderer.
  explicit Renderer(const TerminalRecord& record, int columns = kColumns, int rows = kRows);
  Renderer(const TerminalRecord&& record, int columns = kColumns, int rows = kRows) = delete;

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  Layout layout() const { return layout_; }
  // How many picture rows the terminal shows: 25, 24, or 0 for the notice.
  int visible_rows() const { return PictureRows(layout_); }

  // A new terminal size; a change repaints everything with the next Render.
  void Resize(int columns, int rows);

  // Forgets what the terminal shows (someone else drew on it): the next
  // Render clears it and draws everything.
  void Invalidate();

  // How an update's changes are drawn: the shortest of row by row and one
  // colour at a time (each also after erasing the screen to its commonest
  // blank, where that is possible), or always one way (for tests).
  using Order = DrawOrder;
  void set_order(Order order) { order_ = order; }

  // Appends to `out` the bytes that make the terminal show `screen` and the
  // cursor; nothing when it shows them already.
  void Render(const Screen& screen, const CursorState& cursor, std::string& out);

  // The bytes that hand the terminal back: colours reset, the usual
  // character set, cursor visible, synchronized output off, and the cursor
  // at column 1 of a blank row of its own under what is shown (row 25 at
  // 80x25, which every picture leaves blank). `interrupted` first cancels
  // any sequence a write may have left half sent.
  std::string LeaveSequence(bool interrupted = false) const;

  // The text of the notice for a terminal of this size (lines, top first).
  static std::vector<std::string> NoticeLines(int columns, int rows,
                                              std::string_view program = kDefaultProgramName) {
    return kesmir::NoticeLines(columns, rows, program);
  }

 private:
  enum class Visibility { kUnknown, kShown, kHidden };

  // The terminal as this update draws on it.
  DrawTarget target() const {
    return DrawTarget{.profile = output_,
                      .columns = columns_,
                      .rows = rows_,
                      .picture_rows = visible_rows(),
                      .rep_after_utf8 = record_->UsesRepAfterUtf8(),
                      .rep_to_last_column = record_->UsesRepToLastColumn(),
                      .synchronized = record_->UsesSynchronizedOutput(),
                      .tabs = record_->UsesTabs(),
                      .autowrap_on = record_->AutowrapOn(),
                      .autowrap_off = record_->AutowrapOff(),
                      .program = record_->program_name,
                      .empty_at_end = record_->end_screen == EndScreen::kEmpty};
  }
  void ShowCursor(bool visible, std::string& out);
  // The looks of the rows of `screen` that changed since the last update;
  // which rows may now differ from what the terminal shows.
  RowSet TakeScreen(const Screen& screen, bool all);
  void PlaceCursor(const DrawTarget& on, const CursorState& cursor, std::string& out);

  const TerminalRecord* record_;
  OutputProfile output_;
  Order order_ = Order::kShortest;
  int columns_ = kColumns;
  int rows_ = kRows;
  Layout layout_ = Layout::kWhole;

  // What the terminal holds.
  bool clear_needed_ = true;
  Canvas canvas_;
  Visibility visibility_ = Visibility::kUnknown;
  // The screen last drawn and its looks, picture rows only: a row whose
  // cells are the same needs no new looks, and shows them already.
  Screen drawn_;
  std::array<Look, kCellCount> want_{};
};

}  // namespace kesmir
