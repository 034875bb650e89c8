// Every picture of a session, rendered and read back cell by cell from a headless xterm.js.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/session.h"
#include "conversation.h"
#include "key_decoder.h"
#include "output_profile.h"
#include "record_for.h"
#include "renderer.h"
#include "terminal_profile.h"
#include "terminal_record.h"
#include "visible.h"

namespace kesmir {
namespace {

namespace fs = std::filesystem;
using bench::RecordReferenceSession;
using bench::Session;

// A colour as xterm.js keeps it: its mode (d default, p the 16-colour
// palette, P the 256-colour one, r 24-bit) and its value.
struct Colour {
  char mode = 'd';
  long value = -1;
  friend bool operator==(const Colour&, const Colour&) = default;
};
std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << c.mode << ' ' << c.value;
}

// One cell as cells.mjs prints it.
struct ShownCell {
  char32_t glyph = 0;
  int width = 1;
  Colour fg, bg;
  bool blink = false, bold = false, inverse = false, underline = false, italic = false, dim = false;
};

struct ShownScreen {
  int cursor_column = 0, cursor_row = 0;
  std::optional<bool> cursor_hidden;  // xterm.js may not say
  std::string reply;                  // what the terminal answered
  std::vector<ShownCell> cells;       // row by row
};

// The colour a terminal takes from SGR parameters as the colour table
// writes them: 3N/4N, 9N/10N, 38;5;N/48;5;N, 38;2;R;G;B/48;2;R;G;B.
Colour ColourOf(std::string_view params) {
  std::vector<long> numbers;
  std::istringstream in{std::string(params)};
  for (std::string part; std::getline(in, part, ';');) numbers.push_back(std::stol(part));
  if (numbers.size() == 5) return {'r', (numbers[2] << 16) | (numbers[3] << 8) | numbers[4]};
  if (numbers.size() == 3) return {'P', numbers[2]};
  if (numbers.size() != 1) return {'?', -1};
  const long n = numbers[0];
  if (n >= 100) return {'p', n - 100 + 8};
  if (n >= 90) return {'p', n - 90 + 8};
  return {'p', n % 10};
}

// What the DEC line-drawing set shows for each character it maps, as
// xterm draws it.
char32_t DecLineGlyph(char c) {
  static constexpr std::u32string_view kFrom5F =
      U"\u00A0\u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C"
      U"\u2514\u253C\u23BA\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2264\u2265"
      U"\u03C0\u2260\u00A3\u00B7";
  if (c < 0x5F || c > 0x7E) return static_cast<char32_t>(c);
  return kFrom5F[static_cast<std::size_t>(c - 0x5F)];
}

char32_t DecodeUtf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(std::uint8_t(bytes[i])); };
  switch (bytes.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return 0;
  }
}

