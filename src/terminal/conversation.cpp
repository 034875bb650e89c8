// The conversation with the terminal: the questions, the answers, the modes.
#include "conversation.h"

#include <algorithm>
#include <string_view>

namespace kesmir {

namespace {

// metaSendsEscape: its state asked for (DECRQM, with the other questions),
// then saved (XTSAVE) and set; undone by XTRESTORE, and a reset where it was
// found reset.
constexpr std::string_view kAskMeta = "\x1b[?1036$p";
constexpr std::string_view kSaveAndSetMeta = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kRestoreMeta = "\x1b[?1036r";
constexpr std::string_view kResetMeta = "\x1b[?1036l";

// Synchronized output's, autowrap's and insert mode's states asked for
// (DECRQM), and the terminal's tab stops (DECTABSR).
constexpr std::string_view kAskSync = "\x1b[?2026$p";
constexpr std::string_view kAskAutowrap = "\x1b[?7$p";
constexpr std::string_view kAskInsertMode = "\x1b[4$p";
constexpr std::string_view kAskTabStops = "\x1b[2$w";

// Autowrap on and off; insert mode off and on.
constexpr std::string_view kSetAutowrap = "\x1b[?7h";
constexpr std::string_view kResetAutowrap = "\x1b[?7l";
constexpr std::string_view kResetInsertMode = "\x1b[4l";
constexpr std::string_view kSetInsertMode = "\x1b[4h";

// The progressive keyboard protocol: the cursor saved (DECSC) where the
// question is read as "restore the cursor", its flags asked for; pushed
// with "disambiguate escape codes" (flag 1) only, popped one entry.
constexpr std::string_view kAskProtocol =
    "\x1b"
    "7\x1b[?u";
constexpr std::string_view kPushProtocol = "\x1b[>1u";
constexpr std::string_view kPopProtocol = "\x1b[<u";

constexpr std::string_view kAskAttributes = "\x1b[c";

// The questions start concealed from the top-left cell: what a terminal
// draws of them stands where the erase after them finds it, and unseen
// meanwhile where the terminal conceals.
constexpr std::string_view kQuestionsFromHome = "\x1b[0;8m\x1b[H";
// A terminal that does not know a question ending in `$ p` or `$ w`
// (zutty) prints its last byte: one cell each, from the top-left; the REP
// probe draws two there.
constexpr int kStrayCells = 5;

// The modes asked about, and what a report's value says.
constexpr int kMetaSendsEscapeMode = 1036;
constexpr int kSynchronizedOutputMode = 2026;
constexpr int kAutowrapMode = 7;
constexpr int kInsertMode = 4;

// The states asked for by a mode report, each held in the record once, as
// the first report told it: before the program set the mode.
struct ModeQuestion {
  int mode;
  bool ansi;
  int TerminalRecord::*found;
};
constexpr ModeQuestion kModeQuestions[] = {
    {kMetaSendsEscapeMode, false, &TerminalRecord::meta_sends_escape_found},
    {kAutowrapMode, false, &TerminalRecord::autowrap_found},
    {kInsertMode, true, &TerminalRecord::insert_mode_found},
};

// The REP probe's answer where the glyph and its repeat were written.
constexpr int kRepeatedColumn = 3;

// The last-column probe: x two columns short of the last, a REP of it, then
// y. A terminal that took the repeat as having filled the row (libvterm)
// wraps y onto the next row.
std::string LastColumnProbe(int columns) {
  return "\x1b[1;" + std::to_string(columns - 2) + "Hx\x1b[by\x1b[?6n";
}

// What the questions may have drawn, erased in the same write, before
// anything shows it: the first cells of the top row and, after the
// last-column probe, its last cells and the first of the row below, where
// the probe's last glyph wraps to in some terminals.
std::string EraseQuestions(int columns, bool last_column_probe) {
  std::string out = "\x1b[1;" + std::to_string(kStrayCells) + "H\x1b[1K";
  if (last_column_probe) out += "\x1b[1;" + std::to_string(columns - 2) + "H\x1b[K\x1b[2H\x1b[1K";
  return out;
}

bool IsCursorReport(const ControlSequence& s) {
  if (s.final_byte != 'R' || s.intermediate != 0) return false;
  // xterm's private form adds the page: CSI ? row ; column ; page R.
  if (s.marker == '?') return s.count == 2 || s.count == 3;
  return s.marker == 0 && s.count == 2;
}

TerminalEvent EventOf(TerminalEvent::Kind kind) {
  TerminalEvent event;
  event.kind = kind;
  return event;
}

void Append(std::vector<Utterance>& out, TerminalMode mode, std::string bytes) {
  if (!bytes.empty()) out.push_back(Utterance{Utterance::Kind::kMode, mode, std::move(bytes)});
}

// The bytes that make the stops `from` into `to` in the columns where the
// picture's HT can meet them (2 to 79: a stop in column 1 never stops an
// HT, and one in the last column stops it where the end of the row
// would), the cursor saved and put back around them: nothing where they
// are alike there.
std::string TabStopChanges(const TabStops& from, const TabStops& to) {
  std::string out;
  for (int column = 2; column < kColumns; ++column) {
    const auto at = static_cast<std::size_t>(column);
    if (from[at] == to[at]) continue;
    out += "\x1b[" + std::to_string(column) + "G";
    out += to[at] ? "\x1bH" : "\x1b[g";  // HTS, or TBC of this column
  }
  if (out.empty()) return out;
  return "\x1b"
         "7" +
         out +
         "\x1b"
         "8";
}

// The second screen first, so that it is the last mode undone: the leave
// bytes go to the picture on it, and the screen before comes back whole.
void AppendSecondScreen(std::vector<Utterance>& out, const TerminalRecord& record) {
  if (record.end_screen == EndScreen::kScreenBefore) {
    Append(out, TerminalMode::kSecondScreen, record.facts.smcup);
  }
}

}  // namespace

std::optional<TerminalEvent> AnswerOf(const ControlSequence& s, const TerminalRecord& record) {
  const bool plain_private = s.marker == '?' && s.intermediate == 0;
  if (plain_private && s.final_byte == 'u') {
    TerminalEvent event = EventOf(TerminalEvent::Kind::kKeyboardFlags);
    event.flags = s.Param(0, 0);
    return event;
  }
  if (plain_private && s.final_byte == 'c') return EventOf(TerminalEvent::Kind::kDeviceAttributes);
  // DECRPM: CSI ? mode ; value $ y for a DEC mode, without the ? for one of
  // ECMA-48's.
  if ((s.marker == '?' || s.marker == 0) && s.intermediate == '$' && s.final_byte == 'y' &&
      s.count == 2) {
    TerminalEvent event = EventOf(TerminalEvent::Kind::kModeReport);
    event.mode = s.Param(0, 0);
    event.ansi_mode = s.marker == 0;
    event.value = s.Param(1, 0);
    return event;
  }
  // A report that F3 with a modifier sends too is a report only while one
  // is awaited.
  if (IsCursorReport(s) && (!s.key_shaped || record.CursorReportAwaited())) {
    TerminalEvent event = EventOf(TerminalEvent::Kind::kCursorReport);
    event.row = s.Param(0, 1);
    event.column = s.Param(1, 1);
    return event;
  }
  return std::nullopt;
}

std::optional<TerminalEvent> AnswerOfControlString(std::string_view content) {
  constexpr std::string_view kTabStopReport = "2$u";
  if (!content.starts_with(kTabStopReport)) return std::nullopt;
  TerminalEvent event = EventOf(TerminalEvent::Kind::kTabStops);
  int column = 0;
  const auto take = [&] {
    if (column >= 1 && column <= kColumns) event.stops.set(static_cast<std::size_t>(column));
    column = 0;
  };
  for (const char c : content.substr(kTabStopReport.size())) {
    if (c == '/') {
      take();
    } else if (c >= '0' && c <= '9') {
      column = std::min(column * 10 + (c - '0'), kColumns + 1);
    } else {
      return std::nullopt;
    }
  }
  take();
  return event;
}

std::string RepProbe() {
  // U+2550, a double line: a glyph every UTF-8 terminal draws one cell wide.
  return "\x1b[H\xE2\x95\x90\x1b[b\x1b[?6n";
}

std::string RepProbe(const TerminalProfile& profile) {
  if (!profile.rep || profile.glyphs != GlyphMode::kUnicode) return {};
  return RepProbe();
}

bool RepProbeWorked(const TerminalEvent& cursor_report) {
  return cursor_report.kind == TerminalEvent::Kind::kCursorReport && cursor_report.row == 1 &&
         cursor_report.column == kRepeatedColumn;
}

std::string TabProbe() {
  std::string out = "\x1b[H";
  for (int step = 0; step < kTabProbeSteps; ++step) out += "\t\x1b[6n";
  return out;
}

TabStops EveryEighthColumn() {
  TabStops stops;
  for (int column = 1; column <= kColumns; column += kTabWidth)
    stops.set(static_cast<std::size_t>(column));
  return stops;
}

std::string Conversation::Questions(int columns) {
  std::string questions(kQuestionsFromHome);
  questions += kAskMeta;
  questions += kAskSync;
  record_.synchronized_output = Answer::kAwaited;
  questions += kAskAutowrap;
  questions += kAskInsertMode;
  if (record_.profile.tabs) {
    questions += kAskTabStops;
    record_.tab_report = Answer::kAwaited;
  }
  questions += kAskProtocol;
  record_.keyboard_protocol = Answer::kAwaited;
  if (record_.profile.tabs) {
    questions += TabProbe();
    record_.tab_probe = Answer::kAwaited;
  }
  if (const std::string probe = RepProbe(record_.profile); !probe.empty()) {
    questions += probe;
    record_.rep_after_utf8 = Answer::kAwaited;
  }
  const bool last_column_probe = record_.profile.rep && columns > 2;
  if (last_column_probe) {
    probe_columns_ = columns;
    questions += LastColumnProbe(columns);
    record_.rep_to_last_column = Answer::kAwaited;
  }
  questions += EraseQuestions(columns, last_column_probe);
  questions += kAskAttributes;
  record_.device_attributes = Answer::kAwaited;
  return questions;
}

std::vector<Utterance> Conversation::Opening(int columns) {
  std::vector<Utterance> out;
  AppendSecondScreen(out, record_);
  Append(out, TerminalMode::kKeypad, record_.facts.smkx);
  // The questions draw (the probes, and what they erase after them): the
  // hand-back puts the cursor after them as after a picture.
  out.push_back(
      Utterance{Utterance::Kind::kQuestions, TerminalMode::kKeypad, Questions(columns), true});
  Append(out, TerminalMode::kMetaSendsEscape, std::string(kSaveAndSetMeta));
  Append(out, TerminalMode::kInsertMode, std::string(kResetInsertMode));
  return out;
}

std::vector<Utterance> Conversation::Return() const {
  std::vector<Utterance> out;
  AppendSecondScreen(out, record_);
  Append(out, TerminalMode::kKeypad, record_.facts.smkx);
  Append(out, TerminalMode::kMetaSendsEscape, std::string(kSaveAndSetMeta));
  Append(out, TerminalMode::kInsertMode, std::string(kResetInsertMode));
  AppendReplies(out);
  return out;
}

void Conversation::AppendReplies(std::vector<Utterance>& out) const {
  if (record_.keyboard_protocol == Answer::kYes) {
    Append(out, TerminalMode::kKeyboardProtocol, std::string(kPushProtocol));
  }
  if (record_.autowrap_found == TerminalRecord::kModeReset && record_.profile.wraps) {
    Append(out, TerminalMode::kAutowrap, std::string(kSetAutowrap));
  }
  if (record_.tab_report == Answer::kYes) {
    Append(out, TerminalMode::kTabStops,
           TabStopChanges(record_.tab_stops_found, EveryEighthColumn()));
  }
}

void Conversation::Asked(Clock::time_point now) {
  if (!asked_at_) asked_at_ = now;
}

std::optional<Utterance> Conversation::Take(const TerminalEvent& answer) {
  switch (answer.kind) {
    case TerminalEvent::Kind::kKeyboardFlags:
      // Only an answer to our own question, and only once: a repeated or
      // unasked one pushes nothing more.
      if (record_.keyboard_protocol != Answer::kAwaited) return std::nullopt;
      record_.keyboard_protocol = Answer::kYes;
      return Utterance{Utterance::Kind::kMode, TerminalMode::kKeyboardProtocol,
                       std::string(kPushProtocol)};
    case TerminalEvent::Kind::kCursorReport:
      JudgeCursorReport(answer);
      return std::nullopt;
    case TerminalEvent::Kind::kModeReport:
      return TakeModeReport(answer);
    case TerminalEvent::Kind::kTabStops:
      return TakeTabStops(answer);
    case TerminalEvent::Kind::kDeviceAttributes:
      // Answered after everything asked before them: what is still open
      // got no answer. Late, they are the last of the late answers.
      record_.late_answers = false;
      if (record_.device_attributes != Answer::kAwaited) return std::nullopt;
      record_.device_attributes = Answer::kYes;
      NothingMoreComes();
      return std::nullopt;
    case TerminalEvent::Kind::kSuspend:
    case TerminalEvent::Kind::kQuit:
      return std::nullopt;
  }
  return std::nullopt;
}

// The probes' reports come in the order the probes were sent.
void Conversation::JudgeCursorReport(const TerminalEvent& report) {
  if (record_.tab_probe == Answer::kAwaited) {
    JudgeTabProbe(report);
  } else if (record_.rep_after_utf8 == Answer::kAwaited) {
    record_.rep_after_utf8 = RepProbeWorked(report) ? Answer::kYes : Answer::kNo;
  } else if (record_.rep_to_last_column == Answer::kAwaited) {
    const bool in_last_column = report.row == 1 && report.column == probe_columns_;
    record_.rep_to_last_column =
        in_last_column && !autowrap_turned_on_ ? Answer::kYes : Answer::kNo;
  }
}

// Each HT of the probe to the next eighth column, the last one past the
// picture's last stop but one: no stop stands between.
void Conversation::JudgeTabProbe(const TerminalEvent& report) {
  ++tab_reports_;
  const bool last = tab_reports_ == kTabProbeSteps;
  const int stop = 1 + tab_reports_ * kTabWidth;
  const bool fits = report.row == 1 && (last ? report.column >= kColumns : report.column == stop);
  tab_probe_fits_ = tab_probe_fits_ && fits;
  if (last) record_.tab_probe = tab_probe_fits_ ? Answer::kYes : Answer::kNo;
}

std::optional<Utterance> Conversation::TakeModeReport(const TerminalEvent& report) {
  if (report.mode == kSynchronizedOutputMode && !report.ansi_mode &&
      record_.synchronized_output == Answer::kAwaited) {
    const bool known = report.value != TerminalRecord::kModeUnknown &&
                       report.value != TerminalRecord::kModePermanentlyReset;
    record_.synchronized_output = known ? Answer::kYes : Answer::kNo;
  }
  for (const ModeQuestion& question : kModeQuestions) {
    // The first report only: it tells the state before the program set it.
    if (question.mode != report.mode || question.ansi != report.ansi_mode ||
        record_.*question.found != TerminalRecord::kModeUnknown) {
      continue;
    }
    record_.*question.found = report.value;
    // Autowrap found off is turned on where the picture takes a wrap. The
    // last-column probe ran without it, where nothing wraps: its answer
    // tells nothing of the terminal with it.
    if (question.mode == kAutowrapMode && record_.AutowrapOn() &&
        report.value == TerminalRecord::kModeReset) {
      autowrap_turned_on_ = true;
      if (record_.rep_to_last_column == Answer::kYes) record_.rep_to_last_column = Answer::kNo;
      return Utterance{Utterance::Kind::kMode, TerminalMode::kAutowrap, std::string(kSetAutowrap)};
    }
  }
  return std::nullopt;
}

std::optional<Utterance> Conversation::TakeTabStops(const TerminalEvent& report) {
  if (record_.tab_report != Answer::kAwaited) return std::nullopt;
  record_.tab_report = Answer::kYes;
  record_.tab_stops_found = report.stops;
  std::string set = TabStopChanges(report.stops, EveryEighthColumn());
  if (set.empty()) return std::nullopt;
  return Utterance{Utterance::Kind::kMode, TerminalMode::kTabStops, std::move(set)};
}

void Conversation::Expire(Clock::time_point now) {
  if (!asked_at_ || now < *asked_at_ + kSilence) return;
  if (record_.device_attributes == Answer::kAwaited) record_.late_answers = true;
  NothingMoreComes();
  if (now >= *asked_at_ + kLateAnswers) record_.late_answers = false;
}

void Conversation::NothingMoreComes() {
  for (Answer* answer : {&record_.keyboard_protocol, &record_.tab_probe, &record_.tab_report,
                         &record_.rep_after_utf8, &record_.rep_to_last_column,
                         &record_.synchronized_output, &record_.device_attributes}) {
    if (*answer == Answer::kAwaited) *answer = Answer::kNo;
  }
}

std::optional<Conversation::Clock::time_point> Conversation::Deadline() const {
  if (asked_at_ && !Outstanding() && record_.late_answers) return *asked_at_ + kLateAnswers;
  return AnswersDue();
}

std::optional<Conversation::Clock::time_point> Conversation::AnswersDue() const {
  if (!Outstanding()) return std::nullopt;
  return *asked_at_ + kSilence;
}

std::optional<Conversation::Clock::time_point> Conversation::PictureWaitEnds() const {
  if (!Outstanding()) return std::nullopt;
  return *asked_at_ + kFirstPictureWait;
}

std::string Conversation::Undo(TerminalMode mode) const {
  switch (mode) {
    case TerminalMode::kSecondScreen:
      return record_.facts.rmcup;
    case TerminalMode::kKeypad:
      return record_.facts.rmkx;
    case TerminalMode::kMetaSendsEscape: {
      std::string out(kRestoreMeta);
      if (record_.meta_sends_escape_found == TerminalRecord::kModeReset) out += kResetMeta;
      return out;
    }
    case TerminalMode::kKeyboardProtocol:
      return std::string(kPopProtocol);
    case TerminalMode::kInsertMode:
      if (record_.insert_mode_found == TerminalRecord::kModeSet) return std::string(kSetInsertMode);
      return {};
    case TerminalMode::kAutowrap:
      return std::string(kResetAutowrap);
    case TerminalMode::kTabStops:
      return TabStopChanges(EveryEighthColumn(), record_.tab_stops_found);
  }
  return {};
}

}  // namespace kesmir
