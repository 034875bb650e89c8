// The one way the program ends while it holds the terminal, whatever the
// cause (quit, Ctrl-Break, the end of input, a failure, a signal, a crash):
// the backlog the terminal never read is dropped when need be, the leave
// bytes go within a short deadline, the modes and file status flags go back
// as found, and the program ends the way the cause says. Everything here is
// async-signal-safe, so a signal handler takes the same road.
#pragma once

#include <chrono>
#include <string_view>

#include "tty.h"

namespace kesmir {

struct Ending {
  int status = 0;  // the exit status, when no signal ends the program
  int signal = 0;  // ends the program by this signal, its default action restored
  // The terminal had not taken everything sent: drop it (tcflush) so that
  // the leave bytes go at once.
  bool drop_backlog = false;
  // One line for standard error, newline included; nothing when null.
  const char* message = nullptr;
};

namespace hand_back {

// How long the leave bytes may take before the program ends without them.
inline constexpr std::chrono::milliseconds kLeaveDeadline{100};

// The tty that is ours from now on; `Release` is what hands it back.
void Arm(Tty& tty);
// Whether the terminal is ours (armed and not yet handed back).
bool Armed();

// The leave bytes a signal handler sends: kept in two preallocated slots, so
// that a handler never sees one half rewritten. Longer ones are cut.
void SetLeave(std::string_view bytes);
inline constexpr std::size_t kLeaveCapacity = 1024;

// Hands the terminal back now if it is still ours: drops the backlog when
// asked, sends `leave` within the deadline, and puts the modes and flags
// back. False with `failure` set when putting them back failed. Call it
// with signals blocked.
bool HandBack(std::string_view leave, bool drop_backlog, TtyFailure& failure);

// Hands the terminal back (with `leave`) and ends the program as `ending`
// says. Every signal is held back meanwhile.
[[noreturn]] void End(const Ending& ending, std::string_view leave);

// For the signal handlers: the same end, by `signal`, with the stored leave
// bytes and the backlog dropped.
[[noreturn]] void OnEndingSignal(int signal);

// Hands the terminal back with the stored leave bytes, if it is still ours:
// for a way out that bypassed End (exit called elsewhere).
void HandBackStored();

}  // namespace hand_back
}  // namespace kesmir
