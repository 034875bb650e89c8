// Runs the program in a real terminal emulator: a private tmux server per
// test (its own socket, killed and removed at the end), keys sent with
// send-keys, cells and colours read back with capture-pane. Every wait is
// bounded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expected_screens.h"
#include "kesmir/colours.h"
#include "kesmir/cp437.h"
#include "kesmir/screen.h"
#include "palette.h"
#include "processes.h"
#include "scratch_dir.h"

namespace kesmir::e2e {

// One cell as tmux shows it.
struct ShownCell {
  char32_t glyph = U' ';
  // -1: the terminal's default colour; else 0xRRGGBB.
  long fg = -1, bg = -1;
  bool blink = false;
};

// The PC palette as RGB, 0xRRGGBB, by PC colour and by ANSI number.
inline long PcRgb(int colour) { return testing::Packed(kPcRgb[colour & 15]); }
inline long AnsiRgb(int ansi) { return PcRgb(testing::PcOfAnsi(ansi)); }

// What capture-pane -e printed, decoded: UTF-8 glyphs and SGR colours,
// the state running on from line to line as tmux writes it.
inline std::vector<std::vector<ShownCell>> DecodeCapture(const std::string& text) {
  std::vector<std::vector<ShownCell>> lines(1);
  ShownCell pen;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      lines.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7e)) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<long> params;
        std::stringstream list(text.substr(i + 2, j - i - 2));
        std::string item;
        while (std::getline(list, item, ';')) params.push_back(item.empty() ? 0 : std::stol(item));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
          const long p = params[k];
          if (p == 0) {
            pen = ShownCell{};
          } else if (p == 5) {
            pen.blink = true;
          } else if (p == 25) {
            pen.blink = false;
          } else if (p >= 30 && p <= 37) {
            pen.fg = AnsiRgb(static_cast<int>(p - 30));
          } else if (p >= 90 && p <= 97) {
            pen.fg = AnsiRgb(static_cast<int>(p - 90 + 8));
          } else if (p >= 40 && p <= 47) {
            pen.bg = AnsiRgb(static_cast<int>(p - 40));
          } else if (p >= 100 && p <= 107) {
            pen.bg = AnsiRgb(static_cast<int>(p - 100 + 8));
          } else if (p == 39) {
            pen.fg = -1;
          } else if (p == 49) {
            pen.bg = -1;
          } else if ((p == 38 || p == 48) && k + 1 < params.size() && params[k + 1] == 2 &&
                     k + 4 < params.size()) {
            const long rgb = (params[k + 2] << 16) | (params[k + 3] << 8) | params[k + 4];
            (p == 38 ? pen.fg : pen.bg) = rgb;
            k += 4;
          } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            k += 2;  // not used by the runs here
          }
        }
      }
      i = j + 1;
    } else {
      char32_t u = c;
      std::size_t size = 1;
      if (c >= 0xF0) {
        u = c & 0x07;
        size = 4;
      } else if (c >= 0xE0) {
        u = c & 0x0F;
        size = 3;
      } else if (c >= 0xC0) {
        u = c & 0x1F;
        size = 2;
      }
      for (std::size_t k = 1; k < size && i + k < text.size(); ++k)
        u = (u << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      ShownCell cell = pen;
      cell.glyph = u;
      lines.back().push_back(cell);
      i += size;
    }
  }
  return lines;
}

