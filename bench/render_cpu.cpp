// What the process spends on the CPU to bring a terminal up to date, ours
// against ncurses, on the same updates and into the same sink (sides.h).
//
// Two figures:
//   - CPU per update over the reference session: its 75 updates drawn from
//     a fresh terminal, every one. Ours renders the whole screen and writes
//     once; ncurses is given all 2,000 cells (as a program that draws its
//     whole screen each time), and beside that only the cells that changed.
//     One session warms up, then 4 are measured, each from a fresh
//     terminal.
//   - CPU per highlight move: the session's eight moves (round the menu
//     and back to the first item) drawn over and over after the first
//     picture, ours given the whole screen, ncurses only the cells that
//     changed since the picture before (found beforehand, outside the
//     measure). 2 rounds warm up, then 100 are measured.
// Each measurement is a process of its own (this program again, with
// --child), so that neither side runs on a heap or a cache the other has
// warmed. The sink is a pipe with room for a whole session, read out
// between sessions, outside the measure.
// Both figures are counted two ways over the same measured span:
//   - CPU time of the whole process, user and system together
//     (CLOCK_PROCESS_CPUTIME_ID: the writes' time in the kernel counts),
//     the median over 21 processes;
//   - instructions in user space (valgrind --tool=callgrind, collecting
//     only inside the span), one process each: repeatable where times
//     spread, but blind to the kernel and to what an instruction costs.
//
// Usage: bench_render_cpu [processes]   (default 21)
//        bench_render_cpu --child WORK REPEATS   (one measurement)
#include <locale.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sides.h"

#if defined(KESMIR_BENCH_HAVE_CURSES)
#include "goals.h"

namespace kesmir::bench {
namespace {

// ------------------------------------------------------------- the work

// Who draws: ours for a terminal that answered nothing (REP after UTF-8
// off) or as xterm does (on); ncurses given every cell or the changed ones.
enum class Who { kOursOff, kOursOn, kCursesAll, kCursesChanged };

// One kind of measurement, by the name the child is started with.
struct Work {
  const char* name;
  bool moves;  // the highlight moves over and over, else whole sessions
  Who who;
};
constexpr Work kWorks[] = {
    {"session-ours-off", false, Who::kOursOff},
    {"session-ours-on", false, Who::kOursOn},
    {"session-curses-all", false, Who::kCursesAll},
    {"session-curses-changed", false, Who::kCursesChanged},
    {"moves-ours-off", true, Who::kOursOff},
    {"moves-ours-on", true, Who::kOursOn},
    {"moves-curses-changed", true, Who::kCursesChanged},
};
enum WorkIndex {
  kSessionOff,
  kSessionOn,
  kSessionCursesAll,
  kSessionCursesChanged,
  kMovesOff,
  kMovesOn,
  kMovesCurses,
  kWorkCount
};

constexpr int kWarmSessions = 1, kMeasuredSessions = 4;
constexpr int kWarmRounds = 2, kMeasuredRounds = 100;
// Under callgrind, where instructions do not spread, fewer.
constexpr int kCountedSessions = 1, kCountedRounds = 10;

// Draws update `i` of the session, given that the terminal shows update
// i - 1 (or nothing, for update 0).
class Drawer {
 public:
  virtual ~Drawer() = default;
  virtual void Draw(std::size_t i) = 0;
  virtual std::size_t Drain() = 0;  // bytes written since the last call
};

class OurDrawer : public Drawer {
 public:
  OurDrawer(const Session& session, TerminalRecord record)
      : session_(session), side_(std::move(record)) {}
  void Draw(std::size_t i) override {
    side_.Draw(session_.updates[i].screen, session_.updates[i].cursor);
  }
  std::size_t Drain() override { return side_.Drain().size(); }

