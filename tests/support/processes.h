// Commands, files and processes for the end-to-end tests: shell commands run
// with a time limit, bounded waits, files read whole, and what /proc says of
// a process (its parent, its name, its CPU time, the call it is blocked in,
// whether it waits for a key).
#pragma once

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace kesmir::e2e {

// Single quotes for sh.
inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a shell command with a time limit, collecting its standard output.
inline CommandResult RunCommand(const std::string& command, int timeout_s = 10) {
  CommandResult result;
  const std::string bounded =
      "timeout -k 2 " + std::to_string(timeout_s) + " sh -c " + Quote(command);
  FILE* pipe = popen(bounded.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Polls `ready` every `interval_ms` until it holds or `timeout_ms` has
// passed; whether it held.
inline bool WaitUntil(const std::function<bool()>& ready, int timeout_ms = 5000,
                      int interval_ms = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The wrapper scripts around the program write its exit status to `status`
// and `stty -g` before and after it to `before` and `after`, in `dir`.
inline std::optional<int> WaitForStatusIn(const std::filesystem::path& dir, int timeout_ms) {
  if (!WaitUntil([&] { return std::filesystem::exists(dir / "status"); }, timeout_ms))
    return std::nullopt;
  return std::stoi(ReadFile(dir / "status"));
}

inline void ExpectModesAsFoundIn(const std::filesystem::path& dir) {
  const std::string before = ReadFile(dir / "before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(ReadFile(dir / "after"), before) << "terminal modes after the program";
}

// What /proc/PID/stat says of a process: its name, state, parent and CPU
// time in clock ticks. Nothing for a process that is gone.
struct ProcStat {
  std::string name;
  char state = '?';
  int ppid = 0;
  long cpu_ticks = 0;  // user and system time
};

inline std::optional<ProcStat> ReadProcStat(const std::filesystem::path& proc_dir) {
  const std::string stat = ReadFile(proc_dir / "stat");
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size())
    return std::nullopt;
  ProcStat out;
  out.name = stat.substr(open + 1, close - open - 1);
  // The fields after the name, from the third (the state) on.
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 3) out.state = field[0];
    if (i == 4) out.ppid = std::stoi(field);
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  out.cpu_ticks = utime + stime;
  return out;
}

inline std::optional<ProcStat> ReadProcStat(int pid) {
  return ReadProcStat(std::filesystem::path("/proc") / std::to_string(pid));
}

// Calls `each(pid, stat)` for every running process.
template <typename Each>
void ForEachProcess(const Each& each) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (const std::optional<ProcStat> stat = ReadProcStat(entry.path()))
      each(std::stoi(pid), *stat);
  }
}

// The pid of the child of `parent` named `name`, or 0.
inline int ChildNamed(int parent, const std::string& name) {
  int found = 0;
  ForEachProcess([&](int pid, const ProcStat& stat) {
    if (found == 0 && stat.ppid == parent && stat.name == name) found = pid;
  });
  return found;
}

// The system call a process is blocked in, as /proc/PID/syscall gives it,
// with its fourth argument (ppoll's timeout, 0x0 for none).
struct BlockedCall {
  long number = -1;
  std::string timeout;

  bool Polling() const { return number == SYS_ppoll; }
  bool PollingWithoutTimeout() const { return Polling() && timeout == "0x0"; }
};

// Nothing for a process that is gone or not blocked in a call.
inline std::optional<BlockedCall> Syscall(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  BlockedCall call;
  std::string fds, count;
  if (!(in >> call.number >> fds >> count >> call.timeout)) return std::nullopt;
  return call;
}

// True when the process waits for a key with nothing left to read: it is
// blocked in ppoll without a timeout. A process that is gone counts as idle.
inline bool WaitingForKey(int pid) {
  const std::optional<BlockedCall> call = Syscall(pid);
  return !call || call->PollingWithoutTimeout();
}

// User and system CPU time of a process, in clock ticks; -1 once it is gone.
inline long CpuTicks(int pid) {
  const std::optional<ProcStat> stat = ReadProcStat(pid);
  return stat ? stat->cpu_ticks : -1;
}

}  // namespace kesmir::e2e
