// What the program costs on a real terminal: how soon the first picture
// stands and how many bytes it takes, how fast a key is answered, what
// waiting for a key costs, and how much memory it takes.
//
// The program runs in a pseudo-terminal of 80x25 (TERM=xterm-256color, a
// UTF-8 locale), played by this benchmark: it answers the questions the
// program asks at start as xterm (patch 379) answered them there (REP
// repeats a UTF-8 glyph and may run into the last column; synchronized
// output is not known; no keyboard protocol; its device attributes), or,
// for one more start, answers nothing at all. The program's output goes
// into a terminal emulator (libvterm), and a picture counts as there when
// the emulator shows every cell of it, as the scripted console says it
// must be after the same keys:
//   - first picture: from just before the program is started to the moment
//     the main menu stands whole; its bytes are those sent after the
//     opening (the questions, the last of which is CSI c, and the modes set
//     after them, insert mode off last) until the program waits for a key;
//     the opening's are counted apart;
//   - a key's latency: from writing its bytes to the moment its update
//     stands whole (Down in the menu; a lone Esc, which runs the
//     highlighted item and waits for nothing after it but its own
//     disambiguation; Enter on a command screen);
//   - waiting: CPU time (utime + stime) and wake-ups (context switches)
//     over 5 s in the menu with no key;
//   - memory: the program's peak resident set (VmHWM) after the menu, every
//     command and the whole help animation.
// All of it for the program as built, and again for the static build
// (make static) where there is one. Then, in this process on the scripted
// console, the resident set after 10 and after 10,000 passes of the main
// cycle.
//
// Usage: bench_live_terminal [program [static-program]]
//        (default: the kesmir of this build; and build-static/kesmir
//        beside its folder)
#if defined(KESMIR_HAVE_VTERM)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "goals.h"
#include "kesmir/console.h"
#include "kesmir/keys.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"
#include "terminal_emulator.h"
#include "xterm_answers.h"

namespace kesmir::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A key as the script of the scripted console knows it and as a terminal
// sends it.
struct TypedKey {
  Key key;
  std::string bytes;
};

TypedKey Down() { return {Key::Extended(scan::kDown), "\x1b[B"}; }
TypedKey F1() { return {Key::Extended(scan::kF1), "\x1bOP"}; }
TypedKey Enter() { return {Key::Char(keycode::kEnter), "\r"}; }
TypedKey Esc() { return {Key::Char(keycode::kEsc), "\x1b"}; }
TypedKey Letter(char c) { return {Key::Char(static_cast<std::uint8_t>(c)), std::string(1, c)}; }

// The picture the program shows once it has read `keys` and waits for the
// next one, from the scripted console.
Screen ExpectedAfter(const std::vector<TypedKey>& keys) {
  ScriptedBackend backend;
  backend.RecordFrames(false);
  for (const TypedKey& k : keys) {
    if (k.key.code == 0) {
      backend.Extended(k.key.scan);
    } else {
      backend.Char(k.key.code);
    }
  }
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
  try {
    program.Start();
  } catch (const ProgramEnded&) {
  }
  return backend.last_screen();
}

// /proc/<pid>/status, one field in kB.
std::optional<long> StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return std::nullopt;
}

struct CpuAndSwitches {
  double cpu_ms = 0;
  long switches = 0;
};

CpuAndSwitches CpuOf(pid_t pid) {
  CpuAndSwitches result;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends at the last ')'.
  const std::size_t close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) {
        stime = std::stoull(field);
        break;
      }
    }
    result.cpu_ms =
        1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  result.switches = StatusKb(pid, "voluntary_ctxt_switches").value_or(0) +
                    StatusKb(pid, "nonvoluntary_ctxt_switches").value_or(0);
  return result;
}

// The end of the opening: the last question, then the modes set after the
// questions, insert mode off last; what comes after it is the picture.
constexpr std::string_view kLastQuestion = "\x1b[c";
constexpr std::string_view kLastOpeningMode = "\x1b[4l";

// How the played terminal answers: as xterm did (testing::XtermAnswers), or
// not at all.
enum class Answers { kXterm, kNone };

// The program in a pseudo-terminal, its output shown by an emulator.
class LiveProgram {
 public:
  LiveProgram() { model_.SpellOutRepeats(true); }

