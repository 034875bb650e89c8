#include "linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kesmir {

namespace {

// What the signal handlers share with the terminal. Plain data and
// lock-free atomics only: a handler may run between any two instructions.
constexpr std::size_t kLeaveCapacity = 256;
std::atomic<bool> g_open{false};
std::atomic<bool> g_raw{false};
std::atomic<unsigned> g_pending{0};
int g_in_fd = 0;
int g_out_fd = 1;
int g_wake_read = -1;
int g_wake_write = -1;
termios g_saved;
// The bytes that hand the terminal back, kept in two slots so that a handler
// never reads one half rewritten.
char g_leave[2][kLeaveCapacity];
std::size_t g_leave_size[2] = {0, 0};
std::atomic<int> g_leave_slot{0};

constexpr unsigned Bit(int signal) { return 1u << signal; }

// Signals the terminal serves in its own time, woken through the pipe.
constexpr int kNoticed[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
// Signals that end the process: the terminal is handed back first.
constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction g_old_noticed[sizeof kNoticed / sizeof kNoticed[0]];
struct sigaction g_old_ending[sizeof kEnding / sizeof kEnding[0]];

// An own stack for the handlers, so that even a stack overflow is handed
// back cleanly.
alignas(16) char g_signal_stack[64 * 1024];

void OnNoticed(int signal) {
  const int saved_errno = errno;
  g_pending.fetch_or(Bit(signal));
  if (g_wake_write >= 0) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t ignored = write(g_wake_write, &byte, 1);
  }
  errno = saved_errno;
}

void OnEnding(int signal) {
  if (g_raw.exchange(false)) {
    const int slot = g_leave_slot.load();
    std::size_t done = 0;
    while (done < g_leave_size[slot]) {
      const ssize_t n = write(g_out_fd, g_leave[slot] + done, g_leave_size[slot] - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (!(n < 0 && errno == EINTR)) {
        break;
      }
    }
    tcsetattr(g_in_fd, TCSANOW, &g_saved);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

std::int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

LinuxTerminal* g_instance = nullptr;

void RestoreAtExit() {
  if (g_instance != nullptr) g_instance->Restore();
}

}  // namespace

std::unique_ptr<LinuxTerminal> LinuxTerminal::Open(std::string& why_not, Options options) {
  if (!isatty(options.input_fd) || !isatty(options.output_fd)) {
    why_not = "standard input and output must be a terminal";
    return nullptr;
  }
  termios saved;
  if (tcgetattr(options.input_fd, &saved) != 0) {
    why_not = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  TerminalProfile profile;
  if (options.profile) {
    profile = *options.profile;
  } else {
    const TerminalFacts facts = GatherTerminalFacts();
    if (std::optional<std::string> reason = UnusableTerminal(facts)) {
      why_not = *reason;
      return nullptr;
    }
    profile = ChooseProfile(facts);
  }
  if (g_open.exchange(true)) {
    why_not = "the terminal is already in use by this program";
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_open = false;
    why_not = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  g_wake_read = wake[0];
  g_wake_write = wake[1];

  std::unique_ptr<LinuxTerminal> terminal(new LinuxTerminal(options, profile, saved));
  if (!terminal->EnterRaw()) {
    why_not = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    return nullptr;  // the destructor undoes the rest
  }
  return terminal;
}

LinuxTerminal::LinuxTerminal(const Options& options, const TerminalProfile& profile,
                             const termios& saved)
    : in_fd_(options.input_fd), out_fd_(options.output_fd), saved_(saved), renderer_(profile) {
  g_in_fd = in_fd_;
  g_out_fd = out_fd_;
  g_saved = saved_;
  g_pending = 0;
  g_instance = this;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit(RestoreAtExit);
  }

  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);

  // A signal ignored when the program started (nohup, a background job of
  // a shell without job control) stays ignored.
  for (std::size_t i = 0; i < std::size(kNoticed); ++i) {
    sigaction(kNoticed[i], nullptr, &g_old_noticed[i]);
    if (g_old_noticed[i].sa_handler == SIG_IGN && (kNoticed[i] == SIGINT || kNoticed[i] == SIGTSTP))
      continue;
    struct sigaction action {};
    action.sa_handler = OnNoticed;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kNoticed[i], &action, nullptr);
  }
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    sigaction(kEnding[i], nullptr, &g_old_ending[i]);
    if (g_old_ending[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEnding;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigaction(kEnding[i], &action, nullptr);
  }
  UpdateSize();
}

LinuxTerminal::~LinuxTerminal() {
  Restore();
  for (std::size_t i = 0; i < std::size(kNoticed); ++i)
    sigaction(kNoticed[i], &g_old_noticed[i], nullptr);
  for (std::size_t i = 0; i < std::size(kEnding); ++i)
    sigaction(kEnding[i], &g_old_ending[i], nullptr);
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  close(g_wake_read);
  close(g_wake_write);
  g_wake_read = g_wake_write = -1;
  g_instance = nullptr;
  g_open = false;
}

bool LinuxTerminal::EnterRaw() {
  termios raw = saved_;
  // Bytes as typed: no line editing, no echo, no flow control, no CR to NL;
  // output as sent. ISIG stays, so the tty's own interrupt, suspend and quit
  // keys keep their meaning.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_fd_, TCSADRAIN, &raw) != 0) return false;
  raw_ = true;
  g_raw = true;
  return true;
}

void LinuxTerminal::Restore() {
  if (!raw_) return;
  g_raw = false;
  raw_ = false;
  WriteAll(renderer_.LeaveSequence(false));
  tcsetattr(in_fd_, TCSADRAIN, &saved_);
}

void LinuxTerminal::UpdateSize() {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.Resize(size.ws_col, size.ws_row);
  } else {
    renderer_.Resize(kColumns, kRows);
  }
  UpdateLeaveBytes();
}

void LinuxTerminal::UpdateLeaveBytes() {
  const std::string bytes = renderer_.LeaveSequence(true);
  const int slot = 1 - g_leave_slot.load();
  const std::size_t size = std::min(bytes.size(), kLeaveCapacity);
  std::memcpy(g_leave[slot], bytes.data(), size);
  g_leave_size[slot] = size;
  g_leave_slot = slot;
}

void LinuxTerminal::WriteAll(const std::string& bytes) {
  if (output_gone_) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{out_fd_, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else {
      output_gone_ = true;  // the terminal is gone; input ends too
      return;
    }
  }
}

void LinuxTerminal::Redraw() {
  out_.clear();
  if (have_picture_) renderer_.Render(picture_, cursor_, out_);
  if (bell_) {
    out_ += '\a';
    bell_ = false;
  }
  if (!out_.empty()) WriteAll(out_);
}

void LinuxTerminal::ServiceSignals() {
  if (g_pending.load(std::memory_order_relaxed) == 0) return;
  const unsigned pending = g_pending.exchange(0);
  if (pending & Bit(SIGINT)) break_pending_ = true;
  if (pending & Bit(SIGTSTP)) {
    Suspend();
  } else if (pending & (Bit(SIGCONT) | Bit(SIGWINCH))) {
    // Back from a stop we did not see coming, or a new size: set the modes
    // again and paint everything anew.
    if (pending & Bit(SIGCONT)) EnterRaw();
    UpdateSize();
    renderer_.Invalidate();
    Redraw();
  }
}

void LinuxTerminal::Suspend() {
  if (!raw_) return;
  Restore();
  struct sigaction ours;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGTSTP, &fallback, &ours);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  g_pending.fetch_and(~Bit(SIGCONT));
  EnterRaw();
  UpdateSize();
  renderer_.Invalidate();
  Redraw();
}

void LinuxTerminal::Absorb() {
  for (const InputEvent& event : events_) {
    switch (event.kind) {
      case InputEvent::Kind::kKey:
        queue_.push_back(event.key);
        break;
      case InputEvent::Kind::kBreak:
        break_pending_ = true;
        break;
      case InputEvent::Kind::kEndOfInput:
        end_of_input_ = true;
        break;
    }
  }
  events_.clear();
}

void LinuxTerminal::ReadInput() {
  std::uint8_t buffer[4096];
  const ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(buffer, static_cast<std::size_t>(n), WatchedMs(), events_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // End of file or EIO: the terminal is gone. A lone Esc still counts.
    end_of_input_ = true;
    decoder_.Tick(INT64_MAX / 4, events_);
  }
  Absorb();
}

void LinuxTerminal::WaitOnce(std::int64_t deadline_ns, bool read_input) {
  pollfd fds[2];
  nfds_t count = 0;
  fds[count++] = pollfd{g_wake_read, POLLIN, 0};
  const bool reading = read_input && !end_of_input_;
  if (reading) fds[count++] = pollfd{in_fd_, POLLIN, 0};

  const std::int64_t start = NowNs();
  std::int64_t left = deadline_ns < 0 ? -1 : std::max<std::int64_t>(0, deadline_ns - start);
  if (std::optional<std::int64_t> settle = decoder_.Deadline(); settle && reading) {
    const std::int64_t settle_left = std::max<std::int64_t>(0, *settle * 1'000'000 - watched_ns_);
    if (left < 0 || settle_left < left) left = settle_left;
  }
  timespec timeout{};
  timespec* wait = nullptr;
  if (left >= 0) {
    timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
    wait = &timeout;
  }
  const int ready = ppoll(fds, count, wait, nullptr);
  if (reading) watched_ns_ += NowNs() - start;
  if (ready > 0) {
    if (fds[0].revents != 0) {
      char drain[64];
      while (read(g_wake_read, drain, sizeof drain) > 0) {
      }
    }
    if (reading && fds[1].revents != 0) ReadInput();
  }
  decoder_.Tick(WatchedMs(), events_);
  Absorb();
}

InputEvent LinuxTerminal::NextInput() {
  schedule_running_ = false;  // waiting for a key ends a run of delays
  for (;;) {
    ServiceSignals();
    if (break_pending_) {
      TakeBreak();
      return InputEvent{InputEvent::Kind::kBreak, {}};
    }
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return InputEvent{InputEvent::Kind::kKey, key};
    }
    if (end_of_input_) return InputEvent{InputEvent::Kind::kEndOfInput, {}};
    WaitOnce(-1, true);
  }
}

