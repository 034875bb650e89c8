// Handing the terminal back and ending the program, from anywhere.
#include "hand_back.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "signal_guard.h"
#include "writer.h"

namespace kesmir::hand_back {

namespace {

// Shared with the signal handlers: plain data and lock-free atomics only.
std::atomic<Tty*> g_tty{nullptr};
char g_leave[2][kLeaveCapacity];
std::size_t g_leave_size[2] = {0, 0};
std::atomic<int> g_leave_slot{0};

void WriteLine(int fd, const char* text) {
  std::size_t done = 0;
  const std::size_t size = std::strlen(text);
  while (done < size) {
    const ssize_t n = write(fd, text + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// What was found unable to go back, as one line; a static buffer, since a
// handler may be the one writing it.
const char* FailureLine(const TtyFailure& failure) {
  static char line[256];
  line[0] = '\0';
  std::strncat(line, "kesmir: cannot hand the terminal back: ", sizeof line - 1);
  std::strncat(line, failure.what, sizeof line - std::strlen(line) - 1);
  std::strncat(line, " failed\n", sizeof line - std::strlen(line) - 1);
  return line;
}

}  // namespace

void Arm(Tty& tty) { g_tty = &tty; }

bool Armed() { return g_tty.load() != nullptr; }

void SetLeave(std::string_view bytes) {
  const int slot = 1 - g_leave_slot.load();
  const std::size_t size = bytes.size() < kLeaveCapacity ? bytes.size() : kLeaveCapacity;
  std::memcpy(g_leave[slot], bytes.data(), size);
  g_leave_size[slot] = size;
  g_leave_slot = slot;
}

bool HandBack(std::string_view leave, bool drop_backlog, TtyFailure& failure) {
  Tty* tty = g_tty.exchange(nullptr);
  if (tty == nullptr) return true;  // handed back already, or never taken
  // A terminal that does not read keeps what was sent in its queue; what
  // goes now would wait behind it.
  if (drop_backlog) tcflush(tty->out_fd(), TCOFLUSH);
  WriteWithin(tty->out_fd(), leave.data(), leave.size(), kLeaveDeadline);
  return tty->Release(failure);
}

void End(const Ending& ending, std::string_view leave) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  TtyFailure failure;
  const bool handed_back = HandBack(leave, ending.drop_backlog, failure);
  if (ending.message != nullptr) WriteLine(STDERR_FILENO, ending.message);
  // A terminal that hung up takes nothing back, and nobody reads it.
  if (!handed_back && failure.error != EIO) WriteLine(STDERR_FILENO, FailureLine(failure));
  if (ending.signal != 0) SignalGuard::RaiseDefault(ending.signal);
  std::exit(handed_back ? ending.status : 1);
}

namespace {

std::string_view StoredLeave() {
  const int slot = g_leave_slot.load();
  return std::string_view(g_leave[slot], g_leave_size[slot]);
}

}  // namespace

void OnEndingSignal(int signal) { End(Ending{0, signal, true, nullptr}, StoredLeave()); }

void HandBackStored() {
  TtyFailure failure;
  HandBack(StoredLeave(), true, failure);
}

}  // namespace kesmir::hand_back