// The character the terminal shows for a glyph of the profile's table.
char32_t Shows(const Glyph& glyph) {
  return glyph.lines ? DecLineGlyph(glyph.bytes[0]) : DecodeUtf8(glyph.text());
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// Where xterm.js and its script are; empty when this machine cannot run them.
std::string MissingXtermJs() {
  const std::string node = KESMIR_NODE;
  if (node.empty() || !fs::exists(node))
    return "node not found: install nodejs and npm (bash tools/setup-packages.sh)";
  const fs::path module =
      fs::path(KESMIR_XTERMJS_DIR) / "node_modules" / "@xterm" / "headless" / "package.json";
  if (!fs::exists(module))
    return "@xterm/headless not installed: run npm ci --prefix tests/xtermjs "
           "(bash tools/setup-packages.sh does)";
  return {};
}

// Runs cells.mjs over the updates and reads back what xterm.js shows after
// each; an empty list, with `error` said, when the script fails.
std::vector<ShownScreen> RunXtermJs(const std::vector<std::string>& updates, int columns, int rows,
                                    const std::string& name, std::string& error) {
  const fs::path input = fs::path(::testing::TempDir()) / ("xtermjs_" + name + ".bin");
  // Its complaints go apart from the cells, so that a warning of node's
  // cannot pass for one.
  const fs::path errors = fs::path(::testing::TempDir()) / ("xtermjs_" + name + ".err");
  {
    std::ofstream file(input, std::ios::binary);
    for (const std::string& update : updates) file << update.size() << '\n' << update;
  }
  const std::string command = std::string("'") + KESMIR_NODE + "' '" + KESMIR_XTERMJS_DIR +
                              "/cells.mjs' '" + input.string() + "' " + std::to_string(columns) +
                              " " + std::to_string(rows) + " 2>'" + errors.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    error = "could not start node";
    return {};
  }
  std::string text;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    text.append(buffer, n);
  const int status = pclose(pipe.release());
  std::ifstream complaints(errors);
  const std::string complained(std::istreambuf_iterator<char>(complaints), {});
  fs::remove(input);
  fs::remove(errors);
  if (status != 0) {
    const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    error = "cells.mjs failed (exit status " + std::to_string(exit_status) +
            "): " + complained.substr(0, 400);
    return {};
  }

  std::vector<ShownScreen> screens;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    if (line.rfind("update ", 0) == 0) {
      std::string word, hidden, reply;
      int index = 0;
      ShownScreen screen;
      fields >> word >> index >> screen.cursor_column >> screen.cursor_row >> hidden >> reply;
      if (hidden != "-") screen.cursor_hidden = hidden == "1";
      if (reply != "-") screen.reply = FromHex(reply);
      screen.cells.reserve(static_cast<std::size_t>(columns) * rows);
      screens.push_back(std::move(screen));
      continue;
    }
    if (screens.empty()) {
      error = "cells.mjs printed a cell before any update: " + line;
      return {};
    }
    ShownCell cell;
    unsigned long glyph = 0;
    int flags[6] = {};
    fields >> glyph >> cell.width >> cell.fg.mode >> cell.fg.value >> cell.bg.mode >> cell.bg.value;
    for (int& flag : flags) fields >> flag;
    if (!fields) {
      error = "cells.mjs printed a line not understood: " + line;
      return {};
    }
    cell.glyph = static_cast<char32_t>(glyph);
    cell.blink = flags[0] != 0;
    cell.bold = flags[1] != 0;
    cell.inverse = flags[2] != 0;
    cell.underline = flags[3] != 0;
    cell.italic = flags[4] != 0;
    cell.dim = flags[5] != 0;
    screens.back().cells.push_back(cell);
  }
  for (const ShownScreen& screen : screens)
    if (screen.cells.size() != static_cast<std::size_t>(columns) * rows) {
      error = "cells.mjs printed a screen of " + std::to_string(screen.cells.size()) + " cells";
      return {};
    }
  return screens;
}

// What is wrong with one cell against the look the console asks for, or
// nothing. A blank shows no foreground, so only its background and blink
// count; an erased cell holds no character and stands for a blank.
std::string CellFault(const ShownCell& got, Look want, const OutputProfile& profile) {
  std::ostringstream why;
  const char32_t glyph = got.glyph == 0 ? U' ' : got.glyph;
  const char32_t expected = Shows(profile.glyph_of(want));
  if (glyph != expected)
    why << "glyph U+" << std::hex << unsigned(glyph) << " for U+" << unsigned(expected) << std::dec
        << " (code " << int(CodeOf(want)) << "); ";
  if (got.width != 1) why << "width " << got.width << "; ";
  const Colour bg = ColourOf(profile.bg(BgOf(want)));
  if (!(got.bg == bg)) why << "background " << got.bg << " for " << bg << "; ";
  if (got.blink != BlinkOf(want)) why << "blink " << got.blink << "; ";
  if (got.inverse || got.underline || got.italic || got.dim) why << "other attributes; ";
  if (IsBlank(want)) return why.str();
  const Colour fg = ColourOf(profile.fg(FgOf(want)));
  if (!(got.fg == fg)) why << "foreground " << got.fg << " for " << fg << "; ";
  // Only eight colours make a bright foreground bold.
  const bool bold = profile.eight_colours() && FgOf(want) >= 8;
  if (got.bold != bold) why << "bold " << got.bold << "; ";
  return why.str();
}

