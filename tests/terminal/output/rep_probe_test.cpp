// The REP probe: its bytes in an emulator, how its answer is judged, and
// in real terminals: xterm repeats a UTF-8 glyph, tmux does not.
#include "rep_probe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cp437.h"
#include "emulator.h"
#include "record_for.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

TerminalEvent Report(int row, int column) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kCursorReport;
  event.row = row;
  event.column = column;
  return event;
}

TEST(RepProbeTest, OnlyTheCursorAfterTheRepeatedGlyphShowsRepWorking) {
  struct Case {
    TerminalEvent event;
    bool worked;
  };
  TerminalEvent attributes;
  attributes.kind = TerminalEvent::Kind::kDeviceAttributes;
  const Case cases[] = {
      {Report(1, 3), true},                        // glyph and its repeat written
      {Report(1, 2), false},                       // the repeat dropped (tmux)
      {Report(2, 3), false},                       // not the probe's row
      {Report(1, 4), false}, {attributes, false},  // no cursor report at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepProbeWorked(c.event), c.worked)
        << "row " << c.event.row << " column " << c.event.column;
  }
}

TEST(RepProbeTest, SentOnlyWhereRepAndUtf8GlyphsCanMeet) {
  TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false};
  EXPECT_EQ(RepProbe(profile), RepProbe());
  profile.rep = false;
  EXPECT_EQ(RepProbe(profile), "");
  profile.rep = true;
  profile.glyphs = GlyphMode::kDecGraphics;
  EXPECT_EQ(RepProbe(profile), "");
}

TEST(RepProbeTest, AsksForTheCursorReportThatCannotBeTakenForAKey) {
  EXPECT_TRUE(RepProbe().ends_with("\x1b[?6n"));
  EXPECT_EQ(RepProbe().rfind("\x1b[H", 0), 0u) << "from the home cell, wherever the cursor was";
}

#if defined(KESMIR_HAVE_VTERM)
// libvterm repeats UTF-8 glyphs, and the first picture leaves nothing of
// the probe.
TEST(RepProbeTest, FirstPictureOverwritesTheProbe) {
  const TerminalProfile profile{ColorMode::k16, GlyphMode::kUnicode, true, true, false, true};
  testing::Emulator emulator(80, 25);
  emulator.Feed("\x1b[41mleft by the shell");
  emulator.Feed(RepProbe());
  EXPECT_EQ(emulator.CursorColumn(), 3);
  EXPECT_EQ(emulator.RowText(1).substr(0, 6), "══");
  const TerminalRecord record = testing::RecordFor(profile);
  Renderer renderer(record);
  Screen screen = testing::BlankScreen(testing::Attr(1, 7));
  testing::Paint(screen, 1, 1, "\xCD\xCD menu", testing::Attr(7, 0));
  std::string out;
  renderer.Render(screen, CursorState{1, 1, false}, out);
  emulator.Feed(out);
  EXPECT_TRUE(testing::ShowsScreen(emulator, screen, profile));
}
#endif

// ------------------------------------------------------ real terminals

