// A backend for tests and tools: keys come from a script, time is a virtual
// clock that only Sleep and waiting for a scripted key advance, and every
// update the console presents is recorded as a frame.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "kesmir/backend.h"
#include "kesmir/export.h"

namespace kesmir {

// Thrown by ScriptedBackend::End: the program has ended with `status`.
struct KESMIR_EXPORT ProgramEnded {
  int status;
};

class KESMIR_EXPORT ScriptedBackend : public Backend {
 public:
  struct Frame {
    std::int64_t time_ms;
    Screen screen;
    CursorState cursor;
  };

  // Script entries, in the order typed. A key typed at virtual time t is
  // not there to be read before t; 0 means typed before the program starts.
  ScriptedBackend& Char(std::uint8_t code, std::int64_t at_ms = 0);
  ScriptedBackend& Extended(std::uint8_t scan, std::int64_t at_ms = 0);
  ScriptedBackend& Type(std::string_view chars, std::int64_t at_ms = 0);
  ScriptedBackend& Break(std::int64_t at_ms = 0);
  // When the script runs out the input ends (NextInput reports it).

  // Recording every frame can be switched off for long runs; the last
  // presented screen is always kept.
  void RecordFrames(bool on) { record_frames_ = on; }

  InputEvent NextInput() override;
  // A key typed more than ms from now is not waited for: the clock moves on
  // by ms, and nothing comes. An empty script is the end of input.
  std::optional<InputEvent> NextInputWithin(int ms) override;
  bool BreakPending() override;
  void TakeBreak() override;
  void Sleep(int ms) override;
  void Present(const Screen& screen, const CursorState& cursor) override;
  void Bell() override { ++bells_; }
  [[noreturn]] void End(int status) override;

  std::int64_t now_ms() const { return now_ms_; }
  const std::vector<Frame>& frames() const { return frames_; }
  const Screen& last_screen() const { return last_screen_; }
  const CursorState& last_cursor() const { return last_cursor_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  std::size_t keys_left() const { return script_.size(); }

 private:
  struct Entry {
    std::int64_t at_ms;
    bool is_break;
    Key key;
  };
  ScriptedBackend& Add(Entry entry);

  Entry Pop();

  std::deque<Entry> script_;
  int breaks_in_script_ = 0;  // lets BreakPending skip the scan
  std::int64_t now_ms_ = 0;
  bool record_frames_ = true;
  std::vector<Frame> frames_;
  Screen last_screen_;
  CursorState last_cursor_;
  int presents_ = 0;
  int bells_ = 0;
};

}  // namespace kesmir
