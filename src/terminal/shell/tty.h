// The tty's modes: raw mode in and out, and the file status flags of the
// input and output descriptions (the output is made non-blocking while the
// program runs, and the shell shares that description). Output on a tty of
// its own (standard output another terminal than standard input) gets raw
// output modes too. Every call is checked; handing back is
// async-signal-safe.
#pragma once

#include <termios.h>

#include <cstdint>

#include "tty_controls.h"

namespace kesmir {

// The modes the program runs in, made from the modes found: bytes as typed
// (no line editing, no echo, no flow control, no CR to NL, no signals from
// the keyboard: the tty's interrupt, suspend and quit characters come in as
// bytes), output as sent, 8-bit characters.
termios RawModes(const termios& found);
// The output modes alone made raw, for a terminal that only shows.
termios RawOutputModes(const termios& found);

// The tty's interrupt, suspend and quit characters in the modes found, -1
// where one is disabled.
TtyControls ControlsOf(const termios& found);

// Whose the terminal on `fd` is: the program's (its process group is the
// terminal's foreground group, or the terminal has no job control over the
// program: it is not its controlling terminal), another job's (the program
// is in the background), or nobody's (the terminal hung up). Async-signal-
// safe.
enum class Holder : std::uint8_t { kProgram, kOtherJob, kNobody };
Holder HolderOf(int fd);
// Whether the terminal on `fd` is the program's to use.
inline bool InForeground(int fd) { return HolderOf(fd) == Holder::kProgram; }

// What failed: the call and its errno.
struct TtyFailure {
  const char* what = nullptr;
  int error = 0;
};

class Tty {
 public:
  // Reads the modes and file status flags as found. Call it in the
  // foreground only: in the background they are the shell's.
  bool Save(int in_fd, int out_fd, TtyFailure& failure);
  // Raw mode on, checked by reading the modes back; the output
  // non-blocking.
  bool Take(TtyFailure& failure);
  // The modes and file status flags as found. Safe in a signal handler and
  // harmless when not taken.
  bool Release(TtyFailure& failure);
  // The file status flags alone as found: the terminal is the shell's
  // again, but the description it shares with the program is not.
  bool ReleaseFlags(TtyFailure& failure);

  const termios& found() const { return found_; }
  int out_fd() const { return out_fd_; }
  int in_fd() const { return in_fd_; }

 private:
  int in_fd_ = 0;
  int out_fd_ = 1;
  termios found_{};
  // Standard output is a terminal of its own: its modes as found.
  bool out_apart_ = false;
  termios found_out_{};
  int in_flags_ = 0;
  int out_flags_ = 0;
  bool taken_ = false;
};

}  // namespace kesmir
