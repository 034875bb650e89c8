#include "shot_run.h"

#include <algorithm>

#include "kesmir/console.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"

namespace kesmir::shot {

namespace {

// The scripted console, noting when each key wait begins and when the
// script's keys are read.
class RecordingBackend : public ScriptedBackend {
 public:
  InputEvent NextInput() override {
    // The console presents the screen right before it waits, so the last
    // frame is what the user looks at while the program waits.
    if (!frames().empty()) waits.push_back(frames().size() - 1);
    const InputEvent event = ScriptedBackend::NextInput();
    if (event.kind != InputEvent::Kind::kEndOfInput) last_key_ms = now_ms();
    return event;
  }

  void Present(const Screen& screen, const CursorState& cursor) override {
    if (frames().size() >= kMaxFrames) {
      throw RunawayProgram("the program presented more than " + std::to_string(kMaxFrames) +
                           " pictures without ending");
    }
    ScriptedBackend::Present(screen, cursor);
  }

  std::vector<std::size_t> waits;
  std::int64_t last_key_ms = 0;
};

}  // namespace

ShotRun RunScript(const std::vector<ScriptKey>& keys) {
  RecordingBackend backend;
  for (const ScriptKey& key : keys) {
    if (key.is_break) {
      backend.Break(key.at_ms);
    } else if (key.key.code == 0) {
      backend.Extended(key.key.scan, key.at_ms);
    } else {
      backend.Char(key.key.code, key.at_ms);
    }
  }
  Console console(backend);
  Toolkit toolkit(console);
  MenuProgram program(console, toolkit);
  ShotRun run;
  try {
    program.Start();
  } catch (const ProgramEnded& ended) {
    run.exit_status = ended.status;
  }
  run.frames = backend.frames();
  run.waits = std::move(backend.waits);
  run.last_key_ms = backend.last_key_ms;
  return run;
}

std::optional<std::size_t> FrameAtWait(const ShotRun& run, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > run.waits.size()) return std::nullopt;
  return run.waits[static_cast<std::size_t>(n) - 1];
}

std::optional<std::size_t> FrameAtTime(const ShotRun& run, std::int64_t ms) {
  if (ms < 0) return std::nullopt;
  const std::int64_t moment = run.last_key_ms + ms;
  // Frames are in time order; the last one at or before the moment shows.
  const auto after = std::upper_bound(
      run.frames.begin(), run.frames.end(), moment,
      [](std::int64_t t, const ScriptedBackend::Frame& frame) { return t < frame.time_ms; });
  if (after == run.frames.begin()) return std::nullopt;
  return static_cast<std::size_t>(after - run.frames.begin()) - 1;
}

}  // namespace kesmir::shot
