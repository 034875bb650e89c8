// The signal handlers and the table of what each signal does.
#include "signal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kesmir {

namespace {

// What the handlers share with the program: plain data and lock-free
// atomics only, set before any handler can run.
constexpr int kMaxSignal = 64;
static_assert(kMaxSignal + 1 >= NSIG, "the per-signal arrays hold every signal");
std::atomic<bool> g_installed{false};
std::atomic<unsigned> g_served{0};
int g_wake_read = -1;
int g_wake_write = -1;
SignalGuard::HandBack g_hand_back = nullptr;
struct sigaction g_found[kMaxSignal + 1];
bool g_ignored[kMaxSignal + 1];
stack_t g_found_stack;
bool g_stack_set = false;
sigset_t g_found_mask;
// An own stack for the handlers, so that even a stack overflow is handed
// back cleanly.
alignas(16) char g_signal_stack[64 * 1024];

void OnServed(int signal) {
  const int saved_errno = errno;
  g_served.fetch_or(SignalGuard::Bit(signal));
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

void OnEnding(int signal) {
  if (g_hand_back != nullptr) g_hand_back(signal);
  SignalGuard::RaiseDefault(signal);
}

std::vector<SignalEntry> BuildTable() {
  using R = SignalRole;
  std::vector<SignalEntry> table = {
      {SIGINT, R::kServed, "INT"},   {SIGTSTP, R::kServed, "TSTP"},
      {SIGCONT, R::kServed, "CONT"}, {SIGWINCH, R::kServed, "WINCH"},
      {SIGTERM, R::kEnding, "TERM"}, {SIGHUP, R::kEnding, "HUP"},
      {SIGQUIT, R::kEnding, "QUIT"}, {SIGPIPE, R::kEnding, "PIPE"},
      {SIGUSR1, R::kEnding, "USR1"}, {SIGUSR2, R::kEnding, "USR2"},
      {SIGALRM, R::kEnding, "ALRM"}, {SIGVTALRM, R::kEnding, "VTALRM"},
      {SIGPROF, R::kEnding, "PROF"}, {SIGXCPU, R::kEnding, "XCPU"},
      {SIGXFSZ, R::kEnding, "XFSZ"}, {SIGIO, R::kEnding, "IO"},
      {SIGPWR, R::kEnding, "PWR"},   {SIGSTKFLT, R::kEnding, "STKFLT"},
      {SIGABRT, R::kCrash, "ABRT"},  {SIGSEGV, R::kCrash, "SEGV"},
      {SIGBUS, R::kCrash, "BUS"},    {SIGFPE, R::kCrash, "FPE"},
      {SIGILL, R::kCrash, "ILL"},    {SIGTRAP, R::kCrash, "TRAP"},
      {SIGSYS, R::kCrash, "SYS"},    {SIGCHLD, R::kLeft, "CHLD"},
      {SIGURG, R::kLeft, "URG"},     {SIGTTIN, R::kLeft, "TTIN"},
      {SIGTTOU, R::kLeft, "TTOU"},
  };
  // The real-time signals end a process too; their numbers are known only
  // at run time (the C library keeps the first few for itself).
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    const int offset = signal - SIGRTMIN;
    table.push_back(
        {signal, R::kEnding, offset == 0 ? "RTMIN" : "RTMIN+" + std::to_string(offset)});
  }
  return table;
}

std::string Failed(const char* call, int signal) {
  std::string what = std::string("cannot set up the signal handlers: ") + call;
  if (signal > 0) what += " (SIG" + SignalName(signal) + ")";
  return what + ": " + std::strerror(errno);
}

// Replaces the signal's action. A real-time signal that a runtime or a
// tool keeps for itself (valgrind does) cannot be caught, and is no reason
// not to start: it is left as it is.
enum class Replaced { kYes, kKeptByOthers, kFailed };
Replaced Replace(const SignalEntry& entry) {
  struct sigaction action {};
  sigfillset(&action.sa_mask);  // a handler runs alone
  if (entry.role == SignalRole::kServed) {
    action.sa_handler = OnServed;
    action.sa_flags = SA_RESTART;
  } else {
    action.sa_handler = OnEnding;
    action.sa_flags = entry.role == SignalRole::kCrash ? SA_ONSTACK : 0;
  }
  if (sigaction(entry.number, &action, nullptr) == 0) return Replaced::kYes;
  const bool real_time = entry.number >= SIGRTMIN && entry.number <= SIGRTMAX;
  return real_time && errno == EINVAL ? Replaced::kKeptByOthers : Replaced::kFailed;
}

// Whether to leave a signal as found: its default does not end the program,
// or it was ignored at start. SIGCONT and SIGWINCH are served even then: a
// stop and a resize happen to the terminal whatever the program was told.
bool LeftAsFound(const SignalEntry& entry) {
  if (entry.role == SignalRole::kLeft) return true;
  if (!g_ignored[entry.number]) return false;
  return entry.number != SIGCONT && entry.number != SIGWINCH;
}

}  // namespace

