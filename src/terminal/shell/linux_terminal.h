// The console's backend on a Linux terminal: the tty in raw mode (tty.h),
// the signal handlers (signal_guard.h), the non-blocking write path
// (writer.h) and the one way out (hand_back.h), tied by one loop to the key
// decoder, the renderer and the conversation with the terminal.
//
// The loop's step: signals first, then output, then a wait for a key, room
// to write, or a deadline. Output never holds up a key or a signal: keys
// are read and acted on while a slow terminal catches up, and a picture it
// has not yet taken is replaced by the latest one.
//
// The terminal is the program's only in the foreground. In the background
// it stops as the tty would stop it, before it touches a mode or draws.
// The tty's interrupt character (Ctrl-C) and SIGINT are Ctrl-Break. Its
// suspend character (Ctrl-Z) and SIGTSTP hand the terminal back and stop;
// `fg` takes it again and repaints. A resize repaints at once. Its quit
// character, and every signal whose default ends a process, hand the
// terminal back and then end the process as that signal would. Only one
// LinuxTerminal is open at a time. OpenTerminal (kesmir/terminal.h) gives
// it to programs as their Terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversation.h"
#include "hand_back.h"
#include "kesmir/backend.h"
#include "kesmir/terminal.h"
#include "key_decoder.h"
#include "renderer.h"
#include "signal_guard.h"
#include "terminal_record.h"
#include "tty.h"
#include "writer.h"

namespace kesmir {

class LinuxTerminal : public Terminal {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    int input_fd = 0;
    int output_fd = 1;
    // Taken from the environment and terminfo when not given.
    std::optional<TerminalProfile> profile;
    // What the program chose: its name, what Ctrl-Break does, what stays
    // at the end, where the locale comes from.
    TerminalOptions choices = {};
  };

  // Takes over the terminal, or gives nothing and says why (in one line,
  // without a newline) when it cannot: not a terminal, one that cannot
  // place the cursor, a system call that failed, another LinuxTerminal
  // open. Started in the background, it first waits, stopped, for the
  // foreground.
  static std::unique_ptr<LinuxTerminal> Open(std::string& why_not, Options options);
  static std::unique_ptr<LinuxTerminal> Open(std::string& why_not) {
    return Open(why_not, Options{});
  }

  // Hands the terminal back if End has not.
  ~LinuxTerminal() override;

  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  InputEvent NextInput() override;
  std::optional<InputEvent> NextInputWithin(int ms) override;
  bool BreakPending() override;
  void TakeBreak() override;
  void Sleep(int ms) override;
  void Present(const Screen& screen, const CursorState& cursor) override;
  void Bell() override { pending_ |= kBell; }
  [[noreturn]] void End(int status) override;

  // Hands the terminal back now: the last picture with a little time for a
  // slow terminal, modes and file status flags as found, keyboard modes as
  // found, colours reset, cursor visible and under the picture. The last
  // picture stays (or, as the program chose, the screen before). End does
  // this before it exits.
  void HandBack() override;

  const Renderer& renderer() const { return renderer_; }
  const TerminalRecord& record() const { return record_; }
  std::size_t keys_waiting() const { return queue_.size(); }

  // While this many keys wait, further input is left with the terminal,
  // where it stays in order.
  static constexpr std::size_t kQueueLimit = 4096;
  // How long the way out waits for the terminal to take the last picture
  // before dropping it.
  static constexpr std::chrono::milliseconds kLastPictureDeadline{250};

