// Runs the real menu program on the scripted console with a key script and
// keeps every picture it presented, with the moments the program began to
// wait for a key, so that a tool can pick the picture a user saw.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "kesmir/scripted_backend.h"
#include "key_script.h"

namespace kesmir::shot {

struct ShotRun {
  std::vector<ScriptedBackend::Frame> frames;
  // For each key wait in turn, the index of the frame on show as it began.
  std::vector<std::size_t> waits;
  // The program's clock when it read the last key of the script; 0 when it
  // read none.
  std::int64_t last_key_ms = 0;
  // How the program ended: 0 quit, 255 Ctrl-Break, 1 the script ran out.
  int exit_status = 0;
};

// Thrown when the program presents more pictures than any run of the
// program needs: it is not waiting for keys any more.
struct RunawayProgram : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxFrames = 20000;

ShotRun RunScript(const std::vector<ScriptKey>& keys);

// The frame on show when the nth key wait began, n from 1.
std::optional<std::size_t> FrameAtWait(const ShotRun& run, int n);

// The frame on show ms milliseconds after the last key of the script was
// read: the last one presented at or before that moment (ms >= 0).
std::optional<std::size_t> FrameAtTime(const ShotRun& run, std::int64_t ms);

}  // namespace kesmir::shot