const std::vector<SignalEntry>& SignalTable() {
  static const std::vector<SignalEntry> table = BuildTable();
  return table;
}

SignalRole RoleOf(int signal) {
  for (const SignalEntry& entry : SignalTable())
    if (entry.number == signal) return entry.role;
  return SignalRole::kLeft;
}

std::string SignalName(int signal) {
  for (const SignalEntry& entry : SignalTable())
    if (entry.number == signal) return entry.name;
  return std::to_string(signal);
}

bool SignalGuard::Install(HandBack hand_back, std::string& why_not) {
  if (g_installed.exchange(true)) {
    why_not = "the signal handlers are already installed";
    return false;
  }
  installed_ = true;
  g_hand_back = hand_back;
  g_served = 0;
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    why_not = Failed("pipe2", 0);
    Remove();
    return false;
  }
  g_wake_read = wake[0];
  g_wake_write = wake[1];
  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  if (sigaltstack(&stack, &g_found_stack) != 0) {
    why_not = Failed("sigaltstack", 0);
    Remove();
    return false;
  }
  g_stack_set = true;
  for (const SignalEntry& entry : SignalTable()) {
    if (sigaction(entry.number, nullptr, &g_found[entry.number]) != 0) {
      why_not = Failed("sigaction", entry.number);
      Remove();
      return false;
    }
    g_ignored[entry.number] = (g_found[entry.number].sa_flags & SA_SIGINFO) == 0 &&
                              g_found[entry.number].sa_handler == SIG_IGN;
    if (LeftAsFound(entry)) continue;
    const Replaced replaced = Replace(entry);
    if (replaced == Replaced::kFailed) {
      why_not = Failed("sigaction", entry.number);
      Remove();
      return false;
    }
    if (replaced == Replaced::kYes) handled_.push_back(entry.number);
  }
  return Unblock(why_not);
}

// A parent's signal mask outlives exec: the signals the program handles,
// and the stops the tty would send it, are unblocked, or they would never
// come (no repaint on a resize, SIGTERM doing nothing, Ctrl-Z taken back
// at once).
bool SignalGuard::Unblock(std::string& why_not) {
  sigset_t ours;
  sigemptyset(&ours);
  for (const int signal : handled_) sigaddset(&ours, signal);
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&ours, stop);
  if (sigprocmask(SIG_UNBLOCK, &ours, &g_found_mask) != 0) {
    why_not = Failed("sigprocmask", 0);
    Remove();
    return false;
  }
  mask_changed_ = true;
  return true;
}

void SignalGuard::Remove() {
  if (!installed_) return;
  installed_ = false;
  if (mask_changed_) sigprocmask(SIG_SETMASK, &g_found_mask, nullptr);
  mask_changed_ = false;
  for (const int signal : handled_) sigaction(signal, &g_found[signal], nullptr);
  handled_.clear();
  if (g_stack_set) sigaltstack(&g_found_stack, nullptr);
  g_stack_set = false;
  if (g_wake_read >= 0) close(g_wake_read);
  if (g_wake_write >= 0) close(g_wake_write);
  g_wake_read = g_wake_write = -1;
  g_hand_back = nullptr;
  g_installed = false;
}

int SignalGuard::wake_fd() const { return g_wake_read; }

unsigned SignalGuard::TakeServed() {
  if (g_served.load(std::memory_order_relaxed) == 0) return 0;
  return g_served.exchange(0);
}

void SignalGuard::DrainWake() {
  char drain[64];
  while (read(g_wake_read, drain, sizeof drain) > 0) {
  }
}

void SignalGuard::Forget(int signal) { g_served.fetch_and(~Bit(signal)); }

bool SignalGuard::IgnoredAtStart(int signal) const {
  return signal > 0 && signal <= kMaxSignal && g_ignored[signal];
}

void SignalGuard::RaiseDefault(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // delivered here, ending the process
  _exit(128 + signal);                       // a signal whose default does not end it: end anyway
}

void SignalGuard::StopInBackground() const {
  // SIGTTOU's action is the default one: the program never takes it over.
  if (IgnoredAtStart(SIGTTOU)) {
    raise(SIGSTOP);
  } else {
    kill(0, SIGTTOU);
  }
}

BlockedSignals::BlockedSignals() {
  sigset_t all;
  sigfillset(&all);
  // The tty's stops stay open: with them blocked, a program in the
  // background could change the terminal's modes and write to it.
  sigdelset(&all, SIGTTIN);
  sigdelset(&all, SIGTTOU);
  sigprocmask(SIG_BLOCK, &all, &old_);  // cannot fail with a valid set
}

BlockedSignals::~BlockedSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace kesmir