 private:
  const Session& session_;
  OurSide side_;
};

class CursesDrawer : public Drawer {
 public:
  // `changed`: the cells of each update that differ from the one before,
  // or empty where every cell is given.
  CursesDrawer(const Session& session, const std::vector<std::vector<int>>& changed)
      : session_(session), changed_(changed) {}
  void Draw(std::size_t i) override {
    const SessionUpdate& u = session_.updates[i];
    if (changed_.empty()) {
      side_.DrawAll(u.screen, u.cursor);
    } else {
      side_.DrawCells(u.screen, changed_[i], u.cursor);
    }
  }
  std::size_t Drain() override { return side_.Drain().size(); }

 private:
  const Session& session_;
  const std::vector<std::vector<int>>& changed_;
  CursesSide side_;
};

// The collection of instructions under callgrind is switched on for this
// function alone (--toggle-collect), so it must stay a call of its own.
[[gnu::noinline]] void MeasuredSpan(const std::function<void()>& work) { work(); }

double ProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double Measured(const std::function<void()>& work) {
  const double start = ProcessCpuNs();
  MeasuredSpan(work);
  return ProcessCpuNs() - start;
}

// What one child measured: CPU over the spans, the units drawn in them
// (updates or moves), and the bytes those units sent.
struct Span {
  double cpu_ns = 0;
  std::size_t units = 0;
  std::size_t bytes = 0;
};

// The first and last of the highlight moves, where they follow each other
// and end on the picture before the first, so that they can go round
// again; nothing otherwise.
std::optional<std::pair<std::size_t, std::size_t>> MoveRound(const Session& session) {
  using Kind = SessionUpdate::Kind;
  const auto& u = session.updates;
  const auto is_move = [](const SessionUpdate& x) { return x.kind == Kind::kHighlightMove; };
  const auto first = std::find_if(u.begin(), u.end(), is_move);
  if (first == u.end() || first == u.begin()) return std::nullopt;
  const auto end = std::find_if_not(first, u.end(), is_move);
  const auto a = static_cast<std::size_t>(first - u.begin());
  const auto b = static_cast<std::size_t>(end - u.begin()) - 1;
  const bool round =
      u[a - 1].screen.cells == u[b].screen.cells && u[a - 1].cursor.visible == u[b].cursor.visible;
  if (!round || static_cast<int>(b - a + 1) != session.count(Kind::kHighlightMove)) {
    return std::nullopt;
  }
  return std::make_pair(a, b);
}

class Child {
 public:
  Child(const Session& session, Who who) : session_(session), who_(who) {
    if (who == Who::kCursesChanged) {
      // The first picture is put in whole.
      std::vector<int> every(kCellCount);
      for (int i = 0; i < kCellCount; ++i) every[static_cast<std::size_t>(i)] = i;
      changed_.push_back(std::move(every));
      for (std::size_t i = 1; i < session.updates.size(); ++i) {
        changed_.push_back(ChangedCells(session.updates[i - 1].screen, session.updates[i].screen));
      }
    }
    profile_ = ChooseProfile(GatherTerminalFacts());
  }

  Span Sessions(int warm, int measured) const {
    Span span;
    const std::size_t n = session_.updates.size();
    for (int run = 0; run < warm + measured; ++run) {
      const std::unique_ptr<Drawer> drawer = Make();
      const auto all = [&] {
        for (std::size_t i = 0; i < n; ++i) drawer->Draw(i);
      };
      if (run < warm) {
        all();
      } else {
        span.cpu_ns += Measured(all);
        span.units += n;
      }
      const std::size_t bytes = drawer->Drain();
      if (run >= warm) span.bytes += bytes;
    }
    return span;
  }

  std::optional<Span> Moves(int warm, int measured) const {
    const auto round = MoveRound(session_);
    if (!round) return std::nullopt;
    const std::size_t first = round->first, last = round->second;
    const std::unique_ptr<Drawer> drawer = Make();
    for (std::size_t i = 0; i < first; ++i) drawer->Draw(i);
    const auto rounds = [&](int count) {
      return [&drawer, count, first, last] {
        for (int r = 0; r < count; ++r) {
          for (std::size_t i = first; i <= last; ++i) drawer->Draw(i);
        }
      };
    };
    rounds(warm)();
    drawer->Drain();
    Span span;
    span.cpu_ns = Measured(rounds(measured));
    span.units = static_cast<std::size_t>(measured) * (last - first + 1);
    span.bytes = drawer->Drain();
    return span;
  }

