// When do the pictures of the help animation reach the terminal?
//
// Runs the real program in a pseudo-terminal of 80x25 (TERM=xterm-256color),
// opens the help screen with F1, leaves the about screen with Enter and
// timestamps the program's output as it arrives. Each update of the screen
// is one frame: a burst of reads, which lasts until ESC[?2026l when the
// program has wrapped it in ESC[?2026h ... ESC[?2026l. Prints every frame's
// offset from its scheduled time, counted from the first frame (the bare
// work screen), the worst offset and the total; then closes the help screen
// with a key, quits with 'q' and reaps the program.
//
// Usage: bench_help_timing [path-to-kesmir]
//        (default: the kesmir of the build tree it belongs to, else build/kesmir)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Scheduled times of the help animation's pictures, in ms from the first;
// the last is the restore of the work screen at the end of the finale.
constexpr int kSchedule[] = {0,     400,   800,   1200,  1600,  2000,  2400,  2800,  3200,
                             3600,  4000,  4400,  4800,  5600,  5800,  6200,  6600,  7000,
                             7400,  7800,  8700,  9000,  9300,  9600,  10200, 10800, 11400,
                             12000, 12600, 13200, 13700, 14600, 15800, 16700, 17000};
constexpr int kFrames = static_cast<int>(std::size(kSchedule));
constexpr double kFrameTargetMs = 20.0;
constexpr double kRestoreTargetMs = 50.0;
// Reads closer together than this belong to one update; the shortest
// scheduled gap is 200 ms.
constexpr double kBurstGapMs = 30.0;

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

double MsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Chunk {
  Clock::time_point time;
  std::size_t end;  // offset in the stream just behind this chunk
};

// The program's side of the pseudo-terminal: everything it wrote, chunk by
// chunk as it arrived, and the few terminal queries a renderer may send at
// start answered as an xterm would.
class Terminal {
 public:
  Terminal(int master, pid_t child) : master_(master), child_(child) {}

  // Reads until `deadline`, or until nothing has arrived for `quiet_ms`
  // after at least one read (quiet_ms < 0: until the deadline). False once
  // the program has closed its side.
  bool ReadUntil(Clock::time_point deadline, double quiet_ms = -1) {
    bool got_any = false;
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return open_;
      double wait_ms = MsSince(now, deadline);
      if (quiet_ms >= 0 && got_any) wait_ms = std::min(wait_ms, quiet_ms);
      pollfd p{master_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::ceil(wait_ms)));
      if (ready < 0) {
        if (errno == EINTR) continue;
        open_ = false;
        return false;
      }
      if (ready == 0) {
        if (quiet_ms >= 0 && got_any) return open_;
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // EIO: the program has closed the terminal
        open_ = false;
        return false;
      }
      const std::size_t before = stream_.size();
      stream_.append(buffer, static_cast<std::size_t>(n));
      chunks_.push_back({Clock::now(), stream_.size()});
      got_any = true;
      AnswerQueries(before);
    }
  }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  const std::string& stream() const { return stream_; }
  const std::vector<Chunk>& chunks() const { return chunks_; }
  bool open() const { return open_; }
  pid_t child() const { return child_; }

  // When the byte at `offset` arrived.
  Clock::time_point ArrivalOf(std::size_t offset) const {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                               [](std::size_t o, const Chunk& c) { return o < c.end; });
    return it == chunks_.end() ? chunks_.back().time : it->time;
  }

 private:
  void AnswerQueries(std::size_t before) {
    // A query split over two reads is found once the second arrives.
    const std::size_t from = before > 16 ? before - 16 : 0;
    struct Reply {
      std::string_view query, answer;
    };
    static constexpr Reply kReplies[] = {
        {"\x1b[6n", "\x1b[1;1R"},    // cursor position
        {"\x1b[c", "\x1b[?62;22c"},  // primary device attributes
        {"\x1b[0c", "\x1b[?62;22c"},
        {"\x1b[?2026$p", "\x1b[?2026;2$y"},  // synchronized output: known, reset
    };
    for (const Reply& r : kReplies) {
      // A match is new when it takes in at least one byte of this read.
      for (std::size_t at = stream_.find(r.query, from); at != std::string::npos;
           at = stream_.find(r.query, at + 1)) {
        if (at + r.query.size() > before) Send(r.answer);
      }
    }
  }

  int master_;
  pid_t child_;
  bool open_ = true;
  std::string stream_;
  std::vector<Chunk> chunks_;
};

// The arrival times of the updates in the stream from `offset` on. An
// update is a burst of reads; one wrapped in synchronized output lasts, in
// addition, until its end marker has arrived. `wrapped` counts those.
std::vector<Clock::time_point> Updates(const Terminal& t, std::size_t offset, int& wrapped) {
  std::vector<Clock::time_point> updates;
  const std::string& s = t.stream();
  // Whether the stream up to `end` leaves a synchronized update open.
  auto open_at = [&](std::size_t end) {
    if (end < kSyncBegin.size()) return false;
    const std::size_t begin = s.rfind(kSyncBegin, end - kSyncBegin.size());
    if (begin == std::string::npos) return false;
    const std::size_t close = s.find(kSyncEnd, begin);
    return close == std::string::npos || close + kSyncEnd.size() > end;
  };
  wrapped = 0;
  for (std::size_t at = s.find(kSyncEnd, offset); at != std::string::npos;
       at = s.find(kSyncEnd, at + 1)) {
    ++wrapped;
  }
  const std::vector<Chunk>& chunks = t.chunks();
  auto it = std::upper_bound(chunks.begin(), chunks.end(), offset,
                             [](std::size_t o, const Chunk& c) { return o < c.end; });
  bool inside = false;  // the previous chunk left a synchronized update open
  for (; it != chunks.end(); ++it) {
    const bool same =
        !updates.empty() && (inside || MsSince(updates.back(), it->time) < kBurstGapMs);
    if (same) {
      updates.back() = it->time;  // the update ends later
    } else {
      updates.push_back(it->time);
    }
    inside = open_at(it->end);
  }
  return updates;
}