// Compares rows first..last of the picture as tmux shows it with the
// model's screen: glyph, colours (exact PC palette), blink. A blank shows
// no foreground, so only its background counts. Cells right of the picture
// must be plain blanks.
inline ::testing::AssertionResult SamePicture(const std::vector<std::vector<ShownCell>>& shown,
                                              const Screen& screen, int first = 1,
                                              int last = kRows) {
  std::ostringstream report;
  int wrong = 0;
  const auto fail = [&](int column, int row, const std::string& what) {
    if (wrong++ < 12) report << "  (" << column << "," << row << ") " << what << "\n";
  };
  for (int row = first; row <= last; ++row) {
    if (row > static_cast<int>(shown.size())) {
      fail(1, row, "row missing");
      continue;
    }
    const std::vector<ShownCell>& line = shown[row - 1];
    for (int column = 1; column <= kColumns; ++column) {
      const Cell want = screen.at(column, row);
      const bool blank = IsBlankCode(want.code);
      if (column > static_cast<int>(line.size())) {
        fail(column, row, "cell missing");
        continue;
      }
      const ShownCell& got = line[column - 1];
      const char32_t glyph = blank ? U' ' : kCp437ToUnicode[want.code];
      std::ostringstream what;
      if (got.glyph != glyph)
        what << "glyph U+" << std::hex << unsigned(got.glyph) << " want U+" << unsigned(glyph)
             << " ";
      if (got.bg != PcRgb(Background(want.attr)))
        what << "background " << std::hex << got.bg << " ";
      if (!blank && got.fg != PcRgb(Foreground(want.attr)))
        what << "foreground " << std::hex << got.fg << " ";
      if (!blank && got.blink != Blinks(want.attr)) what << "blink ";
      if (!what.str().empty()) fail(column, row, what.str());
    }
    for (std::size_t column = kColumns; column < line.size(); ++column) {
      if (line[column].glyph != U' ' || line[column].bg != -1)
        fail(static_cast<int>(column) + 1, row, "right of the picture, not a plain blank");
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  if (wrong > 12) report << "  ... " << wrong - 12 << " more\n";
  return ::testing::AssertionFailure() << wrong << " cells differ:\n" << report.str();
}

// A private tmux server with one pane running `command`; its socket lives
// in `dir`, which the test removes afterwards.
class Tmux {
 public:
  Tmux(const std::filesystem::path& dir, int columns, int rows, const std::string& command)
      : socket_((dir / "tmux.socket").string()) {
    const CommandResult started = Run("new-session -d -x " + std::to_string(columns) + " -y " +
                                      std::to_string(rows) + " " + Quote(command));
    ok_ = started.status == 0;
  }
  ~Tmux() {
    Run("kill-server");
    std::filesystem::remove(socket_);
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool ok() const { return ok_; }

  CommandResult Run(const std::string& arguments, int timeout_s = 10) const {
    return RunCommand(
        "LANG=C.UTF-8 tmux -u -S " + Quote(socket_) + " -f /dev/null " + arguments + " 2>&1",
        timeout_s);
  }

  // Keys in tmux's names (Down, C-c, Enter) or, literal, as text.
  void SendKeys(const std::string& keys, bool literal = false) const {
    Run(std::string("send-keys -t 0 ") + (literal ? "-l " : "") + keys);
  }

  std::string Capture() const { return Run("capture-pane -t 0 -p -e -N").output; }
  std::string CapturePlain() const { return Run("capture-pane -t 0 -p -N").output; }
  std::vector<std::vector<ShownCell>> Cells() const { return DecodeCapture(Capture()); }

  void Resize(int columns, int rows) const {
    Run("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  int PanePid() const {
    const std::string out = Run("display-message -t 0 -p '#{pane_pid}'").output;
    return std::atoi(out.c_str());
  }

 private:
  std::string socket_;
  bool ok_ = false;
};

// The terminal the program is told it runs on: tmux with 24-bit colour, so
// that tmux keeps the exact colours it is sent.
constexpr const char* kEnvironment =
    "TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8 LC_ALL=C.UTF-8";

// What runs in the pane, when not the menu program built beside the tests:
// another program, and a shell command before it (text it leaves on the
// screen, say).
struct PaneRun {
  std::string program = KESMIR_BIN;
  std::string before;
};

// A fixture that runs the program in a private tmux server, in a scratch
// directory of its own; both go at the end of the test.
class ProgramInTmux : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override {
    if (RunCommand("command -v tmux >/dev/null").status != 0)
      GTEST_SKIP() << "tmux is not installed";
    pid_ = 0;
    scratch_.emplace("e2e");
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty()) << "cannot make a scratch folder";
  }

  void TearDown() override {
    tmux_.reset();  // kills the server and everything in it
    scratch_.reset();
  }

  // Runs the program in a pane of this size; the exit status and the
  // terminal's modes before and after are written to files.
  void Start(int columns, int rows, const std::string& environment = kEnvironment,
             const PaneRun& run = {}) {
    program_name_ = std::filesystem::path(run.program).filename().string();
    const std::filesystem::path script = dir_ / "run.sh";
    // The shell shares the terminal's process group: it takes Ctrl-C with
    // a handler of its own (an ignored signal would be inherited).
    std::ofstream(script) << "trap : INT\n"
                          << "ulimit -c 0\n"
                          << "cd " << Quote(dir_.string()) << "\n"
                          << "stty -g > before\n"
                          << run.before << "\n"
                          << "env " << environment << " " << link_ << " " << Quote(run.program)
                          << "\n"
                          << "rc=$?\n"
                          << "stty -g > after\n"
                          << "echo $rc > status.new && mv status.new status\n"
                          << "exec sleep 600\n";
    tmux_ = std::make_unique<Tmux>(dir_, columns, rows, "sh " + script.string());
    ASSERT_TRUE(tmux_->ok());
  }

  // Waits until rows first..last show the model's screen after `keys` and
  // the program has taken every key sent (a screen seen on the way, while
  // keys are still being taken, does not count).
  ::testing::AssertionResult ShowsAfter(const std::string& keys, int first = 1, int last = kRows) {
    const std::optional<Expected> expected = ExpectedAfter(keys);
    if (!expected)
      return ::testing::AssertionFailure() << "no expected screen for '" << keys << "'";
    return Shows(expected->screen, first, last);
  }

  // Waits until rows first..last show `screen` and the program waits for a
  // key with that picture up.
  ::testing::AssertionResult Shows(const Screen& screen, int first = 1, int last = kRows) {
    const auto settled = [&] {
      if (!SamePicture(tmux_->Cells(), screen, first, last)) return false;
      if (pid_ == 0) pid_ = ChildNamed(tmux_->PanePid(), program_name_);
      if (pid_ != 0 && !WaitingForKey(pid_)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return (pid_ == 0 || WaitingForKey(pid_)) &&
             bool(SamePicture(tmux_->Cells(), screen, first, last));
    };
    WaitUntil(settled, 10000);
    return SamePicture(tmux_->Cells(), screen, first, last);
  }

  // A picture that shows for a while only, as an animation runs: the time
  // at which a capture first showed it, polling until `deadline`; nothing
  // if it never did. `last_miss` is left at the start of the last capture
  // that did not show it; `failure` holds the last difference seen.
  std::optional<Clock::time_point> FirstSeen(const Screen& screen, Clock::time_point deadline,
                                             Clock::time_point& last_miss, std::string& failure) {
    for (;;) {
      const Clock::time_point start = Clock::now();
      const ::testing::AssertionResult same = SamePicture(tmux_->Cells(), screen);
      if (same) return Clock::now();
      last_miss = start;
      failure = same.message();
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::optional<int> WaitForStatus(int timeout_ms = 8000) {
    return WaitForStatusIn(dir_, timeout_ms);
  }

  int ProgramPid() {
    WaitUntil([&] { return (pid_ = ChildNamed(tmux_->PanePid(), program_name_)) != 0; });
    return pid_;
  }

  void ExpectModesRestored() { ExpectModesAsFoundIn(dir_); }

  std::optional<testing::ScratchDir> scratch_;
  std::filesystem::path dir_;
  std::unique_ptr<Tmux> tmux_;
  int pid_ = 0;  // the program's, once seen
  std::string program_name_ = "kesmir";
  // A command the program runs under, between it and the pane (a slow
  // link); set before Start.
  std::string link_;
};

}  // namespace kesmir::e2e
