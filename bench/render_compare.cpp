// Bytes and time it costs to bring a terminal up to date, our renderer
// against ncurses, on the same updates.
//
// The updates are those of the reference session (session.h), the whole
// program run once over the scripted console. Every update goes through
// each side in turn:
//   ours:    Renderer::Render, then one write to a pipe;
//   ncurses: the 2,000 cells put into stdscr (mvadd_wch, a colour pair for
//            each of the 128 foreground/background pairs, A_BLINK), the
//            cursor placed or hidden, wnoutrefresh + doupdate, writing to a
//            pipe; TERM=xterm-256color in a UTF-8 locale.
// The pipe is drained after every update and its bytes counted. Both
// streams are fed to a terminal emulator (libvterm) that must show every
// frame cell for cell, so the sides are compared on the same pictures.
// Time is the steady clock around each update (drain excluded), summed over
// the session; the figure is the median over repeated runs of the whole
// session, each run from a fresh terminal.
//
// Usage: bench_render_compare [runs]   (default 25)
//   KESMIR_BENCH_DETAIL=1   also lists every update's bytes on both sides
//   KESMIR_BENCH_DUMP=3,17  also prints the bytes of updates 3 and 17
#include <fcntl.h>
#include <locale.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<ncursesw/curses.h>) && defined(KESMIR_HAVE_VTERM)
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "cp437.h"
#include "line_set_scanner.h"
#include "palette.h"
#include "pty_drain.h"
#include "record_for.h"
#include "renderer.h"
#include "session.h"
#include "terminal_emulator.h"
#include "visible.h"

namespace kesmir::bench {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_render_compare: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

// A pipe with room for the largest update, read without blocking.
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

  int write_end() const { return fds_[1]; }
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

// ---------------------------------------------------------------- ncurses

short AnsiColour(int pc) { return static_cast<short>(testing::AnsiOfPc(pc)); }

class CursesSide : public Side {
 public:
  // `doupdate_only`: time doupdate alone, the cells having been put in
  // beforehand.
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
      std::fprintf(stderr, "bench_render_compare: ncurses has no xterm-256color\n");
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
      const bool blank = code == 0 || code == 32 || code == 255;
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

  std::string Drain() override { return pipe_.Drain(); }

 private:
  void PutCells(const Screen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell cell = screen.at(column, row);
        const wchar_t text[2] = {glyphs_[cell.code], L'\0'};
        cchar_t wide;
        setcchar(&wide, text, Blinks(cell.attr) ? A_BLINK : A_NORMAL,
                 static_cast<short>((cell.attr & 0x7F) + 1), nullptr);
        // The bottom-right cell is stored although the cursor cannot move
        // on from it (mvadd_wch then reports an error).
        mvadd_wch(row - 1, column - 1, &wide);
      }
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

// ------------------------------------------------------------------- ours

class OurSide : public Side {
 public:
  explicit OurSide(const TerminalProfile& profile, bool rep_after_utf8 = false)
      : record_(testing::RecordFor(profile, rep_after_utf8)), renderer_(record_) {}
  Clock::duration Update(const SessionUpdate& update) override {
    const Clock::time_point start = Clock::now();
    bytes_.clear();
    renderer_.Render(update.screen, update.cursor, bytes_);
    pipe_.WriteAll(bytes_);
    return Clock::now() - start;
  }
  std::string Drain() override { return pipe_.Drain(); }

 private:
  Pipe pipe_;
  TerminalRecord record_;
  Renderer renderer_;
  std::string bytes_;
};

// -------------------------------------------------------------- the runs

// Where the bytes of a stream go, by kind of sequence.
struct Breakdown {
  enum Part { kGlyphs, kColours, kMotion, kErase, kRepeat, kScroll, kOther, kParts };
  std::size_t bytes[kParts] = {};
  std::size_t count[kParts] = {};  // sequences (glyphs: cells)

