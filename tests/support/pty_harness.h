// Runs the program as a child of the test on a pseudo-terminal of its own:
// the test plays the terminal (reads what the program writes, types bytes,
// answers queries or stays silent), sends signals, and sees how the program
// ended through waitpid. Every wait is bounded; a child still running at
// the end is killed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "processes.h"
#include "pty_drain.h"

namespace kesmir::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The signal's name as kill -l gives it, for test names and messages.
inline std::string SignalWord(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    const int offset = signal - SIGRTMIN;
    return offset == 0 ? "RTMIN" : "RTMIN" + std::to_string(offset);
  }
  const char* abbrev = sigabbrev_np(signal);
  return abbrev != nullptr ? abbrev : std::to_string(signal);
}

// How the child was started.
struct PtySetup {
  // A session of its own with the pty as controlling terminal; otherwise a
  // process group of its own in the test's session, so that it can be
  // stopped (a stop signal to an orphaned group is discarded).
  bool own_session = true;
  std::vector<int> ignored;  // set to SIG_IGN before exec, as nohup does
  // The tty's interrupt character, when not Ctrl-C.
  std::optional<cc_t> intr;
  int columns = 80;
  int rows = 25;
  // More environment, NAME=value, over the usual TERM, COLORTERM and
  // locale.
  std::vector<std::string> environment;
  // A command the program runs under (valgrind and its options).
  std::vector<std::string> wrapper;
  // The program, when not the one built beside the tests (KESMIR_BIN).
  std::string program;
  // Every signal blocked, as a parent may leave them across exec.
  bool block_all_signals = false;
  // Standard output on another terminal, this one's slave side.
  int output_fd = -1;
  // The played terminal answers the device attributes once asked, as every
  // terminal does; off where the test plays the answers itself.
  bool answer_attributes = true;
  // An address-space limit in bytes, as ulimit -v sets it.
  std::optional<rlim_t> address_space;
};

class PtyProgram {
 public:
  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Starts the program; the modes and file status flags are read first.
  bool Start(const PtySetup& setup = {}) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(setup.columns);
    size.ws_row = static_cast<unsigned short>(setup.rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
    if (setup.intr) {
      termios modes{};
      tcgetattr(slave_, &modes);
      modes.c_cc[VINTR] = *setup.intr;
      tcsetattr(slave_, TCSANOW, &modes);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    modes_before_ = Modes();
    flags_before_ = fcntl(slave_, F_GETFL);
    answer_attributes_ = setup.answer_attributes;
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) RunChild(setup);
    return true;
  }

  int pid() const { return pid_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  Clock::time_point started() const { return started_; }
  const std::string& output() const { return output_; }

  // The terminal goes away, as a closed window or a dropped link does: the
  // master side closes, and the program's side hangs up. Nothing is read
  // from it after.
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  void Type(const std::string& bytes) const {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }

  // Reads what the program wrote for up to `timeout`, or until `done`
  // holds; whether it did.
  bool ReadUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(5000)) {
    const Clock::time_point end = Clock::now() + timeout;
    for (;;) {
      ReadAvailable();
      if (done && done()) return true;
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd in{master_, POLLIN, 0};
      poll(&in, 1, static_cast<int>(std::min<long>(left, 20)));
    }
  }

  void ReadAvailable() {
    if (master_ < 0) return;
    testing::ReadAvailable(master_, output_);
    if (answer_attributes_ && output_.find("\x1b[c") != std::string::npos) {
      Type("\x1b[?62;22c");
      answer_attributes_ = false;
    }
  }

  // Waiting for a key: in ppoll with no timeout. Unlike the free
  // WaitingForKey, a program that is gone, or running, is not waiting.
  bool WaitingForKey() const {
    const std::optional<BlockedCall> call = Syscall(pid_);
    return call && call->PollingWithoutTimeout();
  }
  // In a delay: in ppoll with a timeout.
  bool InDelay() const {
    const std::optional<BlockedCall> call = Syscall(pid_);
    return call && call->Polling() && call->timeout != "0x0";
  }

  // Reads until the program has drawn and waits for a key, steadily.
  bool WaitForMenu(milliseconds timeout = milliseconds(5000)) {
    return ReadUntil(
        [&] {
          if (output_.empty() || !WaitingForKey()) return false;
          std::this_thread::sleep_for(milliseconds(30));
          ReadAvailable();
          return WaitingForKey();
        },
        timeout);
  }