  bool Start(const std::string& path, Answers answers = Answers::kXterm) {
    answers_ = answers;
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("COLORTERM");
      unsetenv("TMUX");
      unsetenv("TERM_PROGRAM");
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      std::perror("exec");
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  ~LiveProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }

  void Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        return;
      }
    }
  }

  // Reads until the emulator shows `want`; the time of the read that
  // completed it, or nothing after `timeout_ms`.
  std::optional<Clock::time_point> WaitFor(const Screen& want, double timeout_ms,
                                           std::optional<Clock::time_point> not_before = {}) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::microseconds(static_cast<long>(timeout_ms * 1000));
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (testing::LooksLike(model_, want) && (!not_before || last_read_ >= *not_before))
        return last_read_;
      if (now >= deadline) return std::nullopt;
      if (!ReadSome(deadline)) return std::nullopt;
    }
  }

  const std::string& stream() const { return stream_; }

  // Reads whatever comes for `ms`.
  void Drain(double ms) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    while (Clock::now() < deadline && ReadSome(deadline)) {
    }
  }

  // Waits for the program to end; its exit status, or nothing.
  std::optional<int> WaitExit(double timeout_ms) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::microseconds(static_cast<long>(timeout_ms * 1000));
    while (Clock::now() < deadline) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ReadSome(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
    }
    return std::nullopt;
  }

 private:
  // One poll and read; false once the program's side is closed.
  bool ReadSome(Clock::time_point deadline) {
    const double wait = std::max(0.0, MsBetween(Clock::now(), deadline));
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::ceil(wait)));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      last_read_ = Clock::now();
      const std::size_t before = stream_.size();
      stream_.append(buffer, static_cast<std::size_t>(n));
      model_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      if (answers_ == Answers::kXterm) Send(testing::XtermAnswers(stream_, before, reports_));
      return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  Answers answers_ = Answers::kXterm;
  testing::XtermReportsSent reports_;  // cursor reports answered
  std::string stream_;                 // everything the program wrote
  Clock::time_point started_;
  Clock::time_point last_read_;
  testing::Emulator model_{kColumns, kRows};
};

