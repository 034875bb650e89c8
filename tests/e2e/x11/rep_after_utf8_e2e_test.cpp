// REP after a UTF-8 glyph, in a real xterm: xterm repeats a UTF-8 glyph, so the probe sent with
// the first picture is answered with a cursor report (xterm's private form, with the page after
// the column), and the updates after it repeat runs of line glyphs with REP instead of sending
// each glyph again; pictures drawn so read back from xterm glyph for glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "emulator.h"
#include "kesmir/cp437.h"
#include "record_for.h"
#include "renderer.h"
#include "rep_bytes.h"
#include "rep_probe_script.h"
#include "scratch_dir.h"
#include "screen_test.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

class RepAfterUtf8E2eTest : public ProgramInEmulator {};

TEST_F(RepAfterUtf8E2eTest, XtermsAnswerTurnsItOnForTheUpdatesAfterTheFirstPicture) {
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator("xterm")));
  if (IsSkipped()) return;  // the emulator is not installed
  const std::size_t first = Output().size();
  ASSERT_NO_FATAL_FAILURE(Type("F1"));  // the about screen: rows of double lines
  EXPECT_GT(RepsAfterUtf8(Output().substr(first)), 0)
      << "the about screen's lines were sent glyph by glyph: the probe's answer was not taken";
}

// xterm itself, on the shared virtual display, running a script of the test's own.
class XtermRunsAScript : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdpyinfo", "xterm"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " not found";
    display_ = VirtualDisplay::Shared().Name();
    if (display_.empty()) GTEST_SKIP() << VirtualDisplay::Shared().Failure();
    dir_ = scratch_.path();
    ASSERT_FALSE(dir_.empty()) << "cannot make a scratch folder";
  }

  // Runs `script` in an 80x25 xterm in a UTF-8 locale, with `options`
  // besides, until the script ends (20 s at most).
  void Run(const fs::path& script, const std::string& options = "") const {
    RunCommand("LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY=" + display_ +
                   " timeout 20 xterm -geometry 80x25 " + options + " -e " +
                   Quote(script.string()) + " >/dev/null 2>&1",
               30);
  }

  std::string display_;
  testing::ScratchDir scratch_{"xterm"};
  fs::path dir_;
};

class XtermRepProbeE2eTest : public XtermRunsAScript {};

TEST_F(XtermRepProbeE2eTest, XtermRepeatsAUtf8Glyph) {
  Run(WriteProbeScript(dir_));
  const ProbeAnswers answers = WaitForProbeAnswers(dir_, 1000);
  ASSERT_TRUE(answers.finished) << "the probe script did not finish in xterm";
  ASSERT_TRUE(answers.probe.has_value()) << "xterm did not answer the probe";
  EXPECT_EQ(answers.probe->column, 3);
  EXPECT_TRUE(RepProbeWorked(*answers.probe));
}

// The text of a row as xterm shows it: UTF-8, blanks at the end dropped.
std::string ExpectedRow(const Screen& screen, int row, const TerminalProfile& profile) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell cell = testing::SeenAs(screen.at(column, row), profile).cell;
    const bool blank = IsBlankCode(cell.code);
    AppendUtf8(text, blank ? U' ' : kCp437ToUnicode[cell.code]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class XtermPictureE2eTest : public XtermRunsAScript {};

// Pictures drawn with REP after UTF-8 glyphs in a real xterm, each read back by xterm's own
// print-screen (CSI i, to a printer command that keeps it): every glyph where it belongs.
// libvterm, where it is built in, is shown them too. xterm wraps as its terminfo says (`am`,
// `xenl`), so glyphs for column 1 go straight after those in the last column.
TEST_F(XtermPictureE2eTest, XtermShowsPicturesDrawnWithRepAfterUtf8) {
  TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false, true};
  profile.wraps = true;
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
  testing::Emulator emulator(80, 25);
  Screen screen = testing::BlankScreen(testing::Attr(1, 7));
  for (int step = 0; step < 40; ++step) {
    for (int change = pick(1, 6); change > 0; --change) {
      const Cell cell{kCodes[pick(0, std::size(kCodes) - 1)],
                      static_cast<std::uint8_t>(pick(0, 127))};
      const int row = pick(1, kRows - 1), first = pick(1, kColumns);
      for (int c = first; c <= std::min(kColumns, first + pick(0, 60)); ++c)
        screen.at(c, row) = cell;
    }
    if (pick(0, 1) == 0) {  // a box from edge to edge, as the program's screens have
      const Cell edge{kCodes[pick(0, std::size(kCodes) - 1)],
                      static_cast<std::uint8_t>(pick(0, 127))};
      const Cell inside{kCodes[pick(0, std::size(kCodes) - 1)],
                        static_cast<std::uint8_t>(pick(0, 127))};
      const int top = pick(1, kRows - 2), bottom = pick(top + 1, kRows - 1);
      for (int row = top; row <= bottom; ++row)
        for (int c = 1; c <= kColumns; ++c)
          screen.at(c, row) = c == 1 || c == kColumns || pick(0, 3) == 0 ? edge : inside;
    }
    const std::size_t before = bytes.size();
    renderer.Render(screen, CursorState{1, 1, false}, bytes);
    emulator.Feed(std::string_view(bytes).substr(before));
    if (testing::kHaveLibvterm) {
      EXPECT_TRUE(testing::ShowsScreen(emulator, screen, profile)) << "libvterm, step " << step;
    }
    if (step % 8 == 7) {
      bytes += "\x1b[i";  // print the screen
      printed.push_back(screen);
    }
  }
  // Each print (a printer command of its own) done before the next pictures go out, so the
  // prints land in order. Output as sent, as the program has it in raw mode (no LF to CR LF).
  const fs::path print = dir_ / "print", done = dir_ / "done";
  std::ofstream script(dir_ / "show.sh");
  script << "#!/bin/sh\nstty -opost\n";
  for (std::size_t k = 0, at = 0; k < printed.size(); ++k) {
    const std::size_t end = bytes.find("\x1b[i", at) + 3;
    const fs::path part = dir_ / ("part" + std::to_string(k));
    std::ofstream(part, std::ios::binary) << bytes.substr(at, end - at);
    script << "cat '" << part.string() << "'\nsleep 0.3\n";
    at = end;
  }
  script << "touch '" << done.string() << "'\n";
  script.close();
  fs::permissions(dir_ / "show.sh", fs::perms::owner_all);
  Run(dir_ / "show.sh", "-u8 -xrm " + Quote("XTerm*printerCommand: cat >> " + print.string()) +
                            " -xrm 'XTerm*printAttributes: 0'");
  ASSERT_TRUE(fs::exists(done)) << "xterm did not run the pictures";
  std::ifstream in(print);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), printed.size() * kRows) << "one printed screen for each asked";
  for (std::size_t k = 0; k < printed.size(); ++k) {
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(lines[k * kRows + row - 1], ExpectedRow(printed[k], row, profile))
          << "picture " << k << ", row " << row;
    }
  }
}

}  // namespace
}  // namespace kesmir::e2e::x11
