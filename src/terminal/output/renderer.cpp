// The renderer: the picture's layout on the terminal, the cursor's
// visibility, and each update handed to the diff.
#include "renderer.h"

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
  if (layout_ == Layout::kNotice) {
    if (clear_needed_) {
      DrawNotice(canvas_, on, out);
      ShowCursor(false, out);
      clear_needed_ = false;
    }
  } else {
    if (clear_needed_) Repaint(canvas_, on, out);
    clear_needed_ = false;
    const int rows = visible_rows();
    // Hide the cursor before drawing when it is to be hidden anyway.
    if (!(cursor.visible && cursor.row <= rows)) ShowCursor(false, out);
    std::array<Look, kCellCount> want{};
    for (int i = 0; i < rows * kColumns; ++i) want[i] = output_.LookOf(screen.cells[i]);
    TryScroll(canvas_, on, want, out);
    DrawChanges(canvas_, on, want, order_, out);
    PlaceCursor(on, cursor, out);
  }
  if (output_.terminal().sync && out.size() - start > kSyncThreshold) {
    out.insert(start, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

std::string Renderer::LeaveSequence(bool interrupted) const {
  return LeaveBytes(output_, layout_, columns_, rows_, interrupted);
}

}  // namespace kesmir