// The cell at (column, row) of what xterm.js shows, counted from 1.
const ShownCell& CellAt(const ShownScreen& shown, int column, int row) {
  return shown.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

// Whether xterm.js shows rows 1..rows of the picture, and the cursor where
// the console has it (where those rows hold it).
::testing::AssertionResult ShowsPicture(const ShownScreen& shown, const Screen& screen,
                                        const CursorState& cursor, const OutputProfile& profile,
                                        int rows = kRows) {
  std::ostringstream report;
  int wrong = 0;
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const std::string fault =
          CellFault(CellAt(shown, column, row), profile.LookOf(screen.at(column, row)), profile);
      if (!fault.empty() && wrong++ < 8)
        report << "  (" << column << "," << row << ") " << fault << "\n";
    }
  const bool cursor_shows = cursor.visible && cursor.row <= rows;
  if (shown.cursor_hidden && *shown.cursor_hidden == cursor_shows)
    report << "  cursor " << (cursor_shows ? "hidden" : "shown") << "\n", ++wrong;
  if (cursor_shows && (shown.cursor_column != cursor.column || shown.cursor_row != cursor.row))
    report << "  cursor at (" << shown.cursor_column << "," << shown.cursor_row << ") for ("
           << cursor.column << "," << cursor.row << ")\n",
        ++wrong;
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " faults:\n" << report.str();
}

// The terminals, as the program itself judges them from what they say of
// themselves: xterm's terminfo entries, in a UTF-8 locale or not.
TerminalFacts Xterm(std::string term, int colours, bool utf8 = true, std::string colorterm = "") {
  TerminalFacts facts;
  facts.term = std::move(term);
  facts.colorterm = std::move(colorterm);
  facts.utf8 = utf8;
  facts.codeset = utf8 ? "UTF-8" : "ISO-8859-1";
  facts.terminfo_found = true;
  facts.terminfo_colors = colours;
  facts.terminfo_rep = true;
  facts.terminfo_bce = true;
  facts.terminfo_acsc = true;
  facts.terminfo_init_tabs = 8;
  facts.terminfo_ht = true;
  facts.terminfo_am = true;
  facts.terminfo_xenl = true;
  facts.terminfo_names = facts.term + "|xterm";
  return facts;
}

// 24-bit colour, and synchronized output around long updates, as kitty
// and wezterm say of themselves.
TerminalFacts TrueColourSync() {
  TerminalFacts facts = Xterm("xterm-256color", 256, true, "truecolor");
  facts.terminfo_sync = true;
  return facts;
}

// The Linux console: eight colours, the bright foregrounds by bold, erase
// in the background, no REP.
TerminalFacts LinuxConsole() {
  TerminalFacts facts = Xterm("linux", 8);
  facts.terminfo_rep = false;
  facts.terminfo_u8 = true;
  facts.terminfo_names = "linux|Linux console";
  return facts;
}

struct Terminal {
  const char* name;
  TerminalFacts facts;
  ColorMode colours;  // what the program must have made of it
  GlyphMode glyphs;
  bool sync = false;
};
void PrintTo(const Terminal& t, std::ostream* out) { *out << t.name; }

const Terminal kTerminals[] = {
    {"Xterm256Utf8", Xterm("xterm-256color", 256), ColorMode::k256, GlyphMode::kUnicode},
    {"TrueColourSync", TrueColourSync(), ColorMode::kTrueColor, GlyphMode::kUnicode, true},
    {"SixteenColours", Xterm("xterm-16color", 16), ColorMode::k16, GlyphMode::kUnicode},
    {"DecLineSet", Xterm("xterm-256color", 256, false), ColorMode::k256, GlyphMode::kDecGraphics},
    {"LinuxConsole", LinuxConsole(), ColorMode::k8, GlyphMode::kUnicode},
};