struct Latency {
  std::vector<double> ms;
  int missed = 0;
  double median() const {
    if (ms.empty()) return NAN;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  double worst() const { return ms.empty() ? NAN : *std::max_element(ms.begin(), ms.end()); }
};

struct LiveFigures {
  bool ran = false;
  std::string trouble;
  double first_picture_ms = NAN;
  // The modes and questions sent before the first picture, and the
  // picture's own bytes after them.
  std::size_t opening_bytes = 0, picture_bytes = 0;
  Latency down, esc, enter;
  double idle_cpu_ms = NAN;
  long idle_switches = -1;
  long peak_rss_kb = -1, rss_anon_kb = -1, rss_file_kb = -1;
  std::optional<int> exit_status;
};

constexpr double kKeyTimeoutMs = 2000;
// How long the program stays quiet once it has drawn its first picture and
// waits for a key, before the picture's bytes are counted.
constexpr double kQuietMs = 30;

// Starts the program and waits for its main menu: when it stood, and the
// bytes of the opening and of the picture once the program is quiet.
bool StartAndWaitForMenu(LiveProgram& program, const std::string& path, Answers answers,
                         LiveFigures& figures) {
  if (!program.Start(path, answers)) {
    figures.trouble = std::string("cannot start: ") + std::strerror(errno);
    return false;
  }
  const std::optional<Clock::time_point> first = program.WaitFor(ExpectedAfter({}), 5000);
  if (!first) {
    figures.trouble = "the main menu never appeared";
    return false;
  }
  figures.ran = true;
  figures.first_picture_ms = MsBetween(program.started(), *first);
  program.Drain(kQuietMs);
  const std::size_t asked = program.stream().find(kLastQuestion);
  const std::size_t opened =
      asked == std::string::npos ? asked : program.stream().find(kLastOpeningMode, asked);
  if (opened == std::string::npos) {
    figures.trouble = "the program asked nothing before its first picture";
    return false;
  }
  figures.opening_bytes = opened + kLastOpeningMode.size();
  figures.picture_bytes = program.stream().size() - figures.opening_bytes;
  return true;
}

// The first picture on a terminal that answers nothing; then q.
LiveFigures MeasureSilentStart(const std::string& path) {
  LiveFigures figures;
  LiveProgram program;
  if (!StartAndWaitForMenu(program, path, Answers::kNone, figures)) return figures;
  program.Send("q");
  figures.exit_status = program.WaitExit(3000);
  return figures;
}

// Forgets what the page cache holds of the program's file, written out
// first (only clean pages can go), so that it is read in as a program from
// disk is. As the linker leaves it, the pages it wrote can stand in large
// folios, each mapped whole at its first touch, and the resident set then
// moves by a tenth with where the code fell.
void ReadFromDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

LiveFigures MeasureLive(const std::string& path) {
  ReadFromDisk(path);
  LiveFigures figures;
  LiveProgram program;
  if (!StartAndWaitForMenu(program, path, Answers::kXterm, figures)) return figures;
  std::vector<TypedKey> typed;

  // Sends one key and times its update; true when it came.
  auto press = [&](const TypedKey& key, Latency* latency) {
    typed.push_back(key);
    const Screen want = ExpectedAfter(typed);
    const Clock::time_point sent = Clock::now();
    program.Send(key.bytes);
    const std::optional<Clock::time_point> shown = program.WaitFor(want, kKeyTimeoutMs);
    if (!latency) return shown.has_value();
    if (shown) {
      latency->ms.push_back(MsBetween(sent, *shown));
    } else {
      ++latency->missed;
    }
    return shown.has_value();
  };

  // The highlight round the menu three times; it ends on the first item.
  for (int i = 0; i < 24; ++i) press(Down(), &figures.down);
  // Esc runs the first item's command; Enter leaves its screen and the
  // about screen, back to the menu.
  for (int i = 0; i < 10; ++i) {
    press(Esc(), &figures.esc);
    press(Enter(), &figures.enter);
    press(Enter(), nullptr);
  }

  const CpuAndSwitches before = CpuOf(program.pid());
  program.Drain(5000);
  const CpuAndSwitches after = CpuOf(program.pid());
  figures.idle_cpu_ms = after.cpu_ms - before.cpu_ms;
  figures.idle_switches = after.switches - before.switches;

  // Every command once, then the whole help animation.
  for (char letter : std::string("abcdefg")) {
    press(Letter(letter), nullptr);
    press(Enter(), nullptr);
    press(Enter(), nullptr);
  }
  press(F1(), nullptr);
  typed.push_back(Enter());
  const Screen final_wait = ExpectedAfter(typed);
  const Clock::time_point animation = Clock::now();
  program.Send(Enter().bytes);
  // The bare work screen shows once in the middle of the finale too; the
  // final wait comes only after all 17 s.
  if (!program.WaitFor(final_wait, 25000, animation + std::chrono::milliseconds(16900))) {
    figures.trouble = "the help animation did not end on the work screen";
  }
  figures.peak_rss_kb = StatusKb(program.pid(), "VmHWM").value_or(-1);
  figures.rss_anon_kb = StatusKb(program.pid(), "RssAnon").value_or(-1);
  figures.rss_file_kb = StatusKb(program.pid(), "RssFile").value_or(-1);
  press(Enter(), nullptr);
  program.Send("q");
  figures.exit_status = program.WaitExit(3000);
  return figures;
}

// ------------------------------------------------- passes in this process

// Keys made up pass by pass into a small ring, so no script grows or
// shrinks in memory.
class PassBackend : public Backend {
 public:
  void QueuePass(long pass) {
    switch (pass % 9) {
      case 7:  // the help screen: F1, the about screen's Enter, any key
        Push(Key::Extended(scan::kF1));
        Push(Key::Char(keycode::kEnter));
        Push(Key::Char(keycode::kEnter));
        break;
      case 8:  // Down twice and Enter: command C by the highlight
        Push(Key::Extended(scan::kDown));
        Push(Key::Extended(scan::kDown));
        Push(Key::Char(keycode::kEnter));
        Push(Key::Char(kEchoChar));
        Push(Key::Char(keycode::kEnter));
        Push(Key::Char(keycode::kEnter));
        break;
      default:  // a command by its initial
        Push(Key::Char(static_cast<std::uint8_t>('a' + pass % 9)));
        Push(Key::Char(keycode::kEnter));
        Push(Key::Char(keycode::kEnter));
    }
  }
  bool empty() const { return first_ == end_; }

