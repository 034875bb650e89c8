// The signal table, and the guard in a child process of its own: served
// signals wake the loop, ending ones hand back and end the process by the
// same signal, signals ignored at start stay ignored.
#include "signal_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

namespace kesmir {
namespace {

// The name has no SIG prefix, because it is compared with what SignalName returns. It also becomes
// the suffix of the test's name, so each row needs its own, made of letters and digits.
struct RoleCase {
  int signal;
  SignalRole role;
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup and prints SIGINT for a failing row rather
// than the struct's raw bytes.
void PrintTo(const RoleCase& c, std::ostream* out) { *out << "SIG" << c.name; }

class SignalTableTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(SignalTableTest, KnowsWhatTheSignalDoes) {
  EXPECT_EQ(RoleOf(GetParam().signal), GetParam().role);
  EXPECT_EQ(SignalName(GetParam().signal), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTableTest,
                         ::testing::Values(RoleCase{SIGINT, SignalRole::kServed, "INT"},
                                           RoleCase{SIGTSTP, SignalRole::kServed, "TSTP"},
                                           RoleCase{SIGCONT, SignalRole::kServed, "CONT"},
                                           RoleCase{SIGWINCH, SignalRole::kServed, "WINCH"},
                                           RoleCase{SIGTERM, SignalRole::kEnding, "TERM"},
                                           RoleCase{SIGHUP, SignalRole::kEnding, "HUP"},
                                           RoleCase{SIGQUIT, SignalRole::kEnding, "QUIT"},
                                           RoleCase{SIGPIPE, SignalRole::kEnding, "PIPE"},
                                           RoleCase{SIGUSR1, SignalRole::kEnding, "USR1"},
                                           RoleCase{SIGUSR2, SignalRole::kEnding, "USR2"},
                                           RoleCase{SIGALRM, SignalRole::kEnding, "ALRM"},
                                           RoleCase{SIGVTALRM, SignalRole::kEnding, "VTALRM"},
                                           RoleCase{SIGPROF, SignalRole::kEnding, "PROF"},
                                           RoleCase{SIGXCPU, SignalRole::kEnding, "XCPU"},
                                           RoleCase{SIGXFSZ, SignalRole::kEnding, "XFSZ"},
                                           RoleCase{SIGIO, SignalRole::kEnding, "IO"},
                                           RoleCase{SIGPWR, SignalRole::kEnding, "PWR"},
                                           RoleCase{SIGSTKFLT, SignalRole::kEnding, "STKFLT"},
                                           RoleCase{SIGABRT, SignalRole::kCrash, "ABRT"},
                                           RoleCase{SIGSEGV, SignalRole::kCrash, "SEGV"},
                                           RoleCase{SIGBUS, SignalRole::kCrash, "BUS"},
                                           RoleCase{SIGFPE, SignalRole::kCrash, "FPE"},
                                           RoleCase{SIGILL, SignalRole::kCrash, "ILL"},
                                           RoleCase{SIGTRAP, SignalRole::kCrash, "TRAP"},
                                           RoleCase{SIGSYS, SignalRole::kCrash, "SYS"},
                                           RoleCase{SIGCHLD, SignalRole::kLeft, "CHLD"},
                                           RoleCase{SIGTTOU, SignalRole::kLeft, "TTOU"}),
                         [](const ::testing::TestParamInfo<RoleCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(RealTimeSignalTest, EveryOneEndsTheProgram) {
  // SIGRTMIN and SIGRTMAX are read at run time, since the C library may keep the lowest real-time
  // signals for itself. The upper bound is inclusive: SIGRTMAX is a usable signal too.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    EXPECT_EQ(RoleOf(signal), SignalRole::kEnding) << signal;
  }
  EXPECT_EQ(SignalName(SIGRTMIN + 3), "RTMIN+3");
}

// Runs `body` in a child; its wait status.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // A crash signal such as SIGSEGV would otherwise be able to leave a core file behind on each
    // run.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // What the body returns becomes the exit status. _exit skips the exit handlers and stdio
    // buffers copied from the parent, which would otherwise run or be flushed twice; the body's
    // own locals, a guard among them, are already destroyed by then.
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Report is a plain function and can capture nothing, so the pipe's write end reaches it through
// this global. It is set in the child alone; the parent's copy stays -1.
int g_report_fd = -1;
void Report(int signal) {
  const char byte = static_cast<char>(signal);
  // write is async-signal-safe, so Report may run inside a signal handler. The unused result is
  // named only to quiet the compiler's warning.
  [[maybe_unused]] const ssize_t n = write(g_report_fd, &byte, 1);
}

TEST(SignalGuardTest, AnEndingSignalHandsBackThenEndsTheProcessByItself) {
  // Two ordinary ending signals, a crash and a real-time signal, each in a fresh child because
  // each one kills it.
  for (const int signal : {SIGTERM, SIGUSR1, SIGSEGV, SIGRTMIN + 2}) {
    SCOPED_TRACE(SignalName(signal));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int status = InChild([&] {
      g_report_fd = report[1];
      SignalGuard guard;
      std::string why_not;
      if (!guard.Install(Report, why_not)) return 2;
      raise(signal);
      // Reached only if the process outlives the signal; the normal exit then fails the
      // WIFSIGNALED check below.
      return 0;
    });
    // The child is gone, so this is the last write end. With it closed, a child that reported
    // nothing makes the read return 0 at once instead of blocking for good.
    close(report[1]);
    char byte = 0;
    EXPECT_EQ(read(report[0], &byte, 1), 1) << "handed back first";
    EXPECT_EQ(byte, static_cast<char>(signal));
    close(report[0]);
    // Exiting with a status of 128 plus the signal would not pass: the parent must see a death by
    // that very signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  }
}

TEST(SignalGuardTest, ASignalIgnoredAtStartStaysIgnored) {
  const int status = InChild([] {
    // One ending signal and one served signal are ignored before Install, which has to notice
    // both.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    SignalGuard guard;
    std::string why_not;
    if (!guard.Install(Report, why_not)) return 2;
    if (!guard.IgnoredAtStart(SIGTERM) || guard.IgnoredAtStart(SIGHUP)) return 3;
    // Had the guard replaced SIG_IGN, SIGTERM would kill the child here, and SIGINT would turn up
    // in TakeServed and give 4.
    raise(SIGTERM);
    raise(SIGINT);
    if (guard.TakeServed() != 0) return 4;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SignalGuardTest, ServedSignalsWakeTheLoopAndRemoveRestoresTheActions) {
  const int status = InChild([] {
    struct sigaction before {};
    sigaction(SIGWINCH, nullptr, &before);
    {
      // The inner scope destroys the guard before the action is read again, so its destructor is
      // what has to restore it.
      SignalGuard guard;
      std::string why_not;
      if (!guard.Install(Report, why_not)) return 2;
      SignalGuard second;
      // A second guard must be refused with a reason while the first is installed, and the refusal
      // must leave the first working, as the signals raised next show.
      if (second.Install(Report, why_not) || why_not.empty()) return 3;
      raise(SIGWINCH);
      raise(SIGINT);
      pollfd wake{guard.wake_fd(), POLLIN, 0};
      // raise returns only after the handler has run, so a timeout of 0 is enough: the wake is
      // either there already or missing.
      if (poll(&wake, 1, 0) != 1) return 4;
      guard.DrainWake();
      // Two signals came in, yet one drain must leave nothing to read, or the loop would keep
      // waking.
      if (poll(&wake, 1, 0) != 0) return 5;
      const unsigned served = guard.TakeServed();
      // Draining the wake does not lose which signals came: both bits are still set, and taking
      // them clears them.
      if (served != (SignalGuard::Bit(SIGWINCH) | SignalGuard::Bit(SIGINT))) return 6;
      if (guard.TakeServed() != 0) return 7;
    }
    struct sigaction after {};
    sigaction(SIGWINCH, nullptr, &after);
    return after.sa_handler == before.sa_handler ? 0 : 8;
  });
  // Each failed step returns its own code. The status printed is the raw wait status, with the
  // code in the second byte: a return of 4 shows as 1024.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kesmir