// What the terminal answered: REP after a UTF-8 glyph, and with it (as
// xterm.js answers) REP into the last column and synchronized output.
struct RepAfterUtf8 {
  const char* name;
  bool on;
  bool all_answers = false;
};
void PrintTo(const RepAfterUtf8& r, std::ostream* out) { *out << r.name; }
const RepAfterUtf8 kRepAfterUtf8[] = {
    {"RepAfterUtf8Off", false}, {"RepAfterUtf8On", true}, {"EveryAnswerYes", true, true}};

// The terminal's size: 80x25 shows the picture whole, 80x24 its rows 1-24.
struct Size {
  const char* name;
  int rows;
};
void PrintTo(const Size& s, std::ostream* out) { *out << s.name; }

const Session& ReferenceSession() {
  static const Session session = RecordReferenceSession();
  return session;
}

// The bytes of every update of a session, then those that hand the
// terminal back and a shell's prompt after them.
std::vector<std::string> SessionBytes(Renderer& renderer, const Session& session) {
  std::vector<std::string> updates;
  for (const auto& update : session.updates) {
    std::string out;
    renderer.Render(update.screen, update.cursor, out);
    updates.push_back(std::move(out));
  }
  updates.push_back(renderer.LeaveSequence() + "$ ");
  return updates;
}

// Handed back after the prompt "$ ": the shell writes from column 1 of the
// last row in the terminal's own colours, the rest of that row blank in
// them too; above it rows 1-24 of the last picture stay, moved up a row to
// make room where the terminal has only 24.
::testing::AssertionResult HandsBack(const ShownScreen& after, const Screen& last,
                                     const OutputProfile& profile, int terminal_rows) {
  std::ostringstream report;
  const int moved_up = kRows - terminal_rows;
  if (after.cursor_column != 3 || after.cursor_row != terminal_rows)
    report << "  the prompt ends at (" << after.cursor_column << "," << after.cursor_row << ")\n";
  if (after.cursor_hidden.value_or(false)) report << "  the cursor is hidden\n";
  for (int row = 1; row < terminal_rows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const std::string fault = CellFault(CellAt(after, column, row),
                                          profile.LookOf(last.at(column, row + moved_up)), profile);
      if (!fault.empty()) report << "  (" << column << "," << row << ") " << fault << "\n";
    }
  for (int column = 1; column <= kColumns; ++column) {
    const ShownCell& got = CellAt(after, column, terminal_rows);
    const char32_t want = column == 1 ? U'$' : U' ';
    if ((got.glyph == 0 ? U' ' : got.glyph) != want || got.fg.mode != 'd' || got.bg.mode != 'd' ||
        got.blink || got.bold || got.inverse)
      report << "  the shell's row at column " << column << " is not the prompt or a plain blank\n";
  }
  if (report.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after leaving:\n" << report.str().substr(0, 2000);
}

// What the key decoder makes of the terminal's answer: its events, and any
// keys (there should be none).
std::vector<TerminalEvent> Decode(const TerminalRecord& record, const std::string& answer,
                                  std::vector<InputEvent>& keys) {
  KeyDecoder decoder(record);
  std::vector<TerminalEvent> events;
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size(), 0, keys,
               events);
  decoder.Tick(1000, keys, events);
  return events;
}

// Skipped, saying why, where xterm.js cannot run.
class NeedsXtermJs : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingXtermJs();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

class XtermJsTest : public NeedsXtermJs,
                    public ::testing::WithParamInterface<std::tuple<Terminal, RepAfterUtf8, Size>> {
};
using XtermJsProbeTest = NeedsXtermJs;