  void Add(std::string_view stream) {
    for (std::size_t i = 0; i < stream.size();) {
      const auto [part, size] = Next(stream, i);
      bytes[part] += size;
      ++count[part];
      i += size;
    }
  }

 private:
  struct Piece {
    Part part;
    std::size_t size;
  };

  // The sequence, control or glyph at `i`: its kind and its length.
  static Piece Next(std::string_view stream, std::size_t i) {
    const auto byte = static_cast<unsigned char>(stream[i]);
    if (byte == 0x1B && i + 1 < stream.size() && stream[i + 1] == '[') return Csi(stream, i);
    if (byte == 0x1B) {
      const std::size_t size = i + 2 < stream.size() && stream[i + 1] == '(' ? 3 : 2;
      const char second = i + 1 < stream.size() ? stream[i + 1] : 'x';
      return {std::strchr("DEM", second) ? kScroll : kOther, size};
    }
    if (byte == '\r' || byte == '\n' || byte == '\b') return {kMotion, 1};
    if (byte < 0x20 || byte == 0x7F) return {kOther, 1};
    return {kGlyphs, byte < 0x80 ? 1u : byte < 0xE0 ? 2u : byte < 0xF0 ? 3u : 4u};
  }

  // A control sequence (CSI), up to its final byte: its kind by that byte;
  // private modes (CSI ?) count as other.
  static Piece Csi(std::string_view stream, std::size_t i) {
    std::size_t end = i + 2;
    while (end < stream.size() && !(static_cast<unsigned char>(stream[end]) >= 0x40 &&
                                    static_cast<unsigned char>(stream[end]) <= 0x7E)) {
      ++end;
    }
    const char final_byte = end < stream.size() ? stream[end] : '\0';
    const bool private_mode = i + 2 < stream.size() && stream[i + 2] == '?';
    return {private_mode ? kOther : PartOf(final_byte), end + 1 - i};
  }

