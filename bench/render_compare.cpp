// Bytes it costs to bring a terminal up to date, our renderer against
// ncurses, on the same updates, and the time each takes.
//
// The updates are those of the reference session (session.h), the whole
// program run once over the scripted console. Every update goes through
// each side in turn (sides.h): ours renders it and writes the bytes to a
// pipe; ncurses is given all 2,000 cells and doupdate writes to a pipe.
// The pipe is drained after every update and its bytes counted. Both
// streams are fed to a terminal emulator (libvterm) that must show every
// frame cell for cell, so the sides are compared on the same pictures.
// Ours runs for a terminal that answered nothing (REP after UTF-8 off) and
// for one that answered the probes as xterm does (REP after UTF-8 on, and
// up to the last column).
// Time is the steady clock around each update (drain excluded), summed over
// the session; the figure is the median over repeated runs of the whole
// session, each run from a fresh terminal. (bench_render_cpu measures the
// CPU the process spends, by the clock and by instructions.)
//
// Usage: bench_render_compare [runs]   (default 25)
//   KESMIR_BENCH_DETAIL=1   also lists every update's bytes on both sides
//   KESMIR_BENCH_DUMP=3,17  also prints the bytes of updates 3 and 17
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sides.h"

#if defined(KESMIR_BENCH_HAVE_CURSES) && defined(KESMIR_HAVE_VTERM)
#include "goals.h"
#include "line_set_scanner.h"
#include "terminal_emulator.h"
#include "visible.h"