  InputEvent NextInput() override {
    if (empty()) return {InputEvent::Kind::kEndOfInput, {}};
    return {InputEvent::Kind::kKey, keys_[first_++ % keys_.size()]};
  }
  std::optional<InputEvent> NextInputWithin(int) override { return NextInput(); }
  bool BreakPending() override { return false; }
  void TakeBreak() override {}
  void Sleep(int) override {}
  void Present(const Screen&, const CursorState&) override { ++presents_; }
  void Bell() override {}
  [[noreturn]] void End(int status) override { throw ProgramEnded{status}; }
  long presents() const { return presents_; }

 private:
  void Push(Key key) { keys_[end_++ % keys_.size()] = key; }

  static constexpr std::uint8_t kEchoChar = 'x';
  std::array<Key, 8> keys_{};
  unsigned long first_ = 0, end_ = 0;
  long presents_ = 0;
};

struct PassFigures {
  long rss_after_10_kb = -1;
  long rss_after_10000_kb = -1;
  long anon_after_10_kb = -1;
  long anon_after_10000_kb = -1;
  long presents = 0;
  bool ok = true;
};

PassFigures MeasurePasses() {
  PassFigures figures;
  PassBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
  console.ClearScreen();
  // The first read of /proc brings in the stream code it needs; it should
  // not count as growth of the program.
  StatusKb(0, "VmRSS");
  for (long pass = 0; pass < 10000; ++pass) {
    backend.QueuePass(pass);
    try {
      program.RunPass();
    } catch (const ProgramEnded&) {
      figures.ok = false;
      break;
    }
    if (!backend.empty()) figures.ok = false;
    if (pass + 1 == 10) {
      figures.rss_after_10_kb = StatusKb(0, "VmRSS").value_or(-1);
      figures.anon_after_10_kb = StatusKb(0, "RssAnon").value_or(-1);
    }
  }
  figures.rss_after_10000_kb = StatusKb(0, "VmRSS").value_or(-1);
  figures.anon_after_10000_kb = StatusKb(0, "RssAnon").value_or(-1);
  figures.presents = backend.presents();
  return figures;
}

// ------------------------------------------------------------- the table

std::string Ms(double ms) {
  if (std::isnan(ms)) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ms);
  return text;
}

const char* Verdict(bool measured, bool met) {
  if (!measured) return "not measured";
  return met ? "met" : "**MISSED**";
}

// The kesmir beside the folder of this program (build-bench/kesmir), else
// build/kesmir.
// build-static/kesmir, beside the build folder of `program`.
std::string DefaultStaticPath(const std::string& program) {
  const std::size_t slash = program.rfind('/');
  const std::string build = slash == std::string::npos ? "." : program.substr(0, slash);
  const std::size_t up = build.rfind('/');
  return (up == std::string::npos ? std::string(".") : build.substr(0, up)) +
         "/build-static/kesmir";
}

// The program as built and the static one, each run the whole way with
// xterm's answers; the program as built once more with none.
struct Runs {
  std::string path, static_path;
  LiveFigures live, static_live, silent;
  bool has_static = false;
};

// One row of the table: a figure of each program, and whether it meets
// its target (nothing where it has none).
struct Figure {
  std::string name, target;
  std::function<std::string(const LiveFigures&)> value;
  std::function<std::optional<bool>(const LiveFigures&, bool is_static)> met;
};

std::string Count(std::size_t n) { return std::to_string(n); }

std::string LatencyText(const Latency& l) {
  return Ms(l.median()) + " / " + Ms(l.worst()) + " (" + std::to_string(l.ms.size()) + ")";
}

std::string MegaBytes(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(kb) / 1024.0);
  return kb > 0 ? text : "–";
}

std::function<std::optional<bool>(const LiveFigures&, bool)> LatencyWithin(Latency LiveFigures::*l,
                                                                           double ms) {
  return [l, ms](const LiveFigures& f, bool) -> std::optional<bool> {
    return (f.*l).missed == 0 && (f.*l).worst() <= ms;
  };
}

