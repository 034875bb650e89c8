// The way bytes go to the terminal: queued, and written only as far as the
// terminal takes them at once, never waiting in write. The loop waits for
// room beside the keyboard and the signals, so a terminal that has stopped
// reading never holds up a key or a signal. Every byte has its offset in
// one stream from the start, so that what has gone out can be told from
// what is only queued.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesmir {

class Writer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Outcome {
    enum class Result {
      kSent,    // the queue is empty
      kFull,    // the terminal takes no more for now; bytes still wait
      kGone,    // the terminal hung up (EIO): nothing more goes
      kFailed,  // a call failed: `call` and `error` say which and why
    };
    Result result = Result::kSent;
    const char* call = nullptr;
    int error = 0;
  };

  // `fd` is expected non-blocking: a write that cannot go at once must not
  // wait in the kernel.
  explicit Writer(int fd) : fd_(fd) {}

  // Queues bytes; the stream offset just after them.
  std::uint64_t Append(std::string_view bytes);
  bool idle() const { return sent_ == queue_.size(); }
  // The stream offsets: written to the terminal so far, and queued so far.
  std::uint64_t written() const { return base_ + sent_; }
  std::uint64_t queued() const { return base_ + queue_.size(); }

  // Writes what the terminal takes now, without waiting.
  Outcome WriteNow();

  // Forgets what has not been written; its offsets are never used again.
  void Drop();

 private:
  int fd_;
  std::string queue_;
  std::size_t sent_ = 0;
  std::uint64_t base_ = 0;  // the offset of the queue's first byte
};

// Writes `size` bytes to the non-blocking `fd`, waiting at most `within` for
// the terminal to take them; how many it took. Async-signal-safe: the
// hand-back from a signal handler uses it.
std::size_t WriteWithin(int fd, const char* data, std::size_t size,
                        std::chrono::nanoseconds within);

}  // namespace kesmir
