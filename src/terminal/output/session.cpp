// Taking the terminal over, the notice, handing the terminal back.
#include "session.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace kesmir {

namespace {

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Whole words, greedily filled into lines of `columns`; words from the
// first one that does not fit are left off. `whole` tells whether all fit.
std::vector<std::string> Wrap(const std::vector<std::string>& words, int columns, int rows,
                              bool& whole) {
  std::vector<std::string> lines;
  whole = true;
  for (const std::string& word : words) {
    const auto width = static_cast<std::size_t>(std::max(columns, 0));
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += ' ' + word;
    } else if (word.size() <= width && static_cast<int>(lines.size()) < rows) {
      lines.push_back(word);
    } else {
      whole = false;
      break;
    }
  }
  return lines;
}

// The notice's first row: its lines centred in the rows there are.
int NoticeTop(int rows, int count) { return std::max(1, (rows - count) / 2 + 1); }

}  // namespace

Layout LayoutFor(int columns, int rows) {
  if (columns >= kColumns && rows >= kRows) return Layout::kWhole;
  if (columns >= kLeastColumns && rows >= kLeastRows) return Layout::kTopRows;
  return Layout::kNotice;
}

int PictureRows(Layout layout) {
  switch (layout) {
    case Layout::kWhole:
      return kRows;
    case Layout::kTopRows:
      return kRows - 1;
    case Layout::kNotice:
      break;
  }
  return 0;
}

namespace {

// SGR 0, the character sets the profile draws from, no scroll region, the
// cursor home (which setting the region does); what the canvas knew is
// forgotten. The modes the picture needs besides (insert mode off,
// autowrap, the tab stops) are the conversation's, set as the terminal's
// answers allow and handed back as found.
void TakeOver(Canvas& canvas, const DrawTarget& target, std::string& out) {
  const OutputProfile& profile = target.profile;
  ResetSgr(canvas.pen, out);
  if (profile.sets_by_g0()) {
    out += "\x1b(B";
  } else if (profile.switches_sets()) {
    out += "\x1b(B\x1b)0\x0f";  // G0 ASCII, G1 the line-drawing set, G0 in use
  }
  canvas.pen.set = CharacterSet{.known = true, .lines = false};
  out += "\x1b[r";
  canvas.pen.MoveTo(1, 1);
  canvas.shown.fill(kUnknownLook);
}

// What lies outside the picture, erased in the terminal's own colours: the
// cells right of it on its rows, and the rows under it.
void EraseOutside(Canvas& canvas, const DrawTarget& target, std::string& out) {
  if (target.columns > kColumns) {
    for (int row = 1; row <= target.picture_rows; ++row) {
      MoveCursor(canvas, target, kColumns + 1, row, out);
      AppendControl(canvas.pen, "\x1b[K", out);
    }
  }
  if (target.rows > target.picture_rows) {
    MoveCursor(canvas, target, 1, target.picture_rows + 1, out);
    AppendControl(canvas.pen, "\x1b[J", out);
  }
}

}  // namespace

void Repaint(Canvas& canvas, const DrawTarget& target, std::string& out) {
  TakeOver(canvas, target, out);
  // Everything erased first would show as an empty screen until the
  // picture is drawn, unless synchronized output holds it back. Elsewhere
  // the picture is drawn over what the terminal shows, and only what lies
  // outside it is erased.
  if (target.synchronized) {
    AppendControl(canvas.pen, "\x1b[2J", out);
  } else {
    EraseOutside(canvas, target, out);
  }
}

std::vector<std::string> NoticeLines(int columns, int rows, std::string_view program) {
  const std::string size = SizeText(columns, rows);
  const std::string least = SizeText(kLeastColumns, kLeastRows);
  // Shorter forms of the one message, for terminals too small for the
  // longer: each names the terminal's size and the least that works.
  const std::array<std::string, 4> forms = {
      "Terminal " + size + " is too small: " + std::string(program) + " needs " + least,
      "Terminal " + size + " is too small, needs " + least,
      size + " is too small, needs " + least,
      size + ", needs " + least,
  };
  bool whole = false;
  std::vector<std::string> lines;
  for (const std::string& form : forms) {
    lines = Wrap(Words(form), columns, rows, whole);
    if (whole) return lines;
  }
  return lines;  // the shortest form, as many whole words as fit
}

void DrawNotice(Canvas& canvas, const DrawTarget& target, std::string& out) {
  const int columns = target.columns, rows = target.rows;
  TakeOver(canvas, target, out);
  out += "\x1b[2J";  // the notice stands on an empty screen
  const std::vector<std::string> lines = NoticeLines(columns, rows, target.program);
  const int count = static_cast<int>(lines.size());
  const int top = NoticeTop(rows, count);
  for (int i = 0; i < count; ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int column = std::max(1, (columns - width) / 2 + 1);
    out += "\x1b[";
    AppendNumber(out, top + i);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
    out += lines[i];
  }
  canvas.pen.cursor.known = false;
  canvas.pen.last_glyph = kUnknownLook;
}

std::string LeaveBytes(const DrawTarget& target, Layout layout, bool interrupted) {
  const OutputProfile& profile = target.profile;
  const int columns = target.columns, rows = target.rows;
  std::string out;
  if (interrupted) out += '\x18';  // CAN ends a sequence left half sent
  if (target.HasSynchronizedOutput()) out += "\x1b[?2026l";
  out += "\x1b[0m";
  if (profile.sets_by_g0()) out += "\x1b(B";
  // G1 as it was is not known: ASCII in both, and G0 in use.
  if (profile.switches_sets() && !profile.sets_by_g0()) out += "\x0f\x1b(B\x1b)B";
  // Insert mode, where the bottom-right cell is pushed into place in it,
  // is off whatever a write cut short left.
  if (!target.HoldsInLastColumn() &&
      profile.terminal().last_cell == TerminalProfile::LastCell::kInsertMode)
    out += "\x1b[4l";
  out += "\x1b[r\x1b[?25h";
  if (target.empty_at_end) {
    out += "\x1b[H\x1b[2J";
    return out;
  }
  // The row under what is shown, or the last row, moved up to make one.
  int row = rows + 1;
  if (layout == Layout::kWhole) {
    row = std::min(rows, kRows + 1);
  } else if (layout == Layout::kNotice) {
    const int count = static_cast<int>(NoticeLines(columns, rows, target.program).size());
    row = NoticeTop(rows, count) + count;
  }
  out += "\x1b[";
  AppendNumber(out, std::clamp(row, 1, std::max(rows, 1)));
  out += 'H';
  if (row > rows) out += '\n';
  // The shell's row, blank in its own colours whatever the picture left.
  out += "\x1b[2K";
  return out;
}

}  // namespace kesmir