  static Part PartOf(char final_byte) {
    if (final_byte == 'm') return kColours;
    if (std::strchr("HfGCDABdEF`ae", final_byte)) return kMotion;
    if (std::strchr("XKJ", final_byte)) return kErase;
    if (final_byte == 'b') return kRepeat;
    if (std::strchr("STr", final_byte)) return kScroll;
    return kOther;
  }
};

struct Figures {
  std::vector<std::size_t> bytes;  // per update, from the first run
  Breakdown breakdown;             // the first run's bytes, by kind
  double ns_per_update = 0;        // median over the runs
  double ns_min = 0, ns_max = 0;   // fastest and slowest run
  int verified = 0;                // updates the emulator showed right
  std::size_t stray = 0;           // text bytes under the line-drawing set it does not map
  std::string first_mismatch;
  std::vector<std::string> kept;  // the bytes of the updates asked for
};

// The updates whose bytes are shown (KESMIR_BENCH_DUMP=3,17).
std::vector<std::size_t> UpdatesToShow() {
  std::vector<std::size_t> wanted;
  const char* list = std::getenv("KESMIR_BENCH_DUMP");
  for (const char* p = list; p && *p;) {
    char* end;
    const unsigned long n = std::strtoul(p, &end, 10);
    if (end == p) break;
    wanted.push_back(n);
    p = *end ? end + 1 : end;
  }
  return wanted;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the session `runs` times, each through a fresh side from `make`.
Figures Measure(const Session& session, int runs,
                const std::function<std::unique_ptr<Side>()>& make) {
  Figures figures;
  std::vector<double> per_update;
  for (int run = 0; run < runs; ++run) {
    std::unique_ptr<Side> side = make();
    testing::Emulator model(kColumns, kRows);
    model.SpellOutRepeats(true);
    testing::LineSetScanner stray;
    Clock::duration total{};
    for (const SessionUpdate& update : session.updates) {
      total += side->Update(update);
      const std::string bytes = side->Drain();
      if (run == 0) {
        figures.bytes.push_back(bytes.size());
        figures.breakdown.Add(bytes);
        const std::vector<std::size_t> wanted = UpdatesToShow();
        if (std::find(wanted.begin(), wanted.end(), figures.bytes.size() - 1) != wanted.end()) {
          figures.kept.push_back(bytes);
        }
        model.Feed(bytes);
        stray.Feed(bytes);
        figures.stray = stray.offsets().size();
        std::string why;
        if (testing::LooksLike(model, update.screen, &why)) {
          ++figures.verified;
        } else if (figures.first_mismatch.empty()) {
          figures.first_mismatch =
              "update " + std::to_string(figures.bytes.size() - 1) + ": " + why;
        }
      }
    }
    per_update.push_back(std::chrono::duration<double, std::nano>(total).count() /
                         static_cast<double>(session.updates.size()));
  }
  figures.ns_per_update = Median(per_update);
  figures.ns_min = *std::min_element(per_update.begin(), per_update.end());
  figures.ns_max = *std::max_element(per_update.begin(), per_update.end());
  return figures;
}

// ------------------------------------------------------------- the table

std::size_t Total(const std::vector<std::size_t>& bytes) {
  std::size_t sum = 0;
  for (std::size_t b : bytes) sum += b;
  return sum;
}

// The largest update of one kind, and where it is.
std::size_t LargestOf(const Session& session, const std::vector<std::size_t>& bytes,
                      SessionUpdate::Kind kind) {
  std::size_t most = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (session.updates[i].kind == kind) most = std::max(most, bytes[i]);
  }
  return most;
}

std::string Ratio(double ours, double theirs) {
  if (theirs <= 0) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / theirs);
  return text;
}

std::string Number(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Row {
  std::string figure, ours, theirs, ratio, target, verdict;
};

void PrintTable(const std::vector<Row>& rows) {
  std::printf("| Figure | kesmir | ncurses | kesmir/ncurses | Target | |\n");
  std::printf("|---|---:|---:|---:|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.ours.c_str(),
                r.theirs.c_str(), r.ratio.c_str(), r.target.c_str(), r.verdict.c_str());
  }
}

const char* Verdict(bool met) { return met ? "met" : "**MISSED**"; }

// Every side over the session: ncurses whole and its doupdate alone; ours
// in the profile the program itself picks for this terminal, in 16 colours
// and with REP after UTF-8.
struct Measured {
  Figures curses, curses_update_only, ours, ours16, ours_rep;
  std::size_t curses_setup = 0;  // ncurses' own bytes before the first update
  TerminalProfile profile;
};

Measured MeasureEverySide(const Session& session, int runs) {
  Measured m;
  m.curses = Measure(session, runs, [&] {
    auto side = std::make_unique<CursesSide>();
    m.curses_setup = side->setup_bytes();
    return side;
  });
  m.curses_update_only = Measure(session, runs, [] { return std::make_unique<CursesSide>(true); });
  m.profile = ChooseProfile(GatherTerminalFacts());
  m.ours = Measure(session, runs, [&] { return std::make_unique<OurSide>(m.profile); });
  // The same with the 16 colours of SGR 30-37, 90-97 and 40-47, as ncurses
  // sends them, to show what the colour form costs.
  TerminalProfile sixteen = m.profile;
  sixteen.colors = ColorMode::k16;
  m.ours16 = Measure(session, 1, [&] { return std::make_unique<OurSide>(sixteen); });
  // The same where the terminal showed, by its answer to the REP probe,
  // that it repeats UTF-8 glyphs (xterm does, tmux does not).
  m.ours_rep = Measure(session, 1, [&] { return std::make_unique<OurSide>(m.profile, true); });
  return m;
}

// The updates where ours sends more than ncurses.
std::vector<std::size_t> LargerThanCurses(const Measured& m) {
  std::vector<std::size_t> larger;
  for (std::size_t i = 0; i < m.ours.bytes.size(); ++i) {
    if (m.ours.bytes[i] > m.curses.bytes[i]) larger.push_back(i);
  }
  return larger;
}

std::size_t Largest(const std::vector<std::size_t>& bytes) {
  return bytes.empty() ? 0 : *std::max_element(bytes.begin(), bytes.end());
}

// The rows of bytes: the whole session, the first paint, the largest
// updates of each kind.
void AddByteRows(const Session& session, const Measured& m, std::vector<Row>& rows) {
  using Kind = SessionUpdate::Kind;
  auto bytes_row = [&](const std::string& figure, std::size_t ours, std::size_t theirs,
                       const std::string& target, bool met) {
    const auto o = static_cast<double>(ours), t = static_cast<double>(theirs);
    rows.push_back({figure, Number(o), Number(t), Ratio(o, t), target, Verdict(met)});
  };
  const std::size_t total_ours = Total(m.ours.bytes), total_curses = Total(m.curses.bytes);
  bytes_row("Bytes, whole session (" + std::to_string(session.updates.size()) +
                " updates), REP after UTF-8 off",
            total_ours, total_curses, "≤ 0.45 × ncurses (goal 0.40)",
            static_cast<double>(total_ours) <= 0.45 * static_cast<double>(total_curses));
  const std::size_t total_rep = Total(m.ours_rep.bytes);
  bytes_row("Bytes, whole session, REP after UTF-8 on", total_rep, total_curses,
            "goal ≤ 0.25 × ncurses",
            static_cast<double>(total_rep) <= 0.25 * static_cast<double>(total_curses));
  const std::size_t first_ours = m.ours.bytes.empty() ? 0 : m.ours.bytes[0];
  const std::size_t first_curses = m.curses.bytes.empty() ? 0 : m.curses.bytes[0];
  bytes_row("Bytes, first full paint", first_ours, first_curses, "≤ ncurses",
            first_ours <= first_curses);
  const std::size_t move_ours = LargestOf(session, m.ours.bytes, Kind::kHighlightMove);
  bytes_row("Bytes, one highlight move (largest of " +
                std::to_string(session.count(Kind::kHighlightMove)) + ")",
            move_ours, LargestOf(session, m.curses.bytes, Kind::kHighlightMove), "≤ 160",
            move_ours <= 160);
  const std::size_t echo_ours = LargestOf(session, m.ours.bytes, Kind::kScrolledEcho);
  bytes_row("Bytes, one scrolled echo (largest of " +
                std::to_string(session.count(Kind::kScrolledEcho)) + ")",
            echo_ours, LargestOf(session, m.curses.bytes, Kind::kScrolledEcho), "≤ 100",
            echo_ours <= 100);
  const std::size_t big_ours = Largest(m.ours.bytes), big_curses = Largest(m.curses.bytes);
  bytes_row("Bytes, largest single update", big_ours, big_curses, "≤ ncurses",
            big_ours <= big_curses);
  const std::vector<std::size_t> larger = LargerThanCurses(m);
  rows.push_back({"Updates where kesmir sends more than ncurses", std::to_string(larger.size()), "",
                  "", "none", Verdict(larger.empty())});
  if (m.profile.colors != ColorMode::k16) {
    const auto total16 = static_cast<double>(Total(m.ours16.bytes));
    const auto curses = static_cast<double>(total_curses);
    rows.push_back({"Bytes, whole session, kesmir with 16-colour SGR (for comparison)",
                    Number(total16), Number(curses), Ratio(total16, curses), "", ""});
  }
}

// The rows of time, and of what the emulator showed.
void AddTimeAndPictureRows(const Session& session, int runs, const Measured& m,
                           std::vector<Row>& rows) {
  const std::size_t n = session.updates.size();
  const auto all = [n](int verified) { return verified == static_cast<int>(n); };
  const auto shown = [n](int verified) {
    return std::to_string(verified) + "/" + std::to_string(n);
  };
  rows.push_back({"Time per update, µs (median of " + std::to_string(runs) + " sessions)",
                  Number(m.ours.ns_per_update / 1000, 2), Number(m.curses.ns_per_update / 1000, 2),
                  Ratio(m.ours.ns_per_update, m.curses.ns_per_update), "≤ 0.5 × ncurses",
                  Verdict(m.ours.ns_per_update <= 0.5 * m.curses.ns_per_update)});
  rows.push_back({"Time per update, µs, ncurses' doupdate alone (cells already in)", "",
                  Number(m.curses_update_only.ns_per_update / 1000, 2),
                  Ratio(m.ours.ns_per_update, m.curses_update_only.ns_per_update), "", ""});
  rows.push_back({"Frames shown right by a terminal emulator (libvterm)", shown(m.ours.verified),
                  shown(m.curses.verified), "", "all", Verdict(all(m.ours.verified))});
  rows.push_back(
      {"Text bytes sent under the line-drawing set that it does not map (REP "
       "after UTF-8 off / on)",
       std::to_string(m.ours.stray) + " / " + std::to_string(m.ours_rep.stray),
       std::to_string(m.curses.stray), "", "none",
       Verdict(m.ours.stray == 0 && m.ours_rep.stray == 0)});
  rows.push_back({"Frames shown right, REP after UTF-8 on", shown(m.ours_rep.verified), "", "",
                  "all", Verdict(all(m.ours_rep.verified))});
}

void PrintSessionLine(const Session& session) {
  using Kind = SessionUpdate::Kind;
  std::printf(
      "Reference session: %zu updates (%d highlight moves, %d scrolled echoes), "
      "%.1f s of program time, exit status %d\n",
      session.updates.size(), session.count(Kind::kHighlightMove),
      session.count(Kind::kScrolledEcho),
      session.updates.empty() ? 0.0 : static_cast<double>(session.updates.back().time_ms) / 1000.0,
      session.exit_status);
  if (session.exit_status != 0 || session.count(Kind::kHighlightMove) != 8 ||
      session.count(Kind::kScrolledEcho) != 7) {
    std::printf("warning: the session did not run as scripted (the program is not complete?)\n");
  }
}

void PrintProfile(const TerminalProfile& profile) {
  static const char* kColourModes[] = {"24-bit", "256", "16", "8"};
  std::printf(
      "\nkesmir's profile for this terminal: %s colours, %s glyphs, REP %s, erase %s, "
      "synchronized output %s.\n",
      kColourModes[static_cast<int>(profile.colors)],
      profile.glyphs == GlyphMode::kUnicode ? "Unicode" : "non-Unicode", profile.rep ? "on" : "off",
      profile.erase ? "on" : "off", profile.sync ? "on" : "off");
}

void PrintBreakdown(const Measured& m) {
  std::printf("\nWhere the bytes of the whole session go (bytes, and sequences or cells):\n\n");
  std::printf("| Part | kesmir | ncurses |\n|---|---:|---:|\n");
  static const char* kPartNames[] = {"glyphs (cells)",
                                     "colours (SGR)",
                                     "cursor motion",
                                     "erase (ECH, EL, ED)",
                                     "repeat (REP)",
                                     "scroll",
                                     "other (modes, character sets)"};
  for (int part = 0; part < Breakdown::kParts; ++part) {
    std::printf("| %s | %zu (%zu) | %zu (%zu) |\n", kPartNames[part], m.ours.breakdown.bytes[part],
                m.ours.breakdown.count[part], m.curses.breakdown.bytes[part],
                m.curses.breakdown.count[part]);
  }
}

// ncurses' set-up, the fastest and slowest sessions, the first wrong
// frames, and the updates where ours sends more.
void PrintNotes(const Measured& m) {
  std::printf("\nncurses' own set-up before the first update (not counted above): %zu bytes.\n",
              m.curses_setup);
  std::printf("Time: fastest/slowest session per update, kesmir %s/%s µs, ncurses %.2f/%.2f µs.\n",
              Number(m.ours.ns_min / 1000, 2).c_str(), Number(m.ours.ns_max / 1000, 2).c_str(),
              m.curses.ns_min / 1000, m.curses.ns_max / 1000);
  const std::pair<const char*, const Figures*> sides[] = {
      {"ncurses", &m.curses}, {"kesmir", &m.ours}, {"kesmir with REP after UTF-8", &m.ours_rep}};
  for (const auto& [name, figures] : sides) {
    if (!figures->first_mismatch.empty())
      std::printf("%s, first wrong frame: %s\n", name, figures->first_mismatch.c_str());
  }
  const std::vector<std::size_t> larger = LargerThanCurses(m);
  if (!larger.empty()) {
    std::printf("Updates where kesmir sends more:");
    for (std::size_t i : larger)
      std::printf(" #%zu (%zu > %zu)", i, m.ours.bytes[i], m.curses.bytes[i]);
    std::printf("\n");
  }
}

// Every update's bytes on both sides (KESMIR_BENCH_DETAIL).
void PrintDetail(const Session& session, const Measured& m) {
  std::printf("\n| # | kind | t ms | kesmir | ncurses |\n|---:|---|---:|---:|---:|\n");
  static const char* kKindNames[] = {"first", "move", "echo", ""};
  for (std::size_t i = 0; i < session.updates.size(); ++i) {
    std::printf("| %zu | %s | %lld | %s | %zu |\n", i,
                kKindNames[static_cast<int>(session.updates[i].kind)],
                static_cast<long long>(session.updates[i].time_ms),
                std::to_string(m.ours.bytes[i]).c_str(), m.curses.bytes[i]);
  }
}

// The bytes of the updates asked for (KESMIR_BENCH_DUMP).
void PrintDumps(const Measured& m) {
  const std::vector<std::size_t> wanted = UpdatesToShow();
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (k < m.ours.kept.size()) {
      std::printf("\nkesmir, update #%zu (%zu bytes):\n%s\n", wanted[k], m.ours.kept[k].size(),
                  testing::Visible(m.ours.kept[k]).c_str());
    }
    if (k < m.curses.kept.size()) {
      std::printf("\nncurses, update #%zu (%zu bytes):\n%s\n", wanted[k], m.curses.kept[k].size(),
                  testing::Visible(m.curses.kept[k]).c_str());
    }
  }
}

