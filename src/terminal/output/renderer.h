// Turns the console's screen into the bytes that bring a terminal up to
// date. Pure: it keeps its own model of what the terminal shows (a canvas:
// the cells and the pen) and sends only what differs, in the cheapest form
// it knows. No I/O; the caller writes the bytes.
//
// The jobs are split: the output profile says how each glyph and colour
// goes out, the pen and the move planner how the terminal's state changes,
// the diff how an update's changes are drawn, the session how the terminal
// is taken over and handed back. This class ties them to a terminal size.
//
// The picture stands at the top-left. A terminal of 80x25 or more shows it
// whole, one of 80x24 its rows 1-24; a smaller one shows a short centred
// notice instead, until it is large enough again.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "diff.h"
#include "output_profile.h"
#include "screen.h"
#include "session.h"
#include "terminal_profile.h"

namespace kesmir {

class Renderer {
 public:
  using Layout = kesmir::Layout;

  // The least terminal that shows the picture (rows 1-24).
  static constexpr int kNeedColumns = kLeastColumns;
  static constexpr int kNeedRows = kLeastRows;
  // Updates longer than this are wrapped in synchronized output.
  static constexpr std::size_t kSyncThreshold = 512;

  explicit Renderer(const TerminalProfile& profile = {}, int columns = kColumns, int rows = kRows);

  const TerminalProfile& profile() const { return output_.terminal(); }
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

  // Whether REP may follow a UTF-8 glyph: only once the terminal has shown,
  // by its answer to the REP probe, that it repeats one.
  void UseRepAfterUtf8(bool on) { rep_after_utf8_ = on; }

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
  static std::vector<std::string> NoticeLines(int columns, int rows) {
    return kesmir::NoticeLines(columns, rows);
  }

 private:
  enum class Visibility { kUnknown, kShown, kHidden };

  Surface surface() const {
    return Surface{output_, columns_, rows_, visible_rows(), rep_after_utf8_};
  }
  void ShowCursor(bool visible, std::string& out);
  void PlaceCursor(const CursorState& cursor, std::string& out);

  OutputProfile output_;
  bool rep_after_utf8_ = false;
  Order order_ = Order::kShortest;
  int columns_ = kColumns;
  int rows_ = kRows;
  Layout layout_ = Layout::kWhole;

  // What the terminal holds.
  bool clear_needed_ = true;
  Canvas canvas_;
  Visibility visibility_ = Visibility::kUnknown;
};

}  // namespace kesmir
