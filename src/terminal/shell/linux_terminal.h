// The console's backend on a Linux terminal: the tty in raw mode (tty.h),
// the signal handlers (signal_guard.h), the non-blocking write path
// (writer.h) and the one way out (hand_back.h), tied to the key decoder,
// the keyboard modes and the renderer.
//
// The tty's interrupt character (Ctrl-C) and SIGINT are Ctrl-Break. Its
// suspend character (Ctrl-Z) and SIGTSTP hand the terminal back and stop;
// `fg` takes it again and repaints. A resize repaints at once. Its quit
// character, and every signal whose default ends a process, hand the
// terminal back and then end the process as that signal would. Only one
// LinuxTerminal is open at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "hand_back.h"
#include "key_decoder.h"
#include "keyboard_modes.h"
#include "renderer.h"
#include "signal_guard.h"
#include "terminal_record.h"
#include "tty.h"
#include "writer.h"

namespace kesmir {

class LinuxTerminal : public Backend {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    int input_fd = 0;
    int output_fd = 1;
    // Taken from the environment and terminfo when not given.
    std::optional<TerminalProfile> profile;
  };

  // Takes over the terminal, or gives nothing and says why (in one line,
  // without a newline) when it cannot: not a terminal, one that cannot
  // place the cursor, a system call that failed, another LinuxTerminal
  // open.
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

  // Hands the terminal back now: modes and file status flags as found,
  // keyboard modes as found, colours reset, cursor visible and under the
  // picture. The last picture stays. End does this before it exits.
  void Restore();

  const Renderer& renderer() const { return renderer_; }
  const TerminalRecord& record() const { return record_; }
  std::size_t keys_waiting() const { return queue_.size(); }

  // While this many keys wait, Sleep leaves further input with the
  // terminal, where it stays in order.
  static constexpr std::size_t kQueueLimit = 4096;
  // How long a normal end waits for the terminal to take the last picture
  // before dropping it.
  static constexpr std::chrono::milliseconds kLastPictureDeadline{250};

 private:
  LinuxTerminal(const Options& options, TerminalRecord record);

  bool Start(std::string& why_not);
  // How a stop comes: SIGTSTP sent to the program, or the tty's suspend
  // character, which stops the whole process group as the tty would.
  enum class StopBy { kSignal, kSuspendCharacter };
  void ServiceSignals();
  void TakeSignals();
  void Suspend(StopBy by);
  void TakeAgain(bool read_modes_anew);
  void UpdateSize();
  void UpdateLeaveBytes();
  std::string LeaveBytes(bool interrupted) const;
  void Redraw();
  // Sends what the writer holds; false when it gave up because something
  // that must not wait for the terminal (Ctrl-Break, a stop) is pending.
  bool Flush();
  // What is still unsent, the last picture, with a little time for a slow
  // terminal; whether it all went.
  bool SendLastPicture();
  bool MustNotWait() const { return break_pending_ || stop_pending_ || winding_up_; }
  // Waits for input, a signal or the deadline (none: no limit), whichever
  // comes first, and takes in what came.
  void WaitOnce(std::optional<Clock::time_point> deadline, bool read_input);
  bool ReadingInput() const { return !end_of_input_ && queue_.size() < kQueueLimit; }
  void ReadInput();
  void Absorb();
  void Answer(const TerminalEvent& event);
  std::int64_t WatchedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(watched_).count();
  }
  [[noreturn]] void Finish(Ending ending);
  [[noreturn]] void Fail(const char* call, int error);

  int in_fd_;
  int out_fd_;
  TerminalRecord record_;
  KeyboardModes modes_;
  Tty tty_;
  SignalGuard guard_;
  Writer writer_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::vector<InputEvent> events_;
  std::vector<TerminalEvent> answers_;
  std::deque<Key> queue_;
  bool break_pending_ = false;
  std::optional<StopBy> stop_pending_;
  bool resize_pending_ = false;
  bool continue_pending_ = false;
  bool end_of_input_ = false;
  // A Ctrl-Break was taken or the input has ended: the console ends the
  // program next, and no write waits for the terminal without a deadline.
  bool winding_up_ = false;
  // The latest picture has not been drawn: the terminal had not taken the
  // one before.
  bool picture_pending_ = false;
  bool bell_ = false;
  bool have_picture_ = false;
  bool picture_sent_ = false;  // the first picture went out, and the queries after it
  Screen picture_;
  CursorState cursor_;
  std::string out_;
  std::string failure_line_;
  // The decoder's clock: the time spent watching the input. Bytes that sat
  // in the terminal while the program was busy continue what came before
  // them; an Esc counts alone only after the input was seen quiet.
  Clock::duration watched_{};
  // Delays that follow one another keep to one schedule, so the time spent
  // drawing between them does not add up.
  bool schedule_running_ = false;
  Clock::time_point schedule_{};
};

}  // namespace kesmir