std::vector<Figure> Figures() {
  using Met = std::optional<bool>;
  const auto none = [](const LiveFigures&, bool) -> Met { return std::nullopt; };
  return {
      {"Start to the first full picture, ms", "≤ 10",
       [](const LiveFigures& f) { return Ms(f.first_picture_ms); },
       [](const LiveFigures& f, bool) -> Met { return f.first_picture_ms <= 10; }},
      {"First picture, bytes drawn (REP after UTF-8 on: xterm's answers)", "≤ 1,300",
       [](const LiveFigures& f) { return Count(f.picture_bytes); },
       [](const LiveFigures& f, bool) -> Met { return f.picture_bytes <= 1300; }},
      {"The modes and questions sent before it, bytes (not in the picture's)", "",
       [](const LiveFigures& f) { return Count(f.opening_bytes); }, none},
      {"Down arrow in the menu, key in to update out, ms (median / worst (of))",
       "no added wait (≤ 5)", [](const LiveFigures& f) { return LatencyText(f.down); },
       LatencyWithin(&LiveFigures::down, 5)},
      {"Enter on a command screen, key in to update out, ms (median / worst (of))",
       "no added wait (≤ 5)", [](const LiveFigures& f) { return LatencyText(f.enter); },
       LatencyWithin(&LiveFigures::enter, 5)},
      {"Lone Esc in the menu, key in to update out, ms (median / worst (of))", "≤ 50",
       [](const LiveFigures& f) { return LatencyText(f.esc); },
       LatencyWithin(&LiveFigures::esc, 50)},
      {"CPU while waiting 5 s for a key, ms", "0",
       [](const LiveFigures& f) { return Ms(f.idle_cpu_ms); },
       [](const LiveFigures& f, bool) -> Met { return f.idle_cpu_ms == 0; }},
      {"Wake-ups while waiting 5 s for a key", "0",
       [](const LiveFigures& f) { return std::to_string(f.idle_switches); },
       [](const LiveFigures& f, bool) -> Met { return f.idle_switches == 0; }},
      {"Peak resident set of the program (VmHWM), MB", "≤ 4; static ≤ 2",
       [](const LiveFigures& f) { return MegaBytes(f.peak_rss_kb); },
       [](const LiveFigures& f, bool is_static) -> Met {
         return f.peak_rss_kb > 0 && f.peak_rss_kb <= (is_static ? 2048 : 4096);
       }},
  };
}

std::string VerdictOf(const Figure& figure, const LiveFigures& f, bool is_static, bool measured) {
  const std::optional<bool> met = figure.met(f, is_static);
  return met ? Verdict(measured && f.ran, *met) : "";
}

void PrintTable(const Runs& runs) {
  std::printf("\n| Figure | as built | static | Target | as built / static |\n");
  std::printf("|---|---:|---:|---|---|\n");
  for (const Figure& figure : Figures()) {
    const std::string static_value = runs.has_static ? figure.value(runs.static_live) : "–";
    const std::string verdicts = VerdictOf(figure, runs.live, false, true) + " / " +
                                 VerdictOf(figure, runs.static_live, true, runs.has_static);
    std::printf("| %s | %s | %s | %s | %s |\n", figure.name.c_str(),
                figure.value(runs.live).c_str(), static_value.c_str(), figure.target.c_str(),
                figure.target.empty() ? "" : verdicts.c_str());
  }
  const LiveFigures& silent = runs.silent;
  std::printf(
      "| Where the terminal answers nothing: start to the first full picture, ms | %s | "
      "| ≤ 60 (the 50 ms wait, then at once) | %s |\n",
      Ms(silent.first_picture_ms).c_str(), Verdict(silent.ran, silent.first_picture_ms <= 60));
  std::printf(
      "| Where the terminal answers nothing: first picture, bytes drawn (REP after "
      "UTF-8 off) | %zu | | | |\n",
      silent.picture_bytes);
}