 private:
  // Where the terminal stands with the program.
  enum class Hold : std::uint8_t {
    kOurs,        // taken: raw, drawn on
    kHandedBack,  // handed back before a stop of our own: its modes are read anew when taken
    kShells,      // the shell took it while someone else stopped the program
  };
  // What the loop has still to do, as bits of one value.
  enum PendingBit : unsigned {
    kBreak = 1u << 0,            // Ctrl-Break, to be taken by the console
    kStopBySignal = 1u << 1,     // SIGTSTP
    kStopByCharacter = 1u << 2,  // the tty's suspend character
    kContinue = 1u << 3,         // SIGCONT: back from a stop
    kResize = 1u << 4,           // SIGWINCH
    kPicture = 1u << 5,          // the latest picture is not drawn yet
    kBell = 1u << 6,             // the bell goes with the next picture
  };
  static constexpr unsigned kServiceBits = kStopBySignal | kStopByCharacter | kContinue | kResize;

  struct Frame {
    Screen screen;
    CursorState cursor;
  };

  // What has gone to the terminal that the hand-back undoes: each mode set,
  // with the stream offset after it, and where the first picture began;
  // and where the opening's questions end.
  struct Ledger {
    std::vector<std::pair<std::uint64_t, TerminalMode>> modes;
    std::uint64_t picture_from = hand_back::kNever;
    std::uint64_t questions_end = hand_back::kNever;
  };

  LinuxTerminal(const Options& options, TerminalRecord record);

  // The next input event, waiting until the deadline at most (forever
  // without one); nothing when it passed first.
  std::optional<InputEvent> NextInputBy(std::optional<Clock::time_point> deadline);
  // Ctrl-Break came: for the console to act on, or, as the program chose,
  // a key after the type-ahead is emptied.
  void Break();

  bool Start(std::string& why_not);
  // Stops until the terminal is the program's, or says it is nobody's.
  Holder WaitForForeground();

  // The loop's parts: signals, output, the wait.
  void ServiceSignals();
  void TakeSignals();
  void Output(bool hold_first_picture = true);
  void Wait(std::optional<Clock::time_point> deadline, bool read_input);

  void Suspend(unsigned by);
  void Continue();
  void TakeAgain();
  void UpdateSize();

  void Render();
  // Writes what the terminal takes now; whether it took it all.
  bool Write();
  void Say(const std::vector<Utterance>& utterances);
  void PublishPlan();
  bool FirstPictureHeld() const;
  std::optional<Clock::time_point> EarliestOf(std::optional<Clock::time_point> deadline,
                                              bool read_input);

  // Whether the terminal took the last picture within kLastPictureDeadline.
  bool TookLastPicture();
  // Reads, up to the deadline for silence, the answers still to come.
  void AwaitLastAnswers();
  void Release(bool drop_backlog);

  bool ReadingInput() const { return !input_ended_ && queue_.size() < kQueueLimit; }
  void ReadInput();
  void Absorb();
  void TakeAnswer(const TerminalEvent& event);
  std::int64_t WatchedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(watched_).count();
  }
  [[noreturn]] void EndWith(Ending ending);
  // The end a terminal that is gone brings.
  Ending Gone() const;
  [[noreturn]] void Fail(const char* call, int error);

  int in_fd_;
  int out_fd_;
  BreakAction on_break_;
  TerminalRecord record_;
  Conversation conversation_;
  Tty tty_;
  SignalGuard guard_;
  Writer writer_;
  Renderer renderer_;
  KeyDecoder decoder_;
  Ledger ledger_;
  std::vector<InputEvent> events_;
  std::vector<TerminalEvent> answers_;
  std::deque<Key> queue_;

  // The loop's state.
  Hold hold_ = Hold::kOurs;
  unsigned pending_ = 0;
  bool input_ended_ = false;
  bool ending_ = false;  // the way out has begun
  std::optional<Frame> frame_;

  std::string out_;
  std::string failure_line_;
  // The decoder's clock: the time spent watching the input. Bytes that sat
  // in the terminal while the program was busy continue what came before
  // them; an Esc counts alone only after the input was seen quiet.
  Clock::duration watched_{};
  // Delays that follow one another keep to one schedule, so the time spent
  // drawing between them does not add up; none while a key is waited for.
  std::optional<Clock::time_point> schedule_;
};

}  // namespace kesmir