 private:
  std::unique_ptr<Drawer> Make() const {
    switch (who_) {
      case Who::kOursOff:
        return std::make_unique<OurDrawer>(session_, testing::RecordFor(profile_));
      case Who::kOursOn:
        return std::make_unique<OurDrawer>(session_, XtermAnswered(profile_));
      case Who::kCursesAll:
      case Who::kCursesChanged:
        break;
    }
    return std::make_unique<CursesDrawer>(session_, changed_);
  }

  const Session& session_;
  Who who_;
  TerminalProfile profile_;
  std::vector<std::vector<int>> changed_;
};

bool SetUpTerminalEnvironment() {
  if (!setlocale(LC_ALL, "C.UTF-8") && !setlocale(LC_ALL, "en_US.UTF-8")) {
    std::fprintf(stderr, "bench_render_cpu: no UTF-8 locale\n");
    return false;
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  return true;
}

// The child: one measurement, printed as `units bytes cpu_ns`.
int ChildMain(std::string_view name, int repeats) {
  const Work* work = std::find_if(std::begin(kWorks), std::end(kWorks),
                                  [&](const Work& w) { return name == w.name; });
  if (work == std::end(kWorks) || repeats < 1 || !SetUpTerminalEnvironment()) return 2;
  const Session session = RecordReferenceSession();
  const Child child(session, work->who);
  std::optional<Span> span;
  if (work->moves) {
    span = child.Moves(kWarmRounds, repeats);
  } else {
    span = child.Sessions(kWarmSessions, repeats);
  }
  if (!span) {
    std::fprintf(stderr, "bench_render_cpu: the highlight moves do not go round the menu\n");
    return 1;
  }
  std::printf("%zu %zu %.0f\n", span->units, span->bytes, span->cpu_ns);
  return 0;
}

// ------------------------------------------------------------ the parent

std::string SelfPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> ValgrindPath() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string candidate = std::string(dirs.substr(0, colon)) + "/valgrind";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return std::nullopt;
}

// Runs `argv` with its output into a pipe; that output, or nothing where
// it failed.
std::optional<std::string> Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) Fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

struct ChildFigures {
  double units = 0, bytes = 0, cpu_ns = 0;
};

std::optional<ChildFigures> Parse(const std::optional<std::string>& text) {
  ChildFigures f;
  if (!text || std::sscanf(text->c_str(), "%lf %lf %lf", &f.units, &f.bytes, &f.cpu_ns) != 3 ||
      f.units <= 0) {
    return std::nullopt;
  }
  return f;
}

// The instructions callgrind counted, from the totals of its output file.
std::optional<double> CallgrindTotal(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::optional<double> total;
  while (std::getline(in, line)) {
    for (const std::string_view key : {"totals:", "summary:"}) {
      if (line.rfind(key, 0) == 0) total = std::atof(line.c_str() + key.size());
    }
  }
  return total;
}

struct Figures {
  std::vector<double> ns_per_unit;  // one a process
  double instructions_per_unit = NAN;
  double bytes_per_unit = 0;
  bool failed = false;

