// Handing the terminal back and ending the program, from anywhere.
#include "hand_back.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "conversation.h"
#include "signal_guard.h"
#include "writer.h"

namespace kesmir::hand_back {

namespace {

// A plan as the handlers read it: never changed once published, with room
// of its own to assemble the leave bytes in.
struct Published {
  LeavePlan plan;
  std::unique_ptr<char[]> scratch;
  std::size_t capacity = 0;
};

// Shared with the signal handlers: plain data and lock-free atomics only.
std::atomic<Tty*> g_tty{nullptr};
std::atomic<Published*> g_plan{nullptr};
std::atomic<std::uint64_t> g_written{0};
std::atomic<std::uint64_t> g_queued{0};
// Until when an answer may still come, as steady_clock's nanoseconds; 0
// while none is awaited.
std::atomic<std::int64_t> g_awaiting_until{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<Published*>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

constexpr char kCancel = '\x18';  // CAN ends a sequence left half sent

// The program's name, for the failure line: plain bytes a handler reads.
char g_program_name[65] = "kesmir";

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
  std::strncat(line, g_program_name, sizeof line - 1);
  std::strncat(line, ": cannot hand the terminal back: ", sizeof line - std::strlen(line) - 1);
  std::strncat(line, failure.what, sizeof line - std::strlen(line) - 1);
  std::strncat(line, " failed\n", sizeof line - std::strlen(line) - 1);
  return line;
}

std::size_t Put(const std::string& bytes, char* out, std::size_t at, std::size_t capacity) {
  const std::size_t n = bytes.size() < capacity - at ? bytes.size() : capacity - at;
  std::copy_n(bytes.data(), n, out + at);
  return at + n;
}

// How much of what was written the terminal has taken, before a flush
// throws the rest away: on a real line the output queue says what it still
// holds (a pseudo-terminal says nothing of it).
std::uint64_t Taken(int fd) {
  const std::uint64_t written = g_written.load();
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return written;
  const auto unsent = static_cast<std::uint64_t>(queued);
  return unsent < written ? written - unsent : 0;
}

// Reads what the terminal still sends in answer, up to the end of the
// device attributes that close every batch of questions (digits or
// semicolons, then c), until `until` and for a round trip at least, so
// that none is left for the shell. Part of the answer may have been read
// already. A terminal that is gone ends it at once.
void DrainAnswers(int fd, std::int64_t until_ns) {
  const auto until = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until_ns));
  const auto deadline =
      std::max(until, std::chrono::steady_clock::now() + Conversation::kLastAnswersWait);
  char last = ';';
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd in{fd, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (in.revents & POLLIN) == 0) return;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == 'c' && ((last >= '0' && last <= '9') || last == ';' || last == '?')) return;
      last = c;
    }
  }
}

// Room for every part of the plan at once, and the CAN before them.
std::size_t Capacity(const LeavePlan& plan) {
  std::size_t capacity = 1 + plan.picture.size();
  for (const Undo& undo : plan.undos) capacity += undo.bytes.size();
  return capacity;
}

std::size_t AssembleInto(Published& published, std::uint64_t taken, bool interrupted) {
  return Assemble(published.plan, taken, interrupted, published.scratch.get(), published.capacity);
}

// The rest of the leave bytes, once the terminal took none for a while or
// its queue was dropped: where it takes them now, within the deadline.
// Otherwise its output may have been stopped at the tty (tcflow TCOOFF, by
// another process or at the line), where no byte can be queued: output is
// then restarted for the leave bytes and stopped again as it was found, so
// that they wait in the tty, behind all it held, for the terminal to take
// them when it resumes. A terminal that takes nothing though its output
// was not stopped so is left as it is.
void SendRest(int fd, const char* data, std::size_t size) {
  pollfd room{fd, POLLOUT, 0};
  if (size == 0) return;
  if (poll(&room, 1, 0) > 0) {
    WriteWithin(fd, data, size, kLeaveDeadline);
    return;
  }
  if (tcflow(fd, TCOON) != 0) return;
  const ssize_t n = write(fd, data, size);
  if (n <= 0) return;  // not stopped: restarting changed nothing
  const auto first = static_cast<std::size_t>(n);
  WriteWithin(fd, data + first, size - first, kLeaveDeadline);
  tcflow(fd, TCOOFF);
}

