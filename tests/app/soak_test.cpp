// Long runs of the whole program on the scripted console: pass after pass of
// the main cycle through every command (by its initial and by Enter), the
// about screen and the help screen. Every pass must start from the same menu
// screen, at the same stack depth, and draw the same way each time it comes
// round; memory and open file descriptors must be the same at the end as
// after the first passes.
//
// The keys are fed one pass at a time: whenever the script runs dry, the
// program is at the first key wait of a new pass, and the backend takes its
// measurements there before typing the next route.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"
#include "menu_program.h"
#include "screen_test.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESMIR_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESMIR_SOAK_ASAN 1
#endif
#endif
#ifdef KESMIR_SOAK_ASAN
// The sanitizer runtime's allocator statistics (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kesmir {
namespace {

using testing::DescribeDifferences;

// ---------------------------------------------------------------------------
// What the process holds.

struct ProcessFigures {
  std::size_t heap_bytes = 0;  // bytes the program has allocated and not freed
  long resident_kib = 0;       // resident set size
  int open_fds = 0;            // entries of /proc/self/fd
};

std::size_t HeapInUse() {
#ifdef KESMIR_SOAK_ASAN
  // The sanitizer's allocator replaces malloc; freed blocks sit in its
  // quarantine and do not count.
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks in the arenas plus the large ones malloc maps on their own.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenFds() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

ProcessFigures Measure() {
  ProcessFigures figures;
  figures.heap_bytes = HeapInUse();  // first: the other two allocate while they read
  figures.open_fds = OpenFds();
  figures.resident_kib = ResidentKib();
  return figures;
}

// ---------------------------------------------------------------------------
// The routes, one pass of the main cycle each, as the user types them. A
// command takes two lines (its own screen, then the about screen); the help
// screen takes a line on the about screen, then one key after the finale.
// No route leaves a scan code pending, so every pass starts on the same menu.

struct Route {
  std::string name;
  std::vector<Key> keys;
};

constexpr Key kEnterKey = Key::Char(keycode::kEnter);

// Lines typed on the command and about screens: Enter alone, text that
// scrolls the screen as it echoes, Backspace, and keys the line ignores.
std::vector<Key> Line(int variant) {
  std::vector<Key> keys;
  switch (variant % 4) {
    case 0:
      break;
    case 1:
      for (char c : std::string("soak")) keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
      break;
    case 2:
      keys = {Key::Char('x'), Key::Char('y'), Key::Char(keycode::kBackspace),
              Key::Char(keycode::kBackspace), Key::Char(keycode::kBackspace)};
      break;
    case 3:
      keys = {Key::Extended(scan::kF2), Key::Char(keycode::kEsc), Key::Extended(scan::kUp)};
      break;
  }
  keys.push_back(kEnterKey);
  return keys;
}

std::vector<Route> AllRoutes() {
  std::vector<Route> routes;
  int variant = 0;
  auto command = [&](std::string name, std::vector<Key> menu_keys) {
    for (int screen = 0; screen < 2; ++screen) {
      for (Key k : Line(variant++)) menu_keys.push_back(k);
    }
    routes.push_back({std::move(name), std::move(menu_keys)});
  };
  for (int i = 0; i < 7; ++i) {
    const auto upper = static_cast<std::uint8_t>('A' + i);
    const auto lower = static_cast<std::uint8_t>('a' + i);
    command(std::string("initial ") + char(upper), {Key::Char(upper)});
    command(std::string("initial ") + char(lower), {Key::Char(lower)});
    std::vector<Key> downs(static_cast<std::size_t>(i), Key::Extended(scan::kDown));
    downs.push_back(kEnterKey);
    command("Down x" + std::to_string(i) + ", Enter", downs);
  }
  command("Up, Up (wrapping to Quit, then G), Enter",
          {Key::Extended(scan::kUp), Key::Extended(scan::kUp), kEnterKey});
  command("P, H, P (as Down, Up, Down), Enter",
          {Key::Char('P'), Key::Char('H'), Key::Char('P'), kEnterKey});
  command("Home, then x and Enter dropped, Down, Enter",
          {Key::Extended(scan::kHome), Key::Char('x'), kEnterKey, Key::Extended(scan::kDown),
           kEnterKey});
  command("Esc on item 1", {Key::Char(keycode::kEsc)});
  routes.push_back({"F1, Enter, Space", {Key::Extended(scan::kF1), kEnterKey, Key::Char(' ')}});
  routes.push_back(
      {"semicolon, soak Enter, q", {Key::Char(';'), Key::Char('s'), kEnterKey, Key::Char('q')}});
  routes.push_back({"F1, Enter, Enter", {Key::Extended(scan::kF1), kEnterKey, kEnterKey}});
  return routes;
}

// ---------------------------------------------------------------------------
// A scripted backend that types the routes pass by pass and checks every
// pass's first key wait.

class SoakBackend : public ScriptedBackend {
 public:
  SoakBackend(std::vector<Route> routes, int passes, int baseline_after)
      : routes_(std::move(routes)), passes_(passes), baseline_after_(baseline_after) {
    RecordFrames(false);
  }

  InputEvent NextInput() override {
    if (keys_left() == 0 && !stopped_) {
      // The first key wait of pass `started_ + 1`, by construction; the
      // checks below prove it.
      const void* frame = __builtin_frame_address(0);
      ++started_;
      CheckPassStart(frame);
      if (!stopped_) TypeNextRoute();
    }
    return ScriptedBackend::NextInput();
  }

  struct Failure {
    int pass = 0;
    std::string what;
  };

  int started() const { return started_; }
  std::string RouteName(int pass) const {
    return pass > passes_ ? "Q (quitting)" : RouteOfPass(pass).name;
  }
  const std::vector<Failure>& failures() const { return failures_; }
  const ProcessFigures& baseline() const { return baseline_; }
  const ProcessFigures& final_figures() const { return final_; }
  bool measured() const { return measured_; }
  std::ptrdiff_t frame_spread() const {
    return static_cast<const char*>(highest_frame_) - static_cast<const char*>(lowest_frame_);
  }
  const void* pass_frame() const { return lowest_frame_; }

 private:
  // What one route does to the backend, the first time it comes round.
  struct Trace {
    bool seen = false;
    int presents = 0;
    std::int64_t elapsed_ms = 0;
    int bells = 0;
  };

  void Fail(std::string what) {
    if (failures_.size() < 5) failures_.push_back({started_, std::move(what)});
    stopped_ = true;  // the script ends, and so does the program
  }

  const Route& RouteOfPass(int pass) const {
    return routes_[static_cast<std::size_t>(pass - 1) % routes_.size()];
  }

  void CheckPassStart(const void* frame) {
    if (started_ == 1) {
      Measure();  // what reading the figures allocates for good, it allocates now
      menu_ = last_screen();
      menu_cursor_ = last_cursor();
      lowest_frame_ = highest_frame_ = frame;
      if (menu_.RowText(2, 29, 51) != "KESMIR: Kesmira, v 1.oo" ||
          menu_.at(6, 8).attr != testing::Attr(0, 1)) {
        Fail("the first key wait is not at the main menu with item 1 highlighted");
      }
    } else {
      CheckPreviousPass();
      if (frame < lowest_frame_) lowest_frame_ = frame;
      if (frame > highest_frame_) highest_frame_ = frame;
      if (frame != lowest_frame_ || frame != highest_frame_) {
        Fail("the first key wait of this pass stands at another stack depth than the first pass's");
      }
    }
    mark_presents_ = presents();
    mark_ms_ = now_ms();
    mark_bells_ = bells();
    if (started_ == baseline_after_ + 1) {
      baseline_ = Measure();
    } else if (started_ == passes_ + 1) {
      final_ = Measure();
      measured_ = baseline_after_ < passes_;
    }
  }

  void CheckPreviousPass() {
    const Route& previous = RouteOfPass(started_ - 1);
    if (!(last_screen() == menu_) || !(last_cursor() == menu_cursor_)) {
      Fail("after route \"" + previous.name +
           "\" the next key wait is not at the first pass's menu screen (the route read more "
           "or fewer keys than it types, or the menu came back changed):\n" +
           DescribeDifferences(last_screen(), menu_));
      return;
    }
    Trace& trace = traces_[static_cast<std::size_t>(started_ - 2) % routes_.size()];
    const Trace now{true, presents() - mark_presents_, now_ms() - mark_ms_, bells() - mark_bells_};
    if (!trace.seen) {
      trace = now;
    } else if (now.presents != trace.presents || now.elapsed_ms != trace.elapsed_ms ||
               now.bells != trace.bells) {
      Fail("route \"" + previous.name + "\" ran differently from its first time: " +
           std::to_string(now.presents) + " presents, " + std::to_string(now.elapsed_ms) + " ms, " +
           std::to_string(now.bells) + " bells; first time " + std::to_string(trace.presents) +
           ", " + std::to_string(trace.elapsed_ms) + " ms, " + std::to_string(trace.bells));
    }
  }

  void TypeNextRoute() {
    if (started_ > passes_) {
      Char('Q');  // the quitting pass
      return;
    }
    for (const Key& key : RouteOfPass(started_).keys) {
      if (key.code == 0) {
        Extended(key.scan);
      } else {
        Char(key.code);
      }
    }
  }

  std::vector<Route> routes_;
  std::vector<Trace> traces_ = std::vector<Trace>(routes_.size());
  int passes_;
  int baseline_after_;
  int started_ = 0;
  bool stopped_ = false;
  std::vector<Failure> failures_;
  Screen menu_;
  CursorState menu_cursor_;
  const void* lowest_frame_ = nullptr;
  const void* highest_frame_ = nullptr;
  int mark_presents_ = 0;
  std::int64_t mark_ms_ = 0;
  int mark_bells_ = 0;
  ProcessFigures baseline_;
  ProcessFigures final_;
  bool measured_ = false;
};

// The program over a soak backend; run once.
struct Session {
  Session(int passes, int baseline_after) : backend(AllRoutes(), passes, baseline_after) {}

  int Run() {
    base_frame = __builtin_frame_address(0);
    try {
      program.Start();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
  }

  // How far below Run the first key wait of every pass stands.
  std::ptrdiff_t StackDepth() const {
    return static_cast<const char*>(base_frame) - static_cast<const char*>(backend.pass_frame());
  }

  const void* base_frame = nullptr;
  SoakBackend backend;
  Console console{backend};
  Toolkit toolkit{console};
  MenuProgram program{console, toolkit};
};

void ExpectCleanRun(const SoakBackend& backend, int status, int passes) {
  for (const auto& failure : backend.failures()) {
    ADD_FAILURE() << "pass " << failure.pass << ": " << failure.what;
  }
  EXPECT_EQ(status, 0) << "the session should end by its final Q, exit status 0";
  EXPECT_TRUE(backend.started() == passes + 1 && backend.keys_left() == 0)
      << "the program ended in pass " << backend.started() << " of " << passes + 1 << " (route \""
      << backend.RouteName(backend.started()) << "\") with " << backend.keys_left()
      << " of its keys unread";
}

// Every route once, then Q: the session that valgrind runs.
TEST(SessionTest, EveryRouteOnceEndsCleanly) {
  const int passes = static_cast<int>(AllRoutes().size());
  auto session = std::make_unique<Session>(passes, passes);
  const int status = session->Run();
  ExpectCleanRun(session->backend, status, passes);
}

TEST(SoakTest, TenThousandPassesHoldMemoryDescriptorsAndStackSteady) {
  constexpr int kPasses = 10000;
  // Every route has come round several times before the baseline is taken,
  // so caches and buffers that fill once are full by then.
  const int baseline_after = 8 * static_cast<int>(AllRoutes().size());

  auto session = std::make_unique<Session>(kPasses, baseline_after);
  const auto started = std::chrono::steady_clock::now();
  const int status = session->Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const SoakBackend& backend = session->backend;
  ExpectCleanRun(backend, status, kPasses);
  ASSERT_TRUE(backend.measured());

  const ProcessFigures& before = backend.baseline();
  const ProcessFigures& after = backend.final_figures();
  const long heap_growth =
      static_cast<long>(after.heap_bytes) - static_cast<long>(before.heap_bytes);
  const long rss_growth = after.resident_kib - before.resident_kib;
  std::printf(
      "soak: %d passes (+1 quitting) in %.2f s wall, %.0f s virtual, %d presents\n"
      "soak: after pass %d / at the end: heap in use %zu / %zu bytes (%+ld), "
      "resident %ld / %ld KiB (%+ld), open fds %d / %d\n"
      "soak: stack at every pass's first key wait: %td bytes deep, %td bytes apart over all "
      "passes\n",
      kPasses, seconds, static_cast<double>(backend.now_ms()) / 1000.0, backend.presents(),
      baseline_after, before.heap_bytes, after.heap_bytes, heap_growth, before.resident_kib,
      after.resident_kib, rss_growth, before.open_fds, after.open_fds, session->StackDepth(),
      backend.frame_spread());
  std::fflush(stdout);
  ::testing::Test::RecordProperty("passes", kPasses);
  ::testing::Test::RecordProperty("heap_before", static_cast<int>(before.heap_bytes));
  ::testing::Test::RecordProperty("heap_after", static_cast<int>(after.heap_bytes));
  ::testing::Test::RecordProperty("rss_kib_before", static_cast<int>(before.resident_kib));
  ::testing::Test::RecordProperty("rss_kib_after", static_cast<int>(after.resident_kib));

  EXPECT_EQ(backend.frame_spread(), 0) << "passes must follow one another, never nest";
  EXPECT_EQ(after.open_fds, before.open_fds);
  // A leak of one block a pass over the thousands of passes after the
  // baseline would show as hundreds of kilobytes; the small slack covers the
  // script queue's own block bookkeeping.
  EXPECT_LE(heap_growth, 1024) << "heap in use grew over the soak";
#ifndef KESMIR_SOAK_ASAN
  // Under the address sanitizer freed memory is held in quarantine and
  // resident memory grows by design; the heap figure above is what counts.
  EXPECT_LE(rss_growth, 256) << "resident memory grew over the soak";
#endif
}

}  // namespace
}  // namespace kesmir
