// Turns the console's screen into the bytes that bring a terminal up to
// date. Pure: it keeps its own model of what the terminal shows (cells, the
// colours in force, the cursor) and sends only what differs, in the cheapest
// form it knows. No I/O; the caller writes the bytes.
//
// Each update is drawn a few ways from the same state, the shortest sent:
// row by row, left to right; one colour at a time, the commonest first, a
// run going on through cells a later colour draws over; and, where erasing
// takes the background and the terminal is the picture's size, either of
// those after erasing the whole screen to its commonest blank.
//
// The picture stands at the top-left. A terminal of 80x25 or more shows it
// whole, one of 80x24 its rows 1-24; a smaller one shows a short centred
// notice instead, until it is large enough again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen.h"
#include "terminal_profile.h"

namespace kesmir {

class Renderer {
 public:
  enum class Layout { kWhole, kTopRows, kNotice };

  // The smallest terminal that shows rows 1-24, and the one that shows all.
  static constexpr int kNeedColumns = kColumns;
  static constexpr int kNeedRows = kRows;
  // Updates longer than this are wrapped in synchronized output.
  static constexpr std::size_t kSyncThreshold = 512;

  explicit Renderer(TerminalProfile profile = {}, int columns = kColumns, int rows = kRows);

  const TerminalProfile& profile() const { return profile_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  Layout layout() const { return layout_; }
  // How many picture rows the terminal shows: 25, 24, or 0 for the notice.
  int visible_rows() const;

  // A new terminal size; a change repaints everything with the next Render.
  void Resize(int columns, int rows);

  // Forgets what the terminal shows (someone else drew on it): the next
  // Render clears it and draws everything.
  void Invalidate();

  // How an update's changes are drawn: the shortest of row by row and one
  // colour at a time (each also after erasing the screen to its commonest
  // blank, where that is possible), or always one way (for tests).
  enum class Order { kShortest, kRows, kGrouped };
  void set_order(Order order) { order_ = order; }

  // Whether REP may follow a UTF-8 glyph: only once the terminal has shown,
  // by its answer to the REP probe, that it repeats one.
  void UseRepAfterUtf8(bool on) { rep_after_utf8_ = on; }

  // Appends to `out` the bytes that make the terminal show `screen` and the
  // cursor; nothing when it shows them already.
  void Render(const Screen& screen, const CursorState& cursor, std::string& out);

  // The bytes that hand the terminal back: colours reset, the usual
  // character set, cursor visible, synchronized output off, and the cursor
  // at column 1 of the row under the picture. `interrupted` first cancels
  // any sequence a write may have left half sent.
  std::string LeaveSequence(bool interrupted = false) const;

  // The text of the notice for a terminal of this size (lines, top first).
  static std::array<std::string, 2> NoticeLines(int columns, int rows);

 private:
  // What a cell looks like: glyph and colours; a blank keeps only its
  // background. 0 is "not known" (no cell looks like it).
  using Look = std::uint16_t;
  static constexpr Look kUnknown = 0;

  struct Glyph {
    char bytes[4];
    std::uint8_t size;
    // DEC line-drawing mode: which character set the byte needs.
    enum Set : std::uint8_t { kEither, kText, kLines } set;
  };

  // SGR state as sent: PC colour numbers, or kDefault after SGR 0.
  struct Pen {
    bool known = false;
    int fg = 0, bg = 0;
    bool blink = false, bold = false;
  };
  static constexpr int kDefault = -1;

  static Look LookOf(Cell cell);
  static bool IsBlank(Look look) { return (look >> 8) == 32; }

  void BuildTables();
  void Repaint(std::string& out);
  void DrawNotice(std::string& out);
  bool TryScroll(const Look* want, std::string& out);
  // What the terminal holds, to try one way of drawing and go back.
  struct State {
    std::array<Look, kCellCount> shown;
    Pen pen;
    bool cursor_known;
    int cursor_column, cursor_row;
    bool lines_set, set_known;
  };
  State SaveState() const;
  void LoadState(const State& state);

  // Draws every changed cell the cheapest of a few ways.
  void DrawChanges(const Look* want, std::string& out);
  // Row by row, left to right.
  void DrawRows(const Look* want, std::string& out);
  // One colour at a time, the commonest first.
  void DrawGrouped(const Look* want, std::string& out);
  // Erases the whole screen to one blank.
  void ClearIn(Look blank, std::string& out);
  void DrawRow(int row, const Look* want, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  int GapCost(int from, int to, int row) const;
  void SetPen(Look look, std::string& out);
  void ResetPen(std::string& out);
  void UseSet(Glyph::Set set, std::string& out);
  // Whether the stretch of text that `out` ends with holds a UTF-8 glyph.
  bool StretchHasUtf8(const std::string& out) const;
  void PutGlyph(const Glyph& glyph, std::string& out);
  void WriteRun(Look look, int column, int count, int row, std::string& out);
  void PlaceCursor(const CursorState& cursor, std::string& out);
  bool PenFits(Look look) const;
  // Whether glyphs come from two character sets that must be switched.
  bool SwitchesSets() const {
    return profile_.glyphs == GlyphMode::kDecGraphics ||
           (profile_.glyphs == GlyphMode::kUnicode && profile_.dec_in_utf8);
  }

  TerminalProfile profile_;
  bool rep_after_utf8_ = false;
  Order order_ = Order::kShortest;
  int columns_ = kColumns;
  int rows_ = kRows;
  Layout layout_ = Layout::kWhole;

  // What the terminal holds.
  bool clear_needed_ = true;
  std::array<Look, kCellCount> shown_{};
  Pen pen_;
  bool cursor_known_ = false;  // false also while a wrap is pending
  int cursor_column_ = 1, cursor_row_ = 1;
  enum class Visibility { kUnknown, kShown, kHidden } visibility_ = Visibility::kUnknown;
  bool lines_set_ = false;  // the DEC line-drawing set is in use (G0, or G1 by SO)
  bool set_known_ = false;
  // Where this update's bytes begin in the caller's buffer.
  std::size_t render_start_ = 0;
  // Whether the bytes sent before the buffer began are known to leave no
  // UTF-8 glyph in the stretch of text still open.
  bool prior_clean_ = false;

  std::array<Glyph, 256> glyphs_{};
  std::array<std::string, 16> fg_params_;
  std::array<std::string, 8> bg_params_;
};

}  // namespace kesmir