// The leave bytes, behind what the terminal still holds of ours, where it
// takes them in time. Only a terminal that took none of them has its queue
// dropped to make room: a dropped queue may hold the very change an undo is
// for, which then goes without it, and nothing dropped may ever be a byte
// after them.
void SendLeave(Published& published, int fd, bool drop_backlog) {
  const bool cut_short = drop_backlog || g_written.load() != g_queued.load();
  const char* leave = published.scratch.get();
  std::size_t size = AssembleInto(published, g_written.load(), cut_short);
  const std::size_t sent = WriteWithin(fd, leave, size, kLeaveDeadline);
  if (sent == size) return;
  if (sent == 0 && drop_backlog) {
    const std::uint64_t taken = Taken(fd);
    tcflush(fd, TCOFLUSH);
    size = AssembleInto(published, taken, true);
  }
  SendRest(fd, leave + sent, size - sent);
}

}  // namespace

std::size_t Assemble(const LeavePlan& plan, std::uint64_t taken, bool interrupted, char* out,
                     std::size_t capacity) {
  std::size_t at = 0;
  if (interrupted && capacity > 0) out[at++] = kCancel;
  if (plan.picture_from != kNever && taken > plan.picture_from) {
    at = Put(plan.picture, out, at, capacity);
  }
  // Latest first: the last mode set is the first undone.
  for (std::size_t i = plan.undos.size(); i-- > 0;) {
    const Undo& undo = plan.undos[i];
    if (undo.written_at <= taken) at = Put(undo.bytes, out, at, capacity);
  }
  return at;
}

std::string Assemble(const LeavePlan& plan, std::uint64_t taken, bool interrupted) {
  const std::size_t capacity = Capacity(plan);
  std::string out(capacity, '\0');
  out.resize(Assemble(plan, taken, interrupted, out.data(), capacity));
  return out;
}

void SetProgramName(std::string_view name) {
  const std::size_t size = std::min(name.size(), sizeof g_program_name - 1);
  std::copy_n(name.data(), size, g_program_name);
  g_program_name[size] = '\0';
}

void Arm(Tty& tty) { g_tty = &tty; }

bool Armed() { return g_tty.load() != nullptr; }

void Disarm() {
  Tty* tty = g_tty.exchange(nullptr);
  TtyFailure ignored;
  if (tty != nullptr) tty->ReleaseFlags(ignored);
}

void Publish(const LeavePlan& plan) {
  auto published = std::make_unique<Published>();
  published->plan = plan;
  published->capacity = Capacity(plan);
  published->scratch = std::make_unique<char[]>(published->capacity);
  // One thread: a handler that runs meanwhile reads one plan or the other,
  // whole, and never returns into the code that frees the old one.
  delete g_plan.exchange(published.release());
}

void NoteWritten(std::uint64_t written, std::uint64_t queued) {
  g_written = written;
  g_queued = queued;
}

void NoteAwaiting(std::optional<std::chrono::steady_clock::time_point> until) {
  g_awaiting_until = until ? std::max<std::int64_t>(until->time_since_epoch().count(), 1) : 0;
}

bool HandBack(bool drop_backlog, TtyFailure& failure) {
  Tty* tty = g_tty.exchange(nullptr);
  if (tty == nullptr) return true;  // handed back already, or never taken
  // In the background the terminal is the shell's: only the shared file
  // status flags go back.
  if (!InForeground(tty->in_fd())) return tty->ReleaseFlags(failure);
  if (Published* published = g_plan.load()) SendLeave(*published, tty->out_fd(), drop_backlog);
  // Still in raw mode, so that a late answer is neither echoed nor left.
  if (const std::int64_t until = g_awaiting_until.exchange(0); until != 0) {
    DrainAnswers(tty->in_fd(), until);
  }
  return tty->Release(failure);
}

void End(const Ending& ending) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  TtyFailure failure;
  const bool handed_back = HandBack(ending.drop_backlog, failure);
  if (ending.message != nullptr) WriteLine(STDERR_FILENO, ending.message);
  // A terminal that hung up takes nothing back, and nobody reads it.
  if (!handed_back && failure.error != EIO) WriteLine(STDERR_FILENO, FailureLine(failure));
  if (ending.signal != 0) SignalGuard::RaiseDefault(ending.signal);
  std::exit(handed_back ? ending.status : 1);
}

void OnEndingSignal(int signal) { End(EndingBy(signal)); }

}  // namespace kesmir::hand_back