void NoteGoals(const Runs& runs) {
  NoteGoal(
      {"First picture where REP after UTF-8 works (the program, xterm's answers), bytes "
       "(" +
           Count(runs.live.opening_bytes) + " of modes and questions before it apart)",
       Count(runs.live.picture_bytes), "", "", "≤ 1,300",
       runs.live.ran && runs.live.picture_bytes <= 1300});
  NoteGoal({"Peak resident set (VmHWM) of the static build in an 80x25 pty, MB",
            runs.has_static ? MegaBytes(runs.static_live.peak_rss_kb) : "not built (make static)",
            "", "", "≤ 2",
            runs.has_static && runs.static_live.peak_rss_kb > 0 &&
                runs.static_live.peak_rss_kb <= 2048});
}

// What the figures above rest on, and what went wrong; whether all ran.
bool PrintNotes(const Runs& runs, const PassFigures& passes) {
  std::printf(
      "| Resident set after 10 / 10,000 menu passes (scripted, in-process), kB | %ld / %ld | | "
      "no growth | %s |\n",
      passes.rss_after_10_kb, passes.rss_after_10000_kb,
      Verdict(passes.ok && passes.rss_after_10_kb > 0,
              passes.rss_after_10000_kb <= passes.rss_after_10_kb));
  std::printf("\nPrograms: %s as built%s%s.\n", runs.path.c_str(),
              runs.has_static ? ", and " : "; no static build at ",
              (runs.static_path + (runs.has_static ? " (static)" : " (make static)")).c_str());
  std::printf(
      "The resident set at its peak: as built %ld kB anonymous, %ld kB mapped from files (its "
      "code and the shared libraries); static %ld kB and %ld kB.\n",
      runs.live.rss_anon_kb, runs.live.rss_file_kb, runs.static_live.rss_anon_kb,
      runs.static_live.rss_file_kb);
  std::printf(
      "10,000 passes: %ld updates presented%s; anonymous memory (heap and stack) "
      "%ld kB after 10, %ld kB after 10,000.\n",
      passes.presents, passes.ok ? "" : "; the passes did not run as scripted",
      passes.anon_after_10_kb, passes.anon_after_10000_kb);
  bool fine = true;
  const std::pair<const char*, const LiveFigures*> all[] = {
      {"as built", &runs.live}, {"static", &runs.static_live}, {"answered nothing", &runs.silent}};
  for (const auto& [name, live] : all) {
    if (!live->ran && live == &runs.static_live && !runs.has_static) continue;
    const int missed = live->down.missed + live->esc.missed + live->enter.missed;
    if (missed)
      std::printf("%s: %d keys were not answered within %.0f ms.\n", name, missed, kKeyTimeoutMs);
    if (!live->trouble.empty()) std::printf("%s: trouble: %s\n", name, live->trouble.c_str());
    if (live->exit_status != 0) std::printf("%s: the program did not quit on q.\n", name);
    fine = fine && missed == 0 && live->trouble.empty() && live->exit_status == 0;
  }
  return fine;
}

int Main(int argc, char** argv) {
  Runs runs;
  runs.path = argc > 1 ? argv[1] : KESMIR_BIN;
  runs.static_path = argc > 2 ? argv[2] : DefaultStaticPath(runs.path);
  if (access(runs.path.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_live_terminal: no program at %s\n", runs.path.c_str());
    return 1;
  }
  runs.has_static = access(runs.static_path.c_str(), X_OK) == 0;
  // Memory first, while this process has done nothing else.
  const PassFigures passes = MeasurePasses();
  std::printf(
      "In a pseudo-terminal of 80x25, TERM=xterm-256color, C.UTF-8, answering as xterm "
      "does (and once, answering nothing)\n");
  runs.live = MeasureLive(runs.path);
  if (runs.has_static) runs.static_live = MeasureLive(runs.static_path);
  runs.silent = MeasureSilentStart(runs.path);
  PrintTable(runs);
  const bool fine = PrintNotes(runs, passes);
  NoteGoals(runs);
  return fine ? 0 : 1;
}

}  // namespace
}  // namespace kesmir::bench

int main(int argc, char** argv) { return kesmir::bench::Main(argc, argv); }

#else  // no libvterm

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_live_terminal: needs libvterm (Debian: libvterm-dev)\n");
  return 1;
}

#endif