  double median() const {
    if (ns_per_unit.empty()) return NAN;
    std::vector<double> v = ns_per_unit;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double lowest() const {
    return ns_per_unit.empty() ? NAN : *std::min_element(ns_per_unit.begin(), ns_per_unit.end());
  }
  double highest() const {
    return ns_per_unit.empty() ? NAN : *std::max_element(ns_per_unit.begin(), ns_per_unit.end());
  }
};

int Repeats(const Work& work, bool counted) {
  if (counted) return work.moves ? kCountedRounds : kCountedSessions;
  return work.moves ? kMeasuredRounds : kMeasuredSessions;
}

void TimeOnce(const std::string& self, const Work& work, Figures& figures) {
  const std::optional<ChildFigures> f =
      Parse(Run({self, "--child", work.name, std::to_string(Repeats(work, false))}));
  if (!f) {
    figures.failed = true;
    return;
  }
  figures.ns_per_unit.push_back(f->cpu_ns / f->units);
  figures.bytes_per_unit = f->bytes / f->units;
}

void CountInstructions(const std::string& valgrind, const std::string& self, const Work& work,
                       Figures& figures) {
  char dir_template[] = "/tmp/kesmir-callgrind-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) Fail("mkdtemp");
  const std::filesystem::path file = std::filesystem::path(dir) / "callgrind.out";
  const std::filesystem::path log = std::filesystem::path(dir) / "valgrind.log";
  const std::optional<ChildFigures> f =
      Parse(Run({valgrind, "-q", "--tool=callgrind", "--log-file=" + log.string(),
                 "--callgrind-out-file=" + file.string(), "--toggle-collect=*MeasuredSpan*", self,
                 "--child", work.name, std::to_string(Repeats(work, true))}));
  const std::optional<double> total = CallgrindTotal(file);
  if (f && total) {
    figures.instructions_per_unit = *total / f->units;
  } else {
    // Valgrind's own words say why (its notes on the pty's ioctls are
    // shown only then).
    std::ifstream in(log);
    std::fprintf(stderr, "bench_render_cpu: callgrind failed on %s:\n%s", work.name,
                 std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    figures.failed = true;
  }
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------- the table

std::string Number(double value, int decimals) {
  if (std::isnan(value)) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ratio(double ours, double theirs) {
  return theirs > 0 ? Number(ours / theirs, 3) : "–";
}

// One figure: ours with REP after UTF-8 off and on against ncurses', and
// the goal as a share of ncurses' (none: for comparison).
struct Row {
  std::string figure;
  double off, on, theirs;
  int decimals;
  double goal;  // the most ours may be, as a share of ncurses'; 0: none
};

void PrintRow(const Row& r) {
  const bool has_goal = r.goal > 0;
  const std::string target = has_goal ? "≤ " + Number(r.goal, 2) + " × ncurses" : "";
  const std::string verdict = has_goal ? std::string(GoalVerdict(r.off <= r.goal * r.theirs)) +
                                             " / " + GoalVerdict(r.on <= r.goal * r.theirs)
                                       : "";
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(),
              Number(r.off, r.decimals).c_str(), Number(r.on, r.decimals).c_str(),
              Number(r.theirs, r.decimals).c_str(), Ratio(r.off, r.theirs).c_str(),
              Ratio(r.on, r.theirs).c_str(), target.c_str(), verdict.c_str());
  if (!has_goal) return;
  for (const auto& [rep, ours] : {std::pair{"off", r.off}, std::pair{"on", r.on}}) {
    NoteGoal({r.figure + ", REP after UTF-8 " + rep, Number(ours, r.decimals),
              Number(r.theirs, r.decimals), Ratio(ours, r.theirs), target,
              ours <= r.goal * r.theirs});
  }
}

struct AllFigures {
  Figures of[kWorkCount];
  std::size_t updates = 0;  // in the reference session
  int processes = 0;
  bool counted = false;  // callgrind ran
};

void PrintTable(const AllFigures& a) {
  const auto us = [&](int w) { return a.of[w].median() / 1000; };
  const auto ins = [&](int w) { return a.of[w].instructions_per_unit; };
  const std::string median = " (median of " + std::to_string(a.processes) + " processes)";
  const std::vector<Row> rows = {
      {"Whole-process CPU per update, µs" + median, us(kSessionOff), us(kSessionOn),
       us(kSessionCursesAll), 2, 0.35},
      {"The same against ncurses given only the changed cells", us(kSessionOff), us(kSessionOn),
       us(kSessionCursesChanged), 2, 0},
      {"Instructions per update (callgrind)", ins(kSessionOff), ins(kSessionOn),
       ins(kSessionCursesAll), 0, 0.35},
      {"The same against ncurses given only the changed cells", ins(kSessionOff), ins(kSessionOn),
       ins(kSessionCursesChanged), 0, 0},
      {"Highlight move, whole-process CPU, µs, against ncurses given only the changed cells" +
           median,
       us(kMovesOff), us(kMovesOn), us(kMovesCurses), 2, 0.7},
      {"Highlight move, instructions (callgrind), against ncurses given only the changed cells",
       ins(kMovesOff), ins(kMovesOn), ins(kMovesCurses), 0, 0.7},
  };
  std::printf(
      "| Figure | kesmir, REP after UTF-8 off | kesmir, on | ncurses | off/ncurses | on/ncurses | "
      "Goal | off / on |\n|---|---:|---:|---:|---:|---:|---|---|\n");
  for (const Row& r : rows) {
    if (!a.counted && std::isnan(r.off)) continue;
    PrintRow(r);
  }
}

void PrintNotes(const AllFigures& a) {
  std::printf(
      "\nWhat is measured, in a process of its own each time, into a pipe read out outside the "
      "measure:\n"
      "  per update: the reference session's %zu updates from a fresh terminal, %d sessions "
      "after %d to warm up; ours renders the whole screen and writes once, ncurses is given "
      "all 2,000 cells (or, below it, only the cells that changed) and runs doupdate;\n"
      "  per highlight move: the session's eight moves round the menu, %d rounds after %d to "
      "warm up, drawn after the first picture; ours renders the whole screen, ncurses is given "
      "only the cells that changed (found beforehand);\n"
      "  CPU: user and system time of the whole process over those spans "
      "(CLOCK_PROCESS_CPUTIME_ID), the median over the processes; instructions: user space "
      "only, callgrind collecting inside the same spans (%d session, %d rounds), one process "
      "each. The goals are judged on both.\n",
      a.updates, kMeasuredSessions, kWarmSessions, kMeasuredRounds, kWarmRounds, kCountedSessions,
      kCountedRounds);
  std::printf("\nSpread of the CPU time over the processes, µs (lowest – highest):\n");
  for (int w = 0; w < kWorkCount; ++w) {
    const Figures& f = a.of[w];
    std::printf("  %-24s %8.2f – %8.2f   (%.0f bytes a unit)\n", kWorks[w].name, f.lowest() / 1000,
                f.highest() / 1000, f.bytes_per_unit);
  }
  if (!a.counted) std::printf("valgrind not found: no instruction counts.\n");
}

int ParentMain(int processes) {
  if (!SetUpTerminalEnvironment()) return 1;
  const std::string self = SelfPath();
  AllFigures all;
  all.processes = processes;
  all.updates = RecordReferenceSession().updates.size();
  // Round by round, so that whatever else the machine does falls on every
  // side alike.
  for (int p = 0; p < processes; ++p) {
    for (int w = 0; w < kWorkCount; ++w) TimeOnce(self, kWorks[w], all.of[w]);
  }
  if (const std::optional<std::string> valgrind = ValgrindPath()) {
    all.counted = true;
    for (int w = 0; w < kWorkCount; ++w) CountInstructions(*valgrind, self, kWorks[w], all.of[w]);
  }
  std::printf(
      "CPU to bring the terminal up to date: per update of the reference session, and per "
      "highlight move; each measured in a process of its own, into a pipe.\n\n");
  PrintTable(all);
  PrintNotes(all);
  const bool failed =
      std::any_of(std::begin(all.of), std::end(all.of), [](const Figures& f) { return f.failed; });
  if (failed) std::printf("A measuring process failed: the figures above are incomplete.\n");
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace kesmir::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--child") {
    return kesmir::bench::ChildMain(argv[2], std::atoi(argv[3]));
  }
  return kesmir::bench::ParentMain(argc > 1 ? std::max(1, std::atoi(argv[1])) : 21);
}

#else  // no ncursesw

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_render_cpu: needs ncursesw (Debian: libncurses-dev)\n");
  return 1;
}

#endif