bool Exists(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Waits up to `ms` for the child to end; returns its wait status or -1.
int Reap(pid_t child, int ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child) return status;
    if (r < 0 || Clock::now() >= deadline) return -1;
    usleep(10000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : KESMIR_BIN;
  if (!Exists(path)) {
    std::fprintf(stderr, "bench_help_timing: no program at %s (give its path as the argument)\n",
                 path.c_str());
    return 1;
  }

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("bench_help_timing: forkpty");
    return 1;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    std::perror("exec");
    _exit(127);
  }
  signal(SIGPIPE, SIG_IGN);

  Terminal term(master, child);
  auto after = [](int ms) { return Clock::now() + std::chrono::milliseconds(ms); };
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "bench_help_timing: %s\n", what);
    kill(child, SIGKILL);
    Reap(child, 2000);
    close(master);
    return 1;
  };

  // The menu: wait until the program has drawn it and gone quiet.
  term.ReadUntil(after(5000), 300);
  if (!term.open() || term.stream().empty()) return fail("the program drew nothing");
  term.Send("\x1bOP");  // F1: the about screen
  term.ReadUntil(after(3000), 300);
  if (!term.open()) return fail("the program ended at F1");

  const std::size_t enter_offset = term.stream().size();
  const Clock::time_point enter_sent = Clock::now();
  term.Send("\r");
  // Both animations and a little more.
  term.ReadUntil(enter_sent + std::chrono::milliseconds(kSchedule[kFrames - 1] + 1500));
  if (!term.open()) return fail("the program ended during the animation");

  int wrapped = 0;
  const std::vector<Clock::time_point> updates = Updates(term, enter_offset, wrapped);

  // Close the help screen, then quit from the menu.
  term.Send("x");
  term.ReadUntil(after(1500), 300);
  term.Send("q");
  term.ReadUntil(after(3000));
  int status = Reap(child, 3000);
  if (status == -1) {
    kill(child, SIGKILL);
    Reap(child, 2000);
  }
  close(master);

  std::printf("help animation timing: %s in a %dx%d pseudo-terminal, TERM=xterm-256color\n",
              path.c_str(), size.ws_col, size.ws_row);
  std::printf(
      "update boundaries: read bursts and synchronized-output markers"
      " (%d updates wrapped)\n",
      wrapped);
  if (updates.empty()) {
    std::printf("no update arrived after Enter\n");
    return 1;
  }
  std::printf("Enter to first frame: %.1f ms\n", MsSince(enter_sent, updates[0]));
  if (static_cast<int>(updates.size()) != kFrames) {
    std::printf("warning: %zu updates arrived, %d scheduled; matched in order\n", updates.size(),
                kFrames);
  }

  std::printf("%5s %10s %10s %10s\n", "frame", "scheduled", "arrived", "offset");
  double worst = 0;
  int worst_frame = 0;
  const int n = std::min(kFrames, static_cast<int>(updates.size()));
  for (int i = 0; i < n; ++i) {
    const double arrived = MsSince(updates[0], updates[i]);
    const double offset = arrived - kSchedule[i];
    std::printf("%5d %9.3fs %9.4fs %+8.1f ms\n", i, kSchedule[i] / 1000.0, arrived / 1000.0,
                offset);
    if (i < kFrames - 1 && std::fabs(offset) > std::fabs(worst)) {
      worst = offset;
      worst_frame = i;
    }
  }
  std::printf("worst offset, frames 1-%d: %+.1f ms at frame %d (target within %.0f ms)\n",
              kFrames - 2, worst, worst_frame, kFrameTargetMs);
  bool met = std::fabs(worst) <= kFrameTargetMs && n == kFrames;
  if (n == kFrames) {
    const double total = MsSince(updates[0], updates[kFrames - 1]);
    const double restore = total - kSchedule[kFrames - 1];
    std::printf("restore at %.1f s: %+.1f ms (target within %.0f ms)\n",
                kSchedule[kFrames - 1] / 1000.0, restore, kRestoreTargetMs);
    std::printf("total, first frame to restore: %.1f ms (scheduled %d ms)\n", total,
                kSchedule[kFrames - 1]);
    met = met && std::fabs(restore) <= kRestoreTargetMs;
  }
  if (status == -1) {
    std::printf("program: did not end after 'q'; killed\n");
  } else if (WIFEXITED(status)) {
    std::printf("program: exit status %d after 'q'\n", WEXITSTATUS(status));
  } else {
    std::printf("program: ended by signal %d\n", WTERMSIG(status));
  }
  std::printf("targets met: %s\n", met ? "yes" : "no");
  return 0;
}