int Main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  if (!setlocale(LC_ALL, "C.UTF-8") && !setlocale(LC_ALL, "en_US.UTF-8")) {
    std::fprintf(stderr, "bench_render_compare: no UTF-8 locale\n");
    return 1;
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");

  const Session session = RecordReferenceSession();
  PrintSessionLine(session);
  const Measured m = MeasureEverySide(session, runs);

  std::vector<Row> rows;
  AddByteRows(session, m, rows);
  AddTimeAndPictureRows(session, runs, m, rows);
  std::printf("\n");
  PrintTable(rows);
  PrintProfile(m.profile);
  PrintBreakdown(m);
  PrintNotes(m);
  if (std::getenv("KESMIR_BENCH_DETAIL")) PrintDetail(session, m);
  PrintDumps(m);
  // A renderer that shows wrong pictures makes every figure above void.
  return m.ours.first_mismatch.empty() && m.ours_rep.first_mismatch.empty() &&
                 m.curses.first_mismatch.empty()
             ? 0
             : 1;
}

}  // namespace
}  // namespace kesmir::bench

int main(int argc, char** argv) { return kesmir::bench::Main(argc, argv); }

#else  // no ncursesw or no libvterm

int main() {
  std::fprintf(stderr,
               "bench_render_compare: needs ncursesw and libvterm "
               "(Debian: libncurses-dev, libvterm-dev)\n");
  return 1;
}

#endif
