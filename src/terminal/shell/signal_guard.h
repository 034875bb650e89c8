// The program's signal handlers: which signals end a process by default and
// must hand the terminal back first, which ones the terminal serves in its
// own time (Ctrl-Break, suspend, continue, resize), and the handlers that do
// both. A signal ignored when the program started stays ignored.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace kesmir {

// What the program does with a signal.
enum class SignalRole {
  kServed,  // noted and served by the terminal's loop (woken through wake_fd)
  kEnding,  // hands the terminal back, then ends the program by the signal
  kCrash,   // the same, on the alternate stack: the fault may be a full stack
  kLeft,    // left as it was (its default does not end the process)
};

struct SignalEntry {
  int number;
  SignalRole role;
  std::string name;  // "TERM", "RTMIN+3"
};

// Every catchable signal and its role: the 22 named ones whose default ends
// a process, every real-time signal, and the four the terminal serves.
const std::vector<SignalEntry>& SignalTable();
SignalRole RoleOf(int signal);
std::string SignalName(int signal);

class SignalGuard {
 public:
  // Hands the terminal back from inside a handler: async-signal-safe. The
  // guard ends the program by the signal once it returns.
  using HandBack = void (*)(int signal);

  // Installs every handler and the alternate stack; false with what failed
  // (one line) when a system call refused. Only one guard is installed at
  // a time.
  bool Install(HandBack hand_back, std::string& why_not);
  // Puts back every action and the alternate stack as they were found.
  void Remove();
  ~SignalGuard() { Remove(); }

  // Readable whenever a served signal has arrived and not been taken.
  int wake_fd() const;
  // The served signals that arrived since the last call, as Bit(signal)s.
  unsigned TakeServed();
  // Empties the wake pipe; called when a wait saw wake_fd readable.
  void DrainWake();
  // Forgets a served signal that arrived (a SIGCONT after our own stop).
  void Forget(int signal);
  static constexpr unsigned Bit(int signal) { return 1u << signal; }

  // Whether the signal was ignored when the program started (nohup, a
  // background job of a shell without job control): it stays ignored.
  bool IgnoredAtStart(int signal) const;

  // Ends the process by `signal` with its default action, as though the
  // program had never caught it. Async-signal-safe.
  [[noreturn]] static void RaiseDefault(int signal);

  // Stops the program as the tty stops a background job that touches it:
  // the whole process group by SIGTTOU, or the program alone by SIGSTOP
  // where SIGTTOU was ignored at start. Returns once continued.
  void StopInBackground() const;

 private:
  bool Unblock(std::string& why_not);

  bool installed_ = false;
  bool mask_changed_ = false;
  std::vector<int> handled_;  // the signals whose actions were replaced
};

// Holds every signal back while it lives but the tty's stops: the terminal
// changes hands in one piece, never with a handler cutting in half way.
class BlockedSignals {
 public:
  BlockedSignals();
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace kesmir
