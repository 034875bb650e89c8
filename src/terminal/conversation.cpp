// The conversation with the terminal: the questions, the answers, the modes.
#include "conversation.h"

#include <string_view>

namespace kesmir {

namespace {

// metaSendsEscape: saved (XTSAVE), its state asked for (DECRQM, so that a
// terminal without XTSAVE can still be handed it back), then set; undone by
// XTRESTORE, and a reset where it was found reset.
constexpr std::string_view kSaveMeta = "\x1b[?1036s";
constexpr std::string_view kAskMeta = "\x1b[?1036$p";
constexpr std::string_view kSetMeta = "\x1b[?1036h";
constexpr std::string_view kRestoreMeta = "\x1b[?1036r";
constexpr std::string_view kResetMeta = "\x1b[?1036l";

// Synchronized output's state asked for (DECRQM).
constexpr std::string_view kAskSync = "\x1b[?2026$p";

// The progressive keyboard protocol: the cursor saved (DECSC) where the
// question is read as "restore the cursor", its flags asked for; pushed
// with "disambiguate escape codes" (flag 1) only, popped one entry.
constexpr std::string_view kAskProtocol =
    "\x1b"
    "7\x1b[?u";
constexpr std::string_view kPushProtocol = "\x1b[>1u";
constexpr std::string_view kPopProtocol = "\x1b[<u";

constexpr std::string_view kAskAttributes = "\x1b[c";

// The DEC private modes asked about, and what a mode report's value says.
constexpr int kMetaSendsEscapeMode = 1036;
constexpr int kSynchronizedOutputMode = 2026;
constexpr int kModeUnknown = 0;
constexpr int kModeReset = 2;
constexpr int kModePermanentlyReset = 4;

// The REP probe's answer where the glyph and its repeat were written.
constexpr int kRepeatedColumn = 3;

// The last-column probe: x two columns short of the last, a REP of it, then
// y. A terminal that took the repeat as having filled the row (libvterm)
// wraps y onto the next row.
std::string LastColumnProbe(int columns) {
  return "\x1b[1;" + std::to_string(columns - 2) + "Hx\x1b[by\x1b[?6n";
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
  if (s.marker == '?' && s.intermediate == '$' && s.final_byte == 'y' && s.count == 2) {
    TerminalEvent event = EventOf(TerminalEvent::Kind::kModeReport);
    event.mode = s.Param(0, 0);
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

std::vector<Utterance> Conversation::Opening(int columns) {
  std::vector<Utterance> out;
  AppendSecondScreen(out, record_);
  Append(out, TerminalMode::kKeypad, record_.facts.smkx);
  Append(out, TerminalMode::kMetaSendsEscape,
         std::string(kSaveMeta) + std::string(kAskMeta) + std::string(kSetMeta));
  std::string questions(kAskSync);
  record_.synchronized_output = Answer::kAwaited;
  questions += kAskProtocol;
  record_.keyboard_protocol = Answer::kAwaited;
  if (const std::string probe = RepProbe(record_.profile); !probe.empty()) {
    questions += probe;
    record_.rep_after_utf8 = Answer::kAwaited;
  }
  if (record_.profile.rep && columns > 2) {
    probe_columns_ = columns;
    questions += LastColumnProbe(columns);
    record_.rep_to_last_column = Answer::kAwaited;
  }
  questions += kAskAttributes;
  record_.device_attributes = Answer::kAwaited;
  const bool draws = record_.CursorReportAwaited();
  out.push_back(Utterance{Utterance::Kind::kQuestions, TerminalMode::kKeypad, questions, draws});
  return out;
}

std::vector<Utterance> Conversation::Return() const {
  std::vector<Utterance> out;
  AppendSecondScreen(out, record_);
  Append(out, TerminalMode::kKeypad, record_.facts.smkx);
  Append(out, TerminalMode::kMetaSendsEscape, std::string(kSaveMeta) + std::string(kSetMeta));
  if (record_.keyboard_protocol == Answer::kYes) {
    Append(out, TerminalMode::kKeyboardProtocol, std::string(kPushProtocol));
  }
  return out;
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
      TakeModeReport(answer);
      return std::nullopt;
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
  if (record_.rep_after_utf8 == Answer::kAwaited) {
    record_.rep_after_utf8 = RepProbeWorked(report) ? Answer::kYes : Answer::kNo;
  } else if (record_.rep_to_last_column == Answer::kAwaited) {
    const bool in_last_column = report.row == 1 && report.column == probe_columns_;
    record_.rep_to_last_column = in_last_column ? Answer::kYes : Answer::kNo;
  }
}

void Conversation::TakeModeReport(const TerminalEvent& report) {
  // The first report only: it tells the state before the program set it.
  if (report.mode == kMetaSendsEscapeMode && record_.meta_sends_escape_found == 0) {
    record_.meta_sends_escape_found = report.value;
  }
  if (report.mode == kSynchronizedOutputMode && record_.synchronized_output == Answer::kAwaited) {
    const bool known = report.value != kModeUnknown && report.value != kModePermanentlyReset;
    record_.synchronized_output = known ? Answer::kYes : Answer::kNo;
  }
}

void Conversation::Expire(Clock::time_point now) {
  if (!asked_at_ || now < *asked_at_ + kSilence) return;
  if (record_.device_attributes == Answer::kAwaited) record_.late_answers = true;
  NothingMoreComes();
  if (now >= *asked_at_ + kLateAnswers) record_.late_answers = false;
}

void Conversation::NothingMoreComes() {
  for (Answer* answer :
       {&record_.keyboard_protocol, &record_.rep_after_utf8, &record_.rep_to_last_column,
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
      if (record_.meta_sends_escape_found == kModeReset) out += kResetMeta;
      return out;
    }
    case TerminalMode::kKeyboardProtocol:
      return std::string(kPopProtocol);
  }
  return {};
}

}  // namespace kesmir
