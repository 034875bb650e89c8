// The console's backend on a Linux terminal: raw keyboard input through the
// key decoder, the picture through the renderer, signals handled so that the
// terminal is always handed back as it was found.
//
// Ctrl-C (SIGINT) is Ctrl-Break. Ctrl-Z hands the terminal back and stops;
// `fg` takes it again and repaints. A resize repaints at once. SIGTERM,
// SIGHUP, SIGQUIT and the fatal signals hand the terminal back and then end
// the process as the signal would. Only one LinuxTerminal is open at a time.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "key_decoder.h"
#include "renderer.h"
#include "terminal_profile.h"

namespace kesmir {

class LinuxTerminal : public Backend {
 public:
  struct Options {
    int input_fd = 0;
    int output_fd = 1;
    // Taken from the environment and terminfo when not given.
    std::optional<TerminalProfile> profile;
  };

  // Takes over the terminal, or gives nothing and says why (in one line,
  // without a newline) when it cannot: not a terminal, one that cannot
  // place the cursor, another LinuxTerminal open.
  static std::unique_ptr<LinuxTerminal> Open(std::string& why_not, Options options);
  static std::unique_ptr<LinuxTerminal> Open(std::string& why_not) {
    return Open(why_not, Options{});
  }

  // Hands the terminal back if End has not.
  ~LinuxTerminal() override;

  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  InputEvent NextInput() override;
  bool BreakPending() override;
  void TakeBreak() override;
  void Sleep(int ms) override;
  void Present(const Screen& screen, const CursorState& cursor) override;
  void Bell() override { bell_ = true; }
  [[noreturn]] void End(int status) override;

  // Hands the terminal back now: modes as found, colours reset, cursor
  // visible and under the picture. The last picture stays. End does this
  // before it exits.
  void Restore();

  const Renderer& renderer() const { return renderer_; }
  std::size_t keys_waiting() const { return queue_.size(); }

  // While this many keys wait, Sleep leaves further input with the
  // terminal, where it stays in order.
  static constexpr std::size_t kQueueLimit = 4096;

 private:
  LinuxTerminal(const Options& options, const TerminalProfile& profile, const termios& saved);

  bool EnterRaw();
  void ServiceSignals();
  void Suspend();
  void UpdateSize();
  void UpdateLeaveBytes();
  void Redraw();
  void WriteAll(const std::string& bytes);
  // Waits for input, a signal or the deadline (nanoseconds on the
  // monotonic clock, or -1), whichever comes first, and takes in what came.
  void WaitOnce(std::int64_t deadline_ns, bool read_input);
  void ReadInput();
  void Absorb();
  std::int64_t WatchedMs() const { return watched_ns_ / 1'000'000; }

  int in_fd_;
  int out_fd_;
  termios saved_;
  bool raw_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::vector<InputEvent> events_;
  std::deque<Key> queue_;
  bool break_pending_ = false;
  bool end_of_input_ = false;
  bool output_gone_ = false;
  bool bell_ = false;
  bool have_picture_ = false;
  Screen picture_;
  CursorState cursor_;
  std::string out_;
  // The decoder's clock: the time spent watching the input. Bytes that sat
  // in the terminal while the program was busy continue what came before
  // them; an Esc counts alone only after the input was seen quiet.
  std::int64_t watched_ns_ = 0;
  // Delays that follow one another keep to one schedule, so the time spent
  // drawing between them does not add up.
  bool schedule_running_ = false;
  std::int64_t schedule_ns_ = 0;
};

}  // namespace kesmir