  // The wait status once the program has ended, reading its output
  // meanwhile unless told not to; nothing after `timeout`.
  std::optional<int> Wait(milliseconds timeout = milliseconds(5000), bool read = true,
                          int options = 0) {
    const Clock::time_point end = Clock::now() + timeout;
    for (;;) {
      if (read) ReadAvailable();
      if (status_) return status_;  // reaped already (Running)
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG | options);
      if (done == pid_) {
        if (!WIFSTOPPED(status)) status_ = status;
        if (read) ReadAvailable();
        return status;
      }
      if (Clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(2));
    }
  }
  bool Running() {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) status_ = status;
    return done == 0;
  }

  // The tty's modes as stty -g prints them (another tty's, given its fd).
  std::string Modes(int fd = -1) const {
    char command[128];
    std::snprintf(command, sizeof command, "stty -g < /proc/%d/fd/%d", getpid(),
                  fd >= 0 ? fd : slave_);
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) return "";
    char line[1024] = "";
    if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
    pclose(pipe);
    return line;
  }
  const std::string& modes_before() const { return modes_before_; }

  // What is left unread on the terminal's input for whoever reads it
  // next (the shell, after the program).
  // Read raw, so that a line not yet ended counts too.
  std::string LeftForTheNextReader() const {
    termios found{};
    tcgetattr(slave_, &found);
    termios raw = found;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string left;
    char buffer[256];
    ssize_t n;
    while ((n = read(slave_, buffer, sizeof buffer)) > 0)
      left.append(buffer, static_cast<std::size_t>(n));
    tcsetattr(slave_, TCSANOW, &found);
    return left;
  }
  int flags_before() const { return flags_before_; }
  int Flags() const { return fcntl(slave_, F_GETFL); }

  // Whether the terminal takes no more output: its buffer is full, so the
  // program holds whatever it has yet to send.
  bool Full() const {
    pollfd out{slave_, POLLOUT, 0};
    return poll(&out, 1, 0) == 0;
  }

  // Makes the program repaint (a SIGWINCH each) into a terminal that reads
  // nothing until the terminal is full and the program waits, then once
  // more, which cannot go: the program holds that picture. Whether it got
  // there.
  bool FillTheTerminal() {
    const Clock::time_point end = Clock::now() + milliseconds(5000);
    while (Clock::now() < end) {
      kill(pid_, SIGWINCH);
      std::this_thread::sleep_for(milliseconds(2));
      const std::optional<BlockedCall> call = Syscall(pid_);
      if (Full() && call && call->Polling()) {
        kill(pid_, SIGWINCH);
        std::this_thread::sleep_for(milliseconds(50));
        return Full();
      }
    }
    return false;
  }

 private:
  [[noreturn]] void RunChild(const PtySetup& setup) {
    if (setup.own_session) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
    } else {
      setpgid(0, 0);
    }
    dup2(slave_, 0);
    dup2(setup.output_fd >= 0 ? setup.output_fd : slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    if (setup.output_fd > 2) close(setup.output_fd);
    close(master_);
    // Whatever the test runner set goes; only what the test asks for stays.
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    for (int signal : setup.ignored) ::signal(signal, SIG_IGN);
    sigset_t mask;
    if (setup.block_all_signals) {
      sigfillset(&mask);
    } else {
      sigemptyset(&mask);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The test's own variables first: the first of a name is the one read.
    std::vector<std::string> env = setup.environment;
    for (const char* usual :
         {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"})
      env.emplace_back(usual);
    std::vector<std::string> command = setup.wrapper;
    command.emplace_back(setup.program.empty() ? std::string(KESMIR_BIN) : setup.program);
    std::vector<char*> argv, envp;
    for (std::string& word : command) argv.push_back(word.data());
    for (std::string& entry : env) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    // Last, once nothing here allocates again: the test's own address space
    // is far larger.
    if (setup.address_space) {
      const rlimit space{*setup.address_space, *setup.address_space};
      setrlimit(RLIMIT_AS, &space);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  int master_ = -1;
  int slave_ = -1;  // kept open: the child's file description, for its flags
  int pid_ = -1;
  std::optional<int> status_;
  std::string output_;
  std::string modes_before_;
  int flags_before_ = 0;
  bool answer_attributes_ = false;
  Clock::time_point started_;
};

// What a wait status says, for messages.
inline std::string Describe(std::optional<int> status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "killed by SIG" + SignalWord(WTERMSIG(*status));
  if (WIFSTOPPED(*status)) return "stopped by SIG" + SignalWord(WSTOPSIG(*status));
  return "status " + std::to_string(*status);
}

// Whether the wait status says the program exited with `code`.
inline ::testing::AssertionResult ExitedWith(std::optional<int> status, int code) {
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == code)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Describe(status);
}

// Whether the program ends with `code` within `timeout`, its output read
// meanwhile.
inline ::testing::AssertionResult ExitsWith(PtyProgram& program, int code,
                                            milliseconds timeout = milliseconds(5000)) {
  return ExitedWith(program.Wait(timeout), code);
}

// Reads until the program has asked its questions (the device attributes
// close them); a terminal that answers them does so now.
inline ::testing::AssertionResult Asked(PtyProgram& program,
                                        milliseconds timeout = milliseconds(3000)) {
  if (program.ReadUntil([&] { return program.output().find("\x1b[c") != std::string::npos; },
                        timeout))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the questions were never sent";
}

// A stopped program has handed the terminal back; SIGCONT takes it again and
// paints the picture anew.
inline void ExpectStoppedThenRepaintedOnContinue(PtyProgram& program, int stop_signal) {
  const std::optional<int> stopped = program.Wait(std::chrono::milliseconds(3000), true, WUNTRACED);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped) && WSTOPSIG(*stopped) == stop_signal)
      << Describe(stopped);
  EXPECT_EQ(program.Modes(), program.modes_before()) << "modes while stopped";
  EXPECT_EQ(program.Flags(), program.flags_before()) << "file status flags while stopped";

  const std::size_t before = program.output().size();
  ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
  EXPECT_TRUE(program.ReadUntil([&] {
    return program.output().size() > before + 1000 && program.WaitingForKey();
  })) << "painted anew";
  EXPECT_NE(program.Modes(), program.modes_before()) << "raw again";
}

}  // namespace kesmir::e2e
