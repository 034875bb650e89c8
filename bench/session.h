// The reference session of the benchmarks: the whole program run once over
// the scripted console, every update it presents kept with what led to it.
//
// The keys: Down eight times (the highlight visits every item and wraps back
// to the first); each command A to G by its initial, with one character
// typed on its screen (echoed at (80, 25), so the picture scrolls up a row)
// and an Enter there and another on the about screen; F1 with the about
// screen's Enter, the whole help animation and a key at its final wait; and
// q to quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kesmir/console.h"
#include "kesmir/keys.h"
#include "kesmir/screen.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

namespace kesmir::bench {

// The character typed on every command screen to make the echo scroll.
inline constexpr std::uint8_t kEchoChar = 'x';

struct SessionUpdate {
  enum class Kind { kFirstPaint, kHighlightMove, kScrolledEcho, kOther };
  Kind kind = Kind::kOther;
  std::int64_t time_ms = 0;
  Screen screen;
  CursorState cursor;
};

struct Session {
  std::vector<SessionUpdate> updates;
  int exit_status = -1;
  int count(SessionUpdate::Kind kind) const {
    int n = 0;
    for (const SessionUpdate& u : updates) n += u.kind == kind;
    return n;
  }
};

// Notes, for every presented frame, which input came just before it.
class TaggingBackend : public ScriptedBackend {
 public:
  InputEvent NextInput() override {
    last_ = ScriptedBackend::NextInput();
    any_input_ = true;
    return last_;
  }
  void Present(const Screen& screen, const CursorState& cursor) override {
    ScriptedBackend::Present(screen, cursor);
    SessionUpdate::Kind kind = SessionUpdate::Kind::kOther;
    if (!any_input_) {
      kind = SessionUpdate::Kind::kFirstPaint;
    } else if (last_.kind == InputEvent::Kind::kKey && last_.key == Key::Extended(scan::kDown)) {
      kind = SessionUpdate::Kind::kHighlightMove;
    } else if (last_.kind == InputEvent::Kind::kKey && last_.key == Key::Char(kEchoChar)) {
      kind = SessionUpdate::Kind::kScrolledEcho;
    }
    kinds_.push_back(kind);
  }
  const std::vector<SessionUpdate::Kind>& kinds() const { return kinds_; }

 private:
  InputEvent last_{};
  bool any_input_ = false;
  std::vector<SessionUpdate::Kind> kinds_;
};

inline void ScriptReferenceSession(ScriptedBackend& backend) {
  for (int i = 0; i < 8; ++i) backend.Extended(scan::kDown);
  for (char letter : std::string("abcdefg")) {
    backend.Char(static_cast<std::uint8_t>(letter));
    backend.Char(kEchoChar);
    backend.Char(keycode::kEnter);
    backend.Char(keycode::kEnter);
  }
  backend.Extended(scan::kF1);
  backend.Char(keycode::kEnter);  // leaves the about screen
  backend.Char(keycode::kEnter);  // ends the final wait
  backend.Char('q');
}

inline Session RecordReferenceSession() {
  TaggingBackend backend;
  ScriptReferenceSession(backend);
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
  Session session;
  try {
    program.Start();
  } catch (const ProgramEnded& ended) {
    session.exit_status = ended.status;
  }
  const auto& frames = backend.frames();
  session.updates.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    session.updates.push_back(
        SessionUpdate{backend.kinds()[i], frames[i].time_ms, frames[i].screen, frames[i].cursor});
  }
  return session;
}

}  // namespace kesmir::bench