bool LinuxTerminal::BreakPending() {
  ServiceSignals();
  return break_pending_;
}

void LinuxTerminal::TakeBreak() {
  break_pending_ = false;
  queue_.clear();
  decoder_.Reset();
  tcflush(in_fd_, TCIFLUSH);  // keys typed before the break go too
}

void LinuxTerminal::Sleep(int ms) {
  if (ms <= 0) return;
  constexpr std::int64_t kSlackNs = 100'000'000;
  const std::int64_t now = NowNs();
  const std::int64_t base =
      schedule_running_ && now - schedule_ns_ <= kSlackNs && now >= schedule_ns_ ? schedule_ns_
                                                                                 : now;
  const std::int64_t deadline = base + static_cast<std::int64_t>(ms) * 1'000'000;
  schedule_running_ = true;
  schedule_ns_ = deadline;
  for (;;) {
    ServiceSignals();
    // Ctrl-Break cuts a delay short; the console acts on it next.
    if (break_pending_) return;
    if (NowNs() >= deadline) return;
    WaitOnce(deadline, queue_.size() < kQueueLimit);
  }
}

void LinuxTerminal::Present(const Screen& screen, const CursorState& cursor) {
  ServiceSignals();
  picture_ = screen;
  cursor_ = cursor;
  have_picture_ = true;
  Redraw();
}

void LinuxTerminal::End(int status) {
  Restore();
  std::exit(status);
}

}  // namespace kesmir
