// The way bytes go to the terminal: queued, sent without ever blocking in
// write, and waited on with poll beside the signals' wake pipe and the
// keyboard, so that a terminal that has stopped reading never holds up a
// signal, a Ctrl-Break or a key.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kesmir {

class Writer {
 public:
  using Clock = std::chrono::steady_clock;

  // What a wait watches besides the terminal taking bytes; -1 for nothing.
  struct Watch {
    int wake_fd = -1;
    int input_fd = -1;
  };

  struct Outcome {
    enum class Result {
      kSent,      // the queue is empty
      kWoken,     // a watched descriptor is readable; bytes may still wait
      kTimedOut,  // the deadline passed with bytes still waiting
      kGone,      // the terminal hung up (EIO, POLLHUP): nothing more goes
      kFailed,    // a call failed: `call` and `error` say which and why
    };
    Result result = Result::kSent;
    bool wake = false;   // kWoken: the wake pipe is readable
    bool input = false;  // kWoken: the keyboard is readable
    const char* call = nullptr;
    int error = 0;
  };

  // `fd` is expected non-blocking: a write that cannot go at once must not
  // wait in the kernel.
  explicit Writer(int fd) : fd_(fd) {}

  void Append(std::string_view bytes);
  bool idle() const { return sent_ == queue_.size(); }
  std::size_t backlog() const { return queue_.size() - sent_; }

  // Sends what is queued until it is all gone, a watched descriptor turns
  // readable, or the deadline passes (none: no limit).
  Outcome Send(const Watch& watch, std::optional<Clock::time_point> deadline);

  // Forgets what has not been sent.
  void Drop();

 private:
  std::optional<Outcome> WriteSome();
  std::optional<Outcome> WaitForRoom(const Watch& watch,
                                     std::optional<Clock::time_point> deadline) const;

  int fd_;
  std::string queue_;
  std::size_t sent_ = 0;
};

// Writes `size` bytes to the non-blocking `fd`, waiting at most `within` for
// the terminal to take them; true when all went. Async-signal-safe: the
// hand-back from a signal handler uses it.
bool WriteWithin(int fd, const char* data, std::size_t size, std::chrono::nanoseconds within);

}  // namespace kesmir