bool Have(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A script that sends the probe to the terminal it runs in and writes its
// answer (up to the final R; empty where none came) to `answer`, then,
// to see where the cursor went even where the probe's report is not
// answered, the answer to a plain cursor report (CSI 6 n) to `plain`.
std::filesystem::path WriteProbeScript(const std::filesystem::path& dir) {
  std::ostringstream octal;
  for (unsigned char c : RepProbe()) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\%03o", c);
    octal << buffer;
  }
  const std::string answer = (dir / "answer").string(), plain = (dir / "plain").string();
  const std::filesystem::path script = dir / "probe.sh";
  std::ofstream(script) << "#!/bin/bash\n"
                        << "stty raw -echo\n"
                        << "printf '" << octal.str() << "'\n"
                        << "IFS= read -r -d R -t 2 answer\n"
                        << "printf '\\033[6n'\n"
                        << "IFS= read -r -d R -t 2 plain\n"
                        << "stty sane\n"
                        << "printf '%s' \"$answer\" > '" << answer << "'\n"
                        << "printf '%s' \"$plain\" > '" << plain << ".tmp'\n"
                        << "mv '" << plain << ".tmp' '" << plain << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// The cursor report in `answer` (ESC [ ? r ; c [; p] or without the ?).
std::optional<TerminalEvent> ParseReport(const std::string& answer) {
  std::size_t at = answer.find("\x1b[");
  if (at == std::string::npos) return std::nullopt;
  at += 2;
  if (at < answer.size() && answer[at] == '?') ++at;
  int row = 0, column = 0;
  if (std::sscanf(answer.c_str() + at, "%d;%d", &row, &column) != 2) return std::nullopt;
  return Report(row, column);
}

std::optional<std::string> WaitForFile(const std::filesystem::path& path,
                                       std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(path)) {
      std::ifstream in(path);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

class RealTerminalProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kesmir-rep-probe-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    script_ = WriteProbeScript(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Waits for the script; false where it did not finish.
  bool Finished() { return WaitForFile(dir_ / "plain", std::chrono::seconds(15)).has_value(); }
  // The report that answered the probe, and the plain one after it.
  std::optional<TerminalEvent> Probe() { return Read(dir_ / "answer"); }
  std::optional<TerminalEvent> Plain() { return Read(dir_ / "plain"); }
  static std::optional<TerminalEvent> Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return ParseReport(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  std::filesystem::path dir_, script_;
};

TEST_F(RealTerminalProbeTest, TmuxDropsRepAfterAUtf8Glyph) {
  if (!Have("tmux")) GTEST_SKIP() << "tmux not found";
  const std::string socket = "r14-probe-" + std::to_string(getpid());
  const std::string start = "tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 25 '" +
                            script_.string() + "; sleep 2'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  const bool finished = Finished();
  std::system(("tmux -L " + socket + " kill-server >/dev/null 2>&1").c_str());
  ASSERT_TRUE(finished) << "the probe script did not finish in tmux";
  // tmux 3.3a leaves CSI ? 6 n unanswered: no answer, no REP after UTF-8.
  const std::optional<TerminalEvent> probe = Probe();
  if (probe) {
    EXPECT_FALSE(RepProbeWorked(*probe));
  }
  const std::optional<TerminalEvent> plain = Plain();
  ASSERT_TRUE(plain.has_value()) << "tmux sent no cursor report";
  EXPECT_EQ(plain->column, 2) << "the repeat was dropped";
}

// An X server of our own on one display, for as long as the test runs.
class Xvfb {
 public:
  explicit Xvfb(int display) : name_(":" + std::to_string(display)) {
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    up_ = pid_ > 0 && WaitForFile(socket, std::chrono::seconds(10)).has_value();
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool up() const { return up_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
  bool up_ = false;
};

TEST_F(RealTerminalProbeTest, XtermRepeatsAUtf8Glyph) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb not found";
  if (!Have("xterm")) GTEST_SKIP() << "xterm not found";
  bool finished = false;
  {
    const Xvfb server(87);
    ASSERT_TRUE(server.up()) << "Xvfb did not start on " << server.name();
    const std::string run = "DISPLAY=" + server.name() + " timeout 20 xterm -geometry 80x25 -e '" +
                            script_.string() + "' >/dev/null 2>&1 &";
    std::system(run.c_str());
    finished = Finished();
  }
  ASSERT_TRUE(finished) << "the probe script did not finish in xterm";
  const std::optional<TerminalEvent> probe = Probe();
  ASSERT_TRUE(probe.has_value()) << "xterm did not answer the probe";
  EXPECT_EQ(probe->column, 3);
  EXPECT_TRUE(RepProbeWorked(*probe));
}

// The text of a row as xterm shows it: UTF-8, blanks at the end dropped.
std::string ExpectedRow(const Screen& screen, int row, const TerminalProfile& profile) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell cell = testing::SeenAs(screen.at(column, row), profile).cell;
    const bool blank = cell.code == 0 || cell.code == 32 || cell.code == 255;
    testing::Emulator::AppendUtf8(text, blank ? U' ' : kCp437ToUnicode[cell.code]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Pictures drawn with REP after UTF-8 glyphs in a real xterm, each read
// back by xterm's own print-screen (CSI i, to a printer command that keeps
// it): every glyph where it belongs.
TEST(RealTerminalPictureTest, XtermShowsPicturesDrawnWithRepAfterUtf8) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb not found";
  if (!Have("xterm")) GTEST_SKIP() << "xterm not found";
  char name[] = "/tmp/kesmir-xterm-picture-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path dir = name;
  const TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false, true};
  const TerminalRecord record = testing::RecordFor(profile, true);
  Renderer renderer(record);
  std::mt19937 random(1405u);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  static constexpr std::uint8_t kCodes[] = {205, 196, 176, 177, 178, 219,
                                            186, 179, 254, 'q', 'A', 32};
  std::vector<Screen> printed;
  std::string bytes;
#if defined(KESMIR_HAVE_VTERM)
  testing::Emulator emulator(80, 25);
#endif
  Screen screen = testing::BlankScreen(testing::Attr(1, 7));
  for (int step = 0; step < 40; ++step) {
    for (int change = pick(1, 6); change > 0; --change) {
      const Cell cell{kCodes[pick(0, std::size(kCodes) - 1)],
                      static_cast<std::uint8_t>(pick(0, 127))};
      const int row = pick(1, kRows - 1), first = pick(1, kColumns);
      for (int c = first; c <= std::min(kColumns, first + pick(0, 60)); ++c)
        screen.at(c, row) = cell;
    }
    const std::size_t before = bytes.size();
    renderer.Render(screen, CursorState{1, 1, false}, bytes);
#if defined(KESMIR_HAVE_VTERM)
    emulator.Feed(std::string_view(bytes).substr(before));
    EXPECT_TRUE(testing::ShowsScreen(emulator, screen, profile)) << "libvterm, step " << step;
#endif
    if (step % 8 == 7) {
      bytes += "\x1b[i";  // print the screen
      printed.push_back(screen);
    }
  }
  // Each print (a printer command of its own) done before the next
  // pictures go out, so the prints land in order. Output as sent, as the
  // program has it in raw mode (no LF to CR LF).
  const std::filesystem::path print = dir / "print", done = dir / "done";
  std::ofstream script(dir / "show.sh");
  script << "#!/bin/sh\nstty -opost\n";
  for (std::size_t k = 0, at = 0; k < printed.size(); ++k) {
    const std::size_t end = bytes.find("\x1b[i", at) + 3;
    const std::filesystem::path part = dir / ("part" + std::to_string(k));
    std::ofstream(part, std::ios::binary) << bytes.substr(at, end - at);
    script << "cat '" << part.string() << "'\nsleep 0.3\n";
    at = end;
  }
  script << "touch '" << done.string() << "'\n";
  script.close();
  std::filesystem::permissions(dir / "show.sh", std::filesystem::perms::owner_all);
  {
    const Xvfb server(88);
    ASSERT_TRUE(server.up()) << "Xvfb did not start on " << server.name();
    const std::string run =
        "LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY=" + server.name() +
        " timeout 20 xterm -u8 -geometry 80x25 -xrm 'XTerm*printerCommand: cat >> " +
        print.string() + "' -xrm 'XTerm*printAttributes: 0' -e '" + (dir / "show.sh").string() +
        "' >/dev/null 2>&1";
    std::system(run.c_str());
  }
  ASSERT_TRUE(std::filesystem::exists(done)) << "xterm did not run the pictures";
  std::ifstream in(print);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  if (!std::getenv("KESMIR_KEEP")) std::filesystem::remove_all(dir);
  ASSERT_EQ(lines.size(), printed.size() * kRows) << "one printed screen for each asked";
  for (std::size_t k = 0; k < printed.size(); ++k) {
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(lines[k * kRows + row - 1], ExpectedRow(printed[k], row, profile))
          << "picture " << k << ", row " << row;
    }
  }
}

}  // namespace
}  // namespace kesmir