// Every update of the reference session (the menu and its highlight, each
// command's screen scrolled by its echo, the about screen, every frame of
// the help animation), then the bytes that hand the terminal back and what
// a shell writes next.
TEST_P(XtermJsTest, EveryPictureOfTheSessionShowsExactly) {
  const auto& [terminal, rep, size] = GetParam();
  const TerminalProfile chosen = ChooseProfile(terminal.facts);
  ASSERT_EQ(std::tuple(chosen.colors, chosen.glyphs, chosen.sync),
            std::tuple(terminal.colours, terminal.glyphs, terminal.sync))
      << "the program judged the terminal otherwise";
  const OutputProfile profile(chosen);
  TerminalRecord record = testing::RecordFor(chosen, rep.on);
  if (rep.all_answers) record.rep_to_last_column = record.synchronized_output = Answer::kYes;
  Renderer renderer(record, kColumns, size.rows);
  const int rows = renderer.visible_rows();

  const Session& session = ReferenceSession();
  ASSERT_GT(session.updates.size(), 40u);
  const std::vector<std::string> updates = SessionBytes(renderer, session);

  std::string error;
  const std::vector<ShownScreen> shown =
      RunXtermJs(updates, kColumns, size.rows,
                 std::string(terminal.name) + "_" + rep.name + "_" + size.name, error);
  ASSERT_EQ(shown.size(), updates.size()) << error;
  for (std::size_t i = 0; i < session.updates.size(); ++i) {
    const auto& update = session.updates[i];
    ASSERT_TRUE(ShowsPicture(shown[i], update.screen, update.cursor, profile, rows))
        << "update " << i << " at " << update.time_ms << " ms";
  }

  EXPECT_TRUE(HandsBack(shown.back(), session.updates.back().screen, profile, size.rows));
}

// The REP probe, sent as the program sends it, just before the first
// picture: xterm.js answers with the cursor after the repeated glyph, the
// key decoder takes that answer as the probe's report and no key, and the
// picture leaves nothing of the probe on the screen.
TEST_F(XtermJsProbeTest, AnswersThatItRepeatsAUtf8GlyphAndThePictureCoversTheProbe) {
  TerminalRecord record;
  record.facts = kTerminals[0].facts;
  record.profile = ChooseProfile(record.facts);
  const std::string probe = RepProbe(record.profile);
  ASSERT_FALSE(probe.empty());
  record.rep_after_utf8 = Answer::kAwaited;

  const auto& first = ReferenceSession().updates.front();
  Renderer renderer(record);
  std::string out = probe;
  renderer.Render(first.screen, first.cursor, out);
  std::string error;
  const std::vector<ShownScreen> shown = RunXtermJs({out}, kColumns, kRows, "probe", error);
  ASSERT_EQ(shown.size(), 1u) << error;
  EXPECT_TRUE(ShowsPicture(shown[0], first.screen, first.cursor, OutputProfile(record.profile)));

  const std::string& reply = shown[0].reply;
  std::vector<InputEvent> keys;
  const std::vector<TerminalEvent> events = Decode(record, reply, keys);
  EXPECT_TRUE(keys.empty()) << "the answer was taken as keys: " << testing::Visible(reply);
  ASSERT_EQ(events.size(), 1u) << testing::Visible(reply);
  EXPECT_EQ(events[0].kind, TerminalEvent::Kind::kCursorReport);
  EXPECT_TRUE(RepProbeWorked(events[0])) << testing::Visible(reply);
}

std::string CaseName(const ::testing::TestParamInfo<XtermJsTest::ParamType>& param_info) {
  return std::string(std::get<0>(param_info.param).name) + "_" +
         std::get<1>(param_info.param).name + "_" + std::get<2>(param_info.param).name;
}

// Every terminal with REP after UTF-8 off and on, at 80x25; and at 80x24,
// where the picture's last row is not shown, with REP after UTF-8 on.
INSTANTIATE_TEST_SUITE_P(Terminals, XtermJsTest,
                         ::testing::Combine(::testing::ValuesIn(kTerminals),
                                            ::testing::ValuesIn(kRepAfterUtf8),
                                            ::testing::Values(Size{"Rows25", kRows})),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(TopRows, XtermJsTest,
                         ::testing::Combine(::testing::ValuesIn(kTerminals),
                                            ::testing::Values(kRepAfterUtf8[1]),
                                            ::testing::Values(Size{"Rows24", kRows - 1})),
                         CaseName);

}  // namespace
}  // namespace kesmir
