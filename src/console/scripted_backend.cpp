#include "kesmir/scripted_backend.h"

#include <algorithm>

namespace kesmir {

ScriptedBackend& ScriptedBackend::Add(Entry entry) {
  // Keys are typed in order: a later entry is never earlier than the last.
  if (!script_.empty()) entry.at_ms = std::max(entry.at_ms, script_.back().at_ms);
  if (entry.is_break) ++breaks_in_script_;
  script_.push_back(entry);
  return *this;
}

ScriptedBackend::Entry ScriptedBackend::Pop() {
  const Entry entry = script_.front();
  script_.pop_front();
  if (entry.is_break) --breaks_in_script_;
  return entry;
}

ScriptedBackend& ScriptedBackend::Char(std::uint8_t code, std::int64_t at_ms) {
  return Add({at_ms, false, Key::Char(code)});
}

ScriptedBackend& ScriptedBackend::Extended(std::uint8_t scan, std::int64_t at_ms) {
  return Add({at_ms, false, Key::Extended(scan)});
}

ScriptedBackend& ScriptedBackend::Type(std::string_view chars, std::int64_t at_ms) {
  for (char c : chars) Char(static_cast<std::uint8_t>(c), at_ms);
  return *this;
}

ScriptedBackend& ScriptedBackend::Break(std::int64_t at_ms) { return Add({at_ms, true, Key{}}); }

InputEvent ScriptedBackend::NextInput() {
  if (BreakPending()) {
    TakeBreak();
    return {InputEvent::Kind::kBreak, {}};
  }
  if (script_.empty()) return {InputEvent::Kind::kEndOfInput, {}};
  const Entry entry = Pop();
  now_ms_ = std::max(now_ms_, entry.at_ms);  // waiting for the key to be typed
  if (entry.is_break) {
    TakeBreak();
    return {InputEvent::Kind::kBreak, {}};
  }
  return {InputEvent::Kind::kKey, entry.key};
}

std::optional<InputEvent> ScriptedBackend::NextInputWithin(int ms) {
  const std::int64_t until = now_ms_ + std::max(ms, 0);
  if (!BreakPending() && !script_.empty() && script_.front().at_ms > until) {
    now_ms_ = until;
    return std::nullopt;
  }
  return NextInput();
}

bool ScriptedBackend::BreakPending() {
  if (breaks_in_script_ == 0) return false;
  // The script is in typing order: nothing after the first entry still to
  // be typed has been typed yet.
  for (const Entry& e : script_) {
    if (e.at_ms > now_ms_) return false;
    if (e.is_break) return true;
  }
  return false;
}

void ScriptedBackend::TakeBreak() {
  // Ctrl-Break empties the type-ahead: everything typed up to now goes.
  while (!script_.empty() && script_.front().at_ms <= now_ms_) Pop();
}

void ScriptedBackend::Sleep(int ms) { now_ms_ += ms; }

void ScriptedBackend::Present(const Screen& screen, const CursorState& cursor) {
  ++presents_;
  last_screen_ = screen;
  last_cursor_ = cursor;
  if (record_frames_) frames_.push_back(Frame{now_ms_, screen, cursor});
}

void ScriptedBackend::End(int status) { throw ProgramEnded{status}; }

}  // namespace kesmir
