// The renderer: the picture's layout on the terminal, the cursor's
// visibility, and each update handed to the diff.
#include "renderer.h"

#include <cstring>

namespace kesmir {

Renderer::Renderer(const TerminalRecord& record, int columns, int rows)
    : record_(&record), output_(record.profile) {
  columns_ = 0;
  Resize(columns, rows);
}

void Renderer::Resize(int columns, int rows) {
  if (columns <= 0 || rows <= 0) {  // a terminal that does not say
    columns = kColumns;
    rows = kRows;
  }
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  layout_ = LayoutFor(columns, rows);
  Invalidate();
}

void Renderer::Invalidate() {
  clear_needed_ = true;
  canvas_.pen = Pen{};
  visibility_ = Visibility::kUnknown;
}

void Renderer::ShowCursor(bool visible, std::string& out) {
  const Visibility want = visible ? Visibility::kShown : Visibility::kHidden;
  if (visibility_ == want) return;
  AppendControl(canvas_.pen, visible ? "\x1b[?25h" : "\x1b[?25l", out);
  visibility_ = want;
}

void Renderer::PlaceCursor(const DrawTarget& on, const CursorState& cursor, std::string& out) {
  if (cursor.visible && cursor.row <= on.picture_rows) {
    MoveCursor(canvas_, on, cursor.column, cursor.row, out);
    ShowCursor(true, out);
  } else {
    ShowCursor(false, out);
  }
}

void Renderer::Render(const Screen& screen, const CursorState& cursor, std::string& out) {
  const std::size_t start = out.size();
  const DrawTarget on = target();
  // What went to the terminal since the last update (a bell, a reply to an
  // answer) may have ended a wrap pending; a CR still ends either.
  canvas_.pen.cursor.wrap_sure = false;
  bool hold = false;
  if (layout_ == Layout::kNotice) {
    if (clear_needed_) {
      DrawNotice(canvas_, on, out);
      ShowCursor(false, out);
      clear_needed_ = false;
    }
  } else {
    const bool repaint = clear_needed_;
    if (repaint) Repaint(canvas_, on, out);
    clear_needed_ = false;
    // Hide the cursor before drawing when it is to be hidden anyway.
    if (!(cursor.visible && cursor.row <= on.picture_rows)) ShowCursor(false, out);
    Update update{.want = want_, .changed = TakeScreen(screen, repaint)};
    TryScroll(canvas_, on, update, out);
    const bool shows_neither = DrawChanges(canvas_, on, update, order_, out);
    PlaceCursor(on, cursor, out);
    // A repaint, and an update drawn so that some cells show neither
    // picture meanwhile (the screen erased first, runs over cells drawn
    // later), show only once they are whole.
    hold = on.synchronized && (repaint || shows_neither);
  }
  if (hold || (on.HasSynchronizedOutput() && out.size() - start > kSyncThreshold)) {
    out.insert(start, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

RowSet Renderer::TakeScreen(const Screen& screen, bool all) {
  RowSet changed;
  constexpr std::size_t kRowCells = kColumns * sizeof(Cell);
  for (int r = 0; r < visible_rows(); ++r) {
    const std::size_t first = Screen::Index(1, r + 1);
    if (!all && std::memcmp(&screen.cells[first], &drawn_.cells[first], kRowCells) == 0) continue;
    std::memcpy(&drawn_.cells[first], &screen.cells[first], kRowCells);
    for (std::size_t i = first; i < first + kColumns; ++i)
      want_[i] = output_.LookOf(screen.cells[i]);
    changed.Add(r);
  }
  return changed;
}

std::string Renderer::LeaveSequence(bool interrupted) const {
  return LeaveBytes(target(), layout_, interrupted);
}

}  // namespace kesmir
