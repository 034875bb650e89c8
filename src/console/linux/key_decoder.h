// Turns the bytes a terminal sends into PC keystrokes. Pure: bytes and the
// time they were read go in, keys come out; no terminal is touched. A
// sequence split across reads decodes the same as one read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "backend.h"

namespace kesmir {

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence before it counts as
  // the Esc key on its own.
  static constexpr int kEscWaitMs = 25;

  // Decodes bytes read at now_ms (a monotonic clock), appending every key
  // (and every Ctrl-C, as a kBreak event) completed by them to `out`.
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<InputEvent>& out);

  // Settles what waiting has decided by now_ms (a lone Esc becomes the Esc
  // key), appending any keys to `out`.
  void Tick(std::int64_t now_ms, std::vector<InputEvent>& out);

  // When Tick has something to settle, or nothing when no bytes wait.
  std::optional<std::int64_t> Deadline() const;

  // Forgets any partly read sequence.
  void Reset();

 private:
  std::vector<std::uint8_t> pending_;
  std::int64_t pending_since_ms_ = 0;
};

}  // namespace kesmir