namespace kesmir::bench {
namespace {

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
  std::snprintf(text, sizeof text, "%.3f", ours / theirs);
  return text;
}

std::string Number(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

const char* Verdict(bool met) { return GoalVerdict(met); }

// A figure of ours for a terminal that answered nothing (REP after UTF-8
// off) and for one that answered as xterm does (on), beside ncurses'.
struct Row {
  std::string figure, off, on, theirs, ratio_off, ratio_on, target, verdict;
};

void PrintTable(const std::vector<Row>& rows) {
  std::printf(
      "| Figure | kesmir, REP after UTF-8 off | kesmir, on | ncurses | off/ncurses | on/ncurses | "
      "Target | off / on |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.off.c_str(),
                r.on.c_str(), r.theirs.c_str(), r.ratio_off.c_str(), r.ratio_on.c_str(),
                r.target.c_str(), r.verdict.c_str());
  }
}

// Every side over the session: ncurses whole and its doupdate alone; ours
// in the profile the program itself picks for this terminal, for a
// terminal that answered nothing, for one that answered the probes as
// xterm does, and in 16 colours.
struct Measured {
  Figures curses, curses_update_only, ours, ours_rep, ours16;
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
  m.ours = Measure(session, runs,
                   [&] { return std::make_unique<OurSide>(testing::RecordFor(m.profile)); });
  m.ours_rep =
      Measure(session, runs, [&] { return std::make_unique<OurSide>(XtermAnswered(m.profile)); });
  // The same with the 16 colours of SGR 30-37, 90-97 and 40-47, as ncurses
  // sends them, to show what the colour form costs.
  TerminalProfile sixteen = m.profile;
  sixteen.colors = ColorMode::k16;
  m.ours16 =
      Measure(session, 1, [&] { return std::make_unique<OurSide>(testing::RecordFor(sixteen)); });
  return m;
}

// The updates where ours sends more than ncurses.
std::vector<std::size_t> LargerThanCurses(const Figures& ours, const Figures& curses) {
  std::vector<std::size_t> larger;
  for (std::size_t i = 0; i < ours.bytes.size(); ++i) {
    if (ours.bytes[i] > curses.bytes[i]) larger.push_back(i);
  }
  return larger;
}

std::size_t Largest(const std::vector<std::size_t>& bytes) {
  return bytes.empty() ? 0 : *std::max_element(bytes.begin(), bytes.end());
}

std::size_t First(const std::vector<std::size_t>& bytes) { return bytes.empty() ? 0 : bytes[0]; }

// One figure of bytes on every side, from each side's bytes per update;
// `limit` gives the most each of ours may send, given ncurses' figure.
struct BytesFigure {
  std::string name;
  std::function<std::size_t(const std::vector<std::size_t>&)> of;
  std::string target;
  std::function<double(double theirs, bool rep)> limit;
};

Row BytesRow(const Measured& m, const BytesFigure& f) {
  const auto off = static_cast<double>(f.of(m.ours.bytes));
  const auto on = static_cast<double>(f.of(m.ours_rep.bytes));
  const auto theirs = static_cast<double>(f.of(m.curses.bytes));
  const std::string verdict = std::string(Verdict(off <= f.limit(theirs, false))) + " / " +
                              Verdict(on <= f.limit(theirs, true));
  return {f.name,   Number(off), Number(on), Number(theirs), Ratio(off, theirs), Ratio(on, theirs),
          f.target, verdict};
}

// The rows of bytes: the whole session, the first paint, the largest
// updates of each kind; the session's goals noted.
void AddByteRows(const Session& session, const Measured& m, std::vector<Row>& rows) {
  using Kind = SessionUpdate::Kind;
  const auto largest_of = [&](Kind kind) {
    return [&session, kind](const std::vector<std::size_t>& bytes) {
      return LargestOf(session, bytes, kind);
    };
  };
  const auto fixed = [](double most) { return [most](double, bool) { return most; }; };
  const auto as_ncurses = [](double theirs, bool) { return theirs; };
  const BytesFigure figures[] = {
      {"Bytes, whole session (" + std::to_string(session.updates.size()) + " updates)", Total,
       "off ≤ 0.40, on ≤ 0.21 × ncurses",
       [](double theirs, bool rep) { return (rep ? 0.21 : 0.40) * theirs; }},
      {"Bytes, first full paint (the renderer alone; bench_live_terminal has the program's)", First,
       "≤ ncurses; on ≤ 1,300",
       [](double theirs, bool rep) { return rep ? std::min(1300.0, theirs) : theirs; }},
      {"Bytes, one highlight move (largest of " +
           std::to_string(session.count(Kind::kHighlightMove)) + ")",
       largest_of(Kind::kHighlightMove), "≤ 160", fixed(160)},
      {"Bytes, one scrolled echo (largest of " +
           std::to_string(session.count(Kind::kScrolledEcho)) + ")",
       largest_of(Kind::kScrolledEcho), "≤ 100", fixed(100)},
      {"Bytes, largest single update", Largest, "≤ ncurses", as_ncurses},
  };
  for (const BytesFigure& f : figures) rows.push_back(BytesRow(m, f));
  const std::size_t larger_off = LargerThanCurses(m.ours, m.curses).size();
  const std::size_t larger_on = LargerThanCurses(m.ours_rep, m.curses).size();
  rows.push_back({"Updates where kesmir sends more than ncurses", std::to_string(larger_off),
                  std::to_string(larger_on), "", "", "", "none",
                  std::string(Verdict(larger_off == 0)) + " / " + Verdict(larger_on == 0)});
  const auto curses = static_cast<double>(Total(m.curses.bytes));
  if (m.profile.colors != ColorMode::k16) {
    const auto total16 = static_cast<double>(Total(m.ours16.bytes));
    rows.push_back({"Bytes, whole session, kesmir with 16-colour SGR (for comparison)",
                    Number(total16), "", Number(curses), Ratio(total16, curses), "", "", ""});
  }
  const auto off = static_cast<double>(Total(m.ours.bytes));
  const auto on = static_cast<double>(Total(m.ours_rep.bytes));
  NoteGoal({"Bytes, reference session, REP after UTF-8 off", Number(off), Number(curses),
            Ratio(off, curses), "≤ 0.40 × ncurses", off <= 0.40 * curses});
  NoteGoal({"Bytes, reference session, REP after UTF-8 on", Number(on), Number(curses),
            Ratio(on, curses), "≤ 0.21 × ncurses", on <= 0.21 * curses});
  const auto first_on = static_cast<double>(First(m.ours_rep.bytes));
  const auto first_curses = static_cast<double>(First(m.curses.bytes));
  NoteGoal({"First picture where REP after UTF-8 works (the renderer alone), bytes",
            Number(first_on), Number(first_curses), Ratio(first_on, first_curses), "≤ 1,300",
            first_on <= 1300});
}

// The rows of time, and of what the emulator showed.
void AddTimeAndPictureRows(const Session& session, int runs, const Measured& m,
                           std::vector<Row>& rows) {
  const std::size_t n = session.updates.size();
  const auto all = [n](int verified) { return verified == static_cast<int>(n); };
  const auto shown = [n](int verified) {
    return std::to_string(verified) + "/" + std::to_string(n);
  };
  const double theirs = m.curses.ns_per_update;
  rows.push_back({"Time per update, µs, the steady clock around each (median of " +
                      std::to_string(runs) + " sessions)",
                  Number(m.ours.ns_per_update / 1000, 2),
                  Number(m.ours_rep.ns_per_update / 1000, 2), Number(theirs / 1000, 2),
                  Ratio(m.ours.ns_per_update, theirs), Ratio(m.ours_rep.ns_per_update, theirs),
                  "≤ 0.5 × ncurses",
                  std::string(Verdict(m.ours.ns_per_update <= 0.5 * theirs)) + " / " +
                      Verdict(m.ours_rep.ns_per_update <= 0.5 * theirs)});
  const double update_only = m.curses_update_only.ns_per_update;
  rows.push_back({"Time per update, µs, ncurses' doupdate alone (cells already in)", "", "",
                  Number(update_only / 1000, 2), Ratio(m.ours.ns_per_update, update_only),
                  Ratio(m.ours_rep.ns_per_update, update_only), "", ""});
  rows.push_back(
      {"Frames shown right by a terminal emulator (libvterm)", shown(m.ours.verified),
       shown(m.ours_rep.verified), shown(m.curses.verified), "", "", "all",
       std::string(Verdict(all(m.ours.verified))) + " / " + Verdict(all(m.ours_rep.verified))});
  rows.push_back(
      {"Text bytes sent under the line-drawing set that it does not map",
       std::to_string(m.ours.stray), std::to_string(m.ours_rep.stray),
       std::to_string(m.curses.stray), "", "", "none",
       std::string(Verdict(m.ours.stray == 0)) + " / " + Verdict(m.ours_rep.stray == 0)});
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
  std::printf("| Part | kesmir, REP after UTF-8 off | on | ncurses |\n|---|---:|---:|---:|\n");
  static const char* kPartNames[] = {"glyphs (cells)",
                                     "colours (SGR)",
                                     "cursor motion",
                                     "erase (ECH, EL, ED)",
                                     "repeat (REP)",
                                     "scroll",
                                     "other (modes, character sets)"};
  for (int part = 0; part < Breakdown::kParts; ++part) {
    std::printf("| %s | %zu (%zu) | %zu (%zu) | %zu (%zu) |\n", kPartNames[part],
                m.ours.breakdown.bytes[part], m.ours.breakdown.count[part],
                m.ours_rep.breakdown.bytes[part], m.ours_rep.breakdown.count[part],
                m.curses.breakdown.bytes[part], m.curses.breakdown.count[part]);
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
      {"ncurses", &m.curses}, {"kesmir", &m.ours}, {"kesmir with REP after UTF-8 on", &m.ours_rep}};
  for (const auto& [name, figures] : sides) {
    if (!figures->first_mismatch.empty())
      std::printf("%s, first wrong frame: %s\n", name, figures->first_mismatch.c_str());
  }
  const std::pair<const char*, const Figures*> ours[] = {{"off", &m.ours}, {"on", &m.ours_rep}};
  for (const auto& [rep, figures] : ours) {
    const std::vector<std::size_t> larger = LargerThanCurses(*figures, m.curses);
    if (larger.empty()) continue;
    std::printf("Updates where kesmir (REP after UTF-8 %s) sends more:", rep);
    for (std::size_t i : larger)
      std::printf(" #%zu (%zu > %zu)", i, figures->bytes[i], m.curses.bytes[i]);
    std::printf("\n");
  }
}

// Every update's bytes on both sides (KESMIR_BENCH_DETAIL).
void PrintDetail(const Session& session, const Measured& m) {
  std::printf(
      "\n| # | kind | t ms | kesmir, REP after UTF-8 off | on | ncurses |\n"
      "|---:|---|---:|---:|---:|---:|\n");
  static const char* kKindNames[] = {"first", "move", "echo", ""};
  for (std::size_t i = 0; i < session.updates.size(); ++i) {
    std::printf("| %zu | %s | %lld | %zu | %zu | %zu |\n", i,
                kKindNames[static_cast<int>(session.updates[i].kind)],
                static_cast<long long>(session.updates[i].time_ms), m.ours.bytes[i],
                m.ours_rep.bytes[i], m.curses.bytes[i]);
  }
}

// The bytes of the updates asked for (KESMIR_BENCH_DUMP).
void PrintDumps(const Measured& m) {
  const std::vector<std::size_t> wanted = UpdatesToShow();
  const std::pair<const char*, const Figures*> sides[] = {
      {"kesmir, REP after UTF-8 off", &m.ours},
      {"kesmir, REP after UTF-8 on", &m.ours_rep},
      {"ncurses", &m.curses}};
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    for (const auto& [name, figures] : sides) {
      if (k >= figures->kept.size()) continue;
      std::printf("\n%s, update #%zu (%zu bytes):\n%s\n", name, wanted[k], figures->kept[k].size(),
                  testing::Visible(figures->kept[k]).c_str());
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
