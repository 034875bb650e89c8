// The one way the program hands the terminal back and ends while it holds
// it, whatever the cause (quit, Ctrl-Break, the end of input, a failure, a
// signal, a crash, a suspend): the backlog the terminal never read is
// dropped when need be, the leave bytes go within a short deadline, the
// modes and file status flags go back as found, and the program ends the
// way the cause says. Everything here is async-signal-safe, so a signal
// handler takes the same road.
//
// The leave bytes are made here, and only here, from what has gone out:
// the picture's part once a picture byte was written, and the undo of each
// mode once the bytes that set it were written. A pop never goes without
// its push.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tty.h"

namespace kesmir {

struct Ending {
  int status = 0;  // the exit status, when no signal ends the program
  int signal = 0;  // ends the program by this signal, its default action restored
  // The terminal had not taken everything sent: what it holds may be
  // dropped (tcflush) for the leave bytes, where it takes nothing more.
  bool drop_backlog = false;
  // The terminal is gone (it hung up): nothing is waited for from it.
  bool gone = false;
  // One line for standard error, newline included; nothing when null.
  const char* message = nullptr;
};

// The end a signal brings, or a hang-up as its signal would: by `signal`,
// with what the terminal never took dropped where need be.
constexpr Ending EndingBy(int signal) { return {.signal = signal, .drop_backlog = true}; }

namespace hand_back {

// How long the leave bytes may take before the program ends without them.
inline constexpr std::chrono::milliseconds kLeaveDeadline{100};
// The stream offset of something never written.
inline constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// What undoes one change made to the terminal. It counts once the byte at
// `written_at` (the stream offset just after the change) has been written.
struct Undo {
  std::uint64_t written_at = kNever;
  std::string bytes;
};

// What hands the terminal back, part by part.
struct LeavePlan {
  // The picture's part: colours, character sets, cursor visible, under the
  // picture. It counts once a byte past `picture_from` was written.
  std::string picture;
  std::uint64_t picture_from = kNever;
  // The modes, in the order they were set; undone latest first.
  std::vector<Undo> undos;
};

// The leave bytes for a terminal that has taken the first `taken` bytes of
// the stream, into `out` (at most `capacity`); their size. A CAN comes
// first when `interrupted` (a sequence may have been cut short).
// Async-signal-safe.
std::size_t Assemble(const LeavePlan& plan, std::uint64_t taken, bool interrupted, char* out,
                     std::size_t capacity);
// The same, as a string, for tests and tools.
std::string Assemble(const LeavePlan& plan, std::uint64_t taken, bool interrupted);

// The name that begins the line a failure to hand back writes (the name
// is cut to 64 bytes).
void SetProgramName(std::string_view name);

// The tty that is ours from now on; `Release` is what hands it back.
void Arm(Tty& tty);
// Whether the terminal is ours (armed and not yet handed back).
bool Armed();
// The terminal is no longer ours, and nothing is to be sent to it or set
// on it (the shell took it while the program was stopped): only the file
// status flags, which the shell shares, go back.
void Disarm();

// The plan the hand-back follows from now on, a signal handler's too.
void Publish(const LeavePlan& plan);
// How much of the stream has been written, and how much was queued: the
// shell says so after every write, with signals held back.
void NoteWritten(std::uint64_t written, std::uint64_t queued);
// Until when an answer asked for may still come (nothing when none is
// awaited): a hand-back from a signal handler, or from a failure, then
// reads what the terminal sends until then, and for about a round trip at
// least, so that no answer is left for the shell.
void NoteAwaiting(std::optional<std::chrono::steady_clock::time_point> until);

// Hands the terminal back now if it is still ours: sends the leave bytes
// within the deadline, behind what the terminal holds, or, where the
// backlog may be dropped and the terminal takes nothing, in place of it;
// then puts the modes and flags back. In the background nothing is sent
// and no mode is set. False with `failure` set when putting them back
// failed. Call it with signals blocked.
bool HandBack(bool drop_backlog, TtyFailure& failure);

// Hands the terminal back and ends the program as `ending` says. Every
// signal is held back meanwhile.
[[noreturn]] void End(const Ending& ending);

// For the signal handlers: the same end, by `signal`, with the backlog
// dropped.
[[noreturn]] void OnEndingSignal(int signal);

}  // namespace hand_back
}  // namespace kesmir
