// The two sides the benchmarks compare on the same updates, each writing to
// a pipe of its own: our renderer, and ncursesw given the same cells.
//   ours:    Renderer::Render for a terminal record, then one write;
//   ncurses: cells put into stdscr (mvadd_wch, a colour pair for each of
//            the 128 foreground/background pairs, A_BLINK), the cursor
//            placed or hidden, wnoutrefresh + doupdate, fflush;
//            TERM=xterm-256color in a UTF-8 locale (the caller sets both).
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<ncursesw/curses.h>)
#define KESMIR_BENCH_HAVE_CURSES 1
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#endif

#include "kesmir/cp437.h"
#include "palette.h"
#include "pty_drain.h"
#include "record_for.h"
#include "renderer.h"
#include "session.h"

namespace kesmir::bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, std::strerror(errno));
  std::exit(1);
}

// A pipe with room for the largest session (1 MB), read without blocking.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) Fail("pipe");
    fcntl(fds_[0], F_SETPIPE_SZ, 1 << 20);
    fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Hands the write end over (to a FILE that closes it).
  int release_write_end() {
    const int fd = fds_[1];
    fds_[1] = -1;
    return fd;
  }

  void WriteAll(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fds_[1], bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail("write");
      }
      done += static_cast<std::size_t>(n);
    }
  }

  // Everything written since the last call.
  std::string Drain() const { return testing::ReadAvailable(fds_[0]); }

 private:
  int fds_[2] = {-1, -1};
};

// One side of the comparison: turns updates into bytes on its pipe.
class Side {
 public:
  virtual ~Side() = default;
  // Brings the terminal up to date with `update`; returns the time taken.
  virtual Clock::duration Update(const SessionUpdate& update) = 0;
  virtual std::string Drain() = 0;
};

// The record of a terminal that answered the probes as xterm does: REP
// repeats a UTF-8 glyph and may run into the last column.
inline TerminalRecord XtermAnswered(const TerminalProfile& profile) {
  TerminalRecord record = testing::RecordFor(profile, true);
  record.rep_to_last_column = Answer::kYes;
  return record;
}

// ------------------------------------------------------------------- ours

class OurSide : public Side {
 public:
  explicit OurSide(TerminalRecord record) : record_(std::move(record)), renderer_(record_) {}
  Clock::duration Update(const SessionUpdate& update) override {
    const Clock::time_point start = Clock::now();
    Draw(update.screen, update.cursor);
    return Clock::now() - start;
  }
  void Draw(const Screen& screen, const CursorState& cursor) {
    bytes_.clear();
    renderer_.Render(screen, cursor, bytes_);
    pipe_.WriteAll(bytes_);
  }
  std::string Drain() override { return pipe_.Drain(); }

 private:
  Pipe pipe_;
  TerminalRecord record_;
  Renderer renderer_;
  std::string bytes_;
};

// ---------------------------------------------------------------- ncurses

#if defined(KESMIR_BENCH_HAVE_CURSES)

// The cells of `screen` that differ from `before`, as screen indices.
inline std::vector<int> ChangedCells(const Screen& before, const Screen& screen) {
  std::vector<int> changed;
  for (int i = 0; i < kCellCount; ++i) {
    if (before.cells[i] != screen.cells[i]) changed.push_back(i);
  }
  return changed;
}

class CursesSide : public Side {
 public:
  // `doupdate_only`: Update times doupdate alone, the cells having been put
  // in beforehand.
  explicit CursesSide(bool doupdate_only = false) : doupdate_only_(doupdate_only) {
    // ncurses asks the output for the window size; a pipe has none.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (openpty(&pty_master_, &pty_slave_, nullptr, nullptr, &size) != 0) Fail("openpty");
    out_ = fdopen(pipe_.release_write_end(), "w");
    in_ = fdopen(pty_slave_, "r");
    if (!out_ || !in_) Fail("fdopen");
    screen_ = newterm("xterm-256color", out_, in_);
    if (!screen_) {
      std::fprintf(stderr, "%s: ncurses has no xterm-256color\n", program_invocation_short_name);
      std::exit(1);
    }
    set_term(screen_);
    start_color();
    for (int attr = 0; attr < 128; ++attr) {
      init_pair(static_cast<short>(attr + 1), AnsiColour(attr & 15), AnsiColour((attr >> 4) & 7));
    }
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);  // never cut an update short to look for keys
    for (int code = 0; code < 256; ++code) {
      const bool blank = IsBlankCode(code);
      glyphs_[code] = blank ? L' ' : static_cast<wchar_t>(kCp437ToUnicode[code]);
    }
    fflush(out_);
    setup_bytes_ = pipe_.Drain().size();
  }

  ~CursesSide() override {
    endwin();
    delscreen(screen_);
    fclose(out_);
    fclose(in_);
    close(pty_master_);
  }
  CursesSide(const CursesSide&) = delete;
  CursesSide& operator=(const CursesSide&) = delete;

  std::size_t setup_bytes() const { return setup_bytes_; }

  Clock::duration Update(const SessionUpdate& update) override {
    Clock::time_point start = Clock::now();
    PutCells(update.screen);
    CursorTo(update.cursor);
    wnoutrefresh(stdscr);
    if (doupdate_only_) start = Clock::now();
    doupdate();
    fflush(out_);
    return Clock::now() - start;
  }

  // Every cell of the screen put in, then the terminal brought up to date.
  void DrawAll(const Screen& screen, const CursorState& cursor) {
    PutCells(screen);
    Refresh(cursor);
  }
  // Only the cells given (screen indices) put in, then the same.
  void DrawCells(const Screen& screen, const std::vector<int>& cells, const CursorState& cursor) {
    for (const int i : cells) PutCell(screen, i % kColumns + 1, i / kColumns + 1);
    Refresh(cursor);
  }

  std::string Drain() override { return pipe_.Drain(); }

 private:
  static short AnsiColour(int pc) { return static_cast<short>(testing::AnsiOfPc(pc)); }

  void Refresh(const CursorState& cursor) {
    CursorTo(cursor);
    wnoutrefresh(stdscr);
    doupdate();
    fflush(out_);
  }

  void PutCell(const Screen& screen, int column, int row) {
    const Cell cell = screen.at(column, row);
    const wchar_t text[2] = {glyphs_[cell.code], L'\0'};
    cchar_t wide;
    setcchar(&wide, text, Blinks(cell.attr) ? A_BLINK : A_NORMAL,
             static_cast<short>((cell.attr & 0x7F) + 1), nullptr);
    // The bottom-right cell is stored although the cursor cannot move on
    // from it (mvadd_wch then reports an error).
    mvadd_wch(row - 1, column - 1, &wide);
  }

  void PutCells(const Screen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) PutCell(screen, column, row);
    }
  }

  void CursorTo(const CursorState& cursor) {
    // A hidden cursor need not be moved at all: leaveok spares ncurses the
    // motion, which is what a program with no cursor asks of it.
    curs_set(cursor.visible ? 1 : 0);
    leaveok(stdscr, cursor.visible ? FALSE : TRUE);
    if (cursor.visible) move(cursor.row - 1, cursor.column - 1);
  }

  bool doupdate_only_;
  Pipe pipe_;
  int pty_master_ = -1;
  int pty_slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  wchar_t glyphs_[256] = {};
  std::size_t setup_bytes_ = 0;
};

#endif  // KESMIR_BENCH_HAVE_CURSES

}  // namespace kesmir::bench
