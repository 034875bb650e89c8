// The program's pictures in real emulators, pixel for pixel. Each picture the console model
// holds is first drawn in the emulator's window by the plainest bytes there are (the cursor
// placed before each row, every cell's colours and glyph in full: no tab, no repeat, no wrap,
// no erase) and its screenshot kept; then the program itself runs in
// that window, and the menu, a command's screen, its echo, the about screen and every one of
// the 35 steps of the help animation must look exactly the same. zutty, for one, does not move
// an HT on from a tab stop it was given, and does not conceal; what the program uses there it
// must have asked about.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "conversation.h"
#include "expected_screens.h"
#include "key_decoder.h"
#include "output_profile.h"
#include "record_for.h"
#include "renderer.h"
#include "terminal_profile.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

// The help animation's steps, as the console model shows them after F1 and Enter: every frame
// from the first of the animation on until it waits for its last key.
std::vector<Expected> HelpSteps() {
  ScriptedBackend backend;
  backend.Extended(scan::kF1).Char(keycode::kEnter);
  testing::RunMenuProgram(backend);
  std::vector<Expected> steps;
  const auto& frames = backend.frames();
  // The menu and the about screen come first; the input's end after the last step.
  for (std::size_t i = 2; i + 1 < frames.size(); ++i)
    steps.push_back(Expected{frames[i].screen, frames[i].cursor});
  return steps;
}

// The pictures the tests look for: the menu, command C's screen, its echo, its about screen,
// F1's about screen, then the help animation's steps.
constexpr std::size_t kHelpStepsFrom = 5;
std::vector<Expected> Pictures() {
  std::vector<Expected> pictures;
  for (const char* keys : {"", "c", "c x", "c x enter", "f1"}) {
    const std::optional<Expected> expected = ExpectedAfter(keys);
    if (!expected) return {};
    pictures.push_back(*expected);
  }
  const std::vector<Expected> help = HelpSteps();
  pictures.insert(pictures.end(), help.begin(), help.end());
  return pictures;
}

// A file made where the shell waits for it.
void Touch(const fs::path& path) { std::ofstream made(path); }

// A picture drawn the plainest way, each cell in the look the profile gives it and with its
// glyph's bytes (from the line-drawing set where the program takes it from there: xterm draws
// that set's lines itself, not from the font).
std::string PlainPicture(const Expected& picture, const OutputProfile& profile) {
  std::string out = "\x1b[?25l";
  if (profile.switches_sets() && !profile.sets_by_g0()) out += "\x1b)0";
  for (int row = 1; row <= kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + "H";
    for (int column = 1; column <= kColumns; ++column) {
      const Look look = profile.LookOf(picture.screen.at(column, row));
      const SgrNeed need = profile.NeedOf(look);
      out += "\x1b[0;";
      if (!need.blank) out += std::string(profile.fg(need.fg)) + ";";
      if (need.bold) out += "1;";
      if (need.blink) out += "5;";
      out += std::string(profile.bg(need.bg)) + "m";
      const Glyph& glyph = profile.glyph_of(look);
      if (!glyph.lines) {
        out += glyph.text();
      } else if (profile.sets_by_g0()) {
        out += "\x1b(0" + std::string(glyph.text()) + "\x1b(B";
      } else {
        out += "\x0e" + std::string(glyph.text()) + "\x0f";
      }
    }
  }
  out += "\x1b[0m";
  if (picture.cursor.visible) {
    out += "\x1b[" + std::to_string(picture.cursor.row) + ";" +
           std::to_string(picture.cursor.column) + "H\x1b[?25h";
  }
  return out;
}

// Where two screenshots of one window differ, in pixels; empty where they do not.
std::string Difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return "the window's size changed";
  int left = a.width, right = -1, top = a.height, bottom = -1;
  long pixels = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * a.width + x);
      if (a.rgb.compare(at, 3, b.rgb, at, 3) == 0) continue;
      ++pixels;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (pixels == 0) return {};
  std::ostringstream what;
  // Cells of the 80x25 grid the window holds, nearly.
  what << pixels << " pixels differ, around cells (" << left * kColumns / a.width + 1 << ","
       << top * kRows / a.height + 1 << ") to (" << right * kColumns / a.width + 1 << ","
       << bottom * kRows / a.height + 1 << ")";
  return what.str();
}

// An emulator, and whether it answers that it knows synchronized output (mode 2026): only
// there may the program send CSI ? 2026 h, as no terminfo entry here names Sync.
struct PicturesCase {
  const char* emulator;
  bool answers_2026;
};
void PrintTo(const PicturesCase& c, std::ostream* out) { *out << c.emulator; }

// The pixels of a screenshot that show neither `before` nor `after` there: how many and where,
// or nothing.
std::string PixelsOfNeither(const Picture& shot, const Picture& before, const Picture& after) {
  if (shot.rgb.size() != before.rgb.size() || shot.rgb.size() != after.rgb.size())
    return "the window's size changed";
  Picture neither = shot;
  for (std::size_t at = 0; at < shot.rgb.size(); at += 3)
    if (shot.rgb.compare(at, 3, before.rgb, at, 3) == 0 ||
        shot.rgb.compare(at, 3, after.rgb, at, 3) == 0)
      neither.rgb.replace(at, 3, after.rgb, at, 3);
  return Difference(neither, after);
}

class PicturesE2eTest : public ProgramInEmulator,
                        public ::testing::WithParamInterface<PicturesCase> {
 protected:
  // A screenshot once the window has shown the same for a while: the emulator has drawn all
  // it was sent.
  std::optional<Picture> SteadyShot() const {
    std::optional<Picture> last = Shot();
    for (int tries = 0; tries < 40 && last; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      std::optional<Picture> now = Shot();
      if (now && now->rgb == last->rgb) return now;
      last = std::move(now);
    }
    return std::nullopt;
  }

  // The pictures, drawn plainly before the program starts, one after another as the test asks
  // for each (go-N), and their screenshots into `plain_`. The profile is the one the program
  // takes there: the shell first tells the terminal's TERM and COLORTERM (into `facts_`).
  // `then_shell` runs after the last picture, and `then_steps` meanwhile.
  void DrawPlainly(const std::vector<Expected>& pictures, const std::string& then_shell = "",
                   const std::function<void()>& then_steps = {}) {
    before_program_ =
        "echo \"$TERM $COLORTERM\" > terminal\n"
        "k=0\n"
        "while :; do\n"
        "  while [ ! -e go-$k ]; do sleep 0.02; done\n"
        "  [ -e picture-$k ] || break\n"
        "  cat picture-$k\n"
        "  touch shown-$k\n"
        "  k=$((k+1))\n"
        "done\n" +
        then_shell + "printf '\\033[0m\\033[2J\\033[H\\033[?25h'\n";
    before_program_steps_ = [this, pictures, then_steps] {
      ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / "terminal"); }, 15000));
      std::istringstream said(ReadFile(dir_ / "terminal"));
      std::string term, colorterm;
      said >> term >> colorterm;
      facts_ = testing::FactsOfTerm(term);
      facts_.colorterm = colorterm;
      const OutputProfile profile(ChooseProfile(facts_));
      for (std::size_t k = 0; k <= pictures.size(); ++k) {
        const std::string n = std::to_string(k);
        if (k < pictures.size()) {
          std::ofstream(dir_ / ("picture-" + n), std::ios::binary)
              << PlainPicture(pictures[k], profile);
        }
        Touch(dir_ / ("go-" + n));
        if (k == pictures.size()) break;
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / ("shown-" + n)); }, 10000));
        std::optional<Picture> shot = SteadyShot();
        ASSERT_TRUE(shot) << "picture " << k << " never stood still";
        plain_.push_back(std::move(*shot));
      }
      if (then_steps) {
        ASSERT_NO_FATAL_FAILURE(then_steps());
      }
    };
  }

  // The program's picture as `plain_[plain]` shows; where not, both are kept in the scratch
  // folder as PPM (KESMIR_E2E_KEEP=1 keeps it for a look).
  void ExpectShows(std::size_t plain, const std::string& what) {
    const std::optional<Picture> shot = SteadyShot();
    ASSERT_TRUE(shot) << what << " never stood still";
    const std::string difference = Difference(*shot, plain_.at(plain));
    EXPECT_EQ(difference, "") << GetParam().emulator << ": " << what;
    if (difference.empty()) return;
    const std::string n = std::to_string(plain);
    for (const auto& [name, picture] : {std::pair{"shown-", &*shot}, {"plain-", &plain_[plain]}})
      std::ofstream(dir_ / (name + n + ".ppm"), std::ios::binary)
          << "P6\n"
          << picture->width << " " << picture->height << "\n255\n"
          << picture->rgb;
  }

  std::vector<Picture> plain_;
  TerminalFacts facts_;
};

TEST_P(PicturesE2eTest, EveryPictureAndEveryHelpStepIsExact) {
  const std::vector<Expected> pictures = Pictures();
  ASSERT_EQ(pictures.size(), kHelpStepsFrom + 35) << "the help animation's steps";
  const std::vector<Expected> help(pictures.begin() + kHelpStepsFrom, pictures.end());
  DrawPlainly(pictures);
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator(GetParam().emulator)));
  if (IsSkipped()) return;  // the emulator is not installed, or cannot start here
  ASSERT_EQ(plain_.size(), pictures.size());

  ExpectShows(0, "the menu");
  ASSERT_NO_FATAL_FAILURE(Type("c"));
  ExpectShows(1, "command C's screen");
  ASSERT_NO_FATAL_FAILURE(Type("x"));
  ExpectShows(2, "its echo, the picture scrolled");
  ASSERT_NO_FATAL_FAILURE(Type("Return"));
  ExpectShows(3, "the about screen");
  ASSERT_NO_FATAL_FAILURE(Type("Return"));
  ExpectShows(0, "the menu again");
  ASSERT_NO_FATAL_FAILURE(Type("F1"));
  ExpectShows(4, "the about screen before the help");

  // The animation as it runs: every step must be seen whole in some screenshot.
  std::vector<bool> seen(help.size(), false);
  ASSERT_NO_FATAL_FAILURE(Press("Return"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(18500);
  while (std::chrono::steady_clock::now() < until) {
    const std::optional<Picture> shot = Shot();
    if (!shot) continue;
    for (std::size_t k = 0; k < help.size(); ++k)
      if (!seen[k] && shot->rgb == plain_[kHelpStepsFrom + k].rgb) seen[k] = true;
  }
  for (std::size_t k = 0; k < help.size(); ++k)
    EXPECT_TRUE(seen[k]) << GetParam().emulator << ": help step " << k + 1 << " never shown whole";
  ExpectShows(pictures.size() - 1, "the help's last picture");
  ASSERT_NO_FATAL_FAILURE(Type("Return"));
  ExpectShows(0, "the menu after the help");
  ASSERT_NO_FATAL_FAILURE(Type("q"));
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
  EXPECT_EQ(Output().find("\x1b[?2026h") != std::string::npos, GetParam().answers_2026)
      << "synchronized output, and whether the emulator answered for it";
}

// The program's own bytes for the pictures above, sent through a line of 11.5 KB/s one update
// after another, with what the emulator answered to the opening: no screenshot taken meanwhile
// shows a pixel that neither the picture before nor the one after has there. (The cursor is
// left out: its block goes where the drawing goes.)
TEST_P(PicturesE2eTest, OverASlowLineNoScreenshotShowsACellOfNeitherPicture) {
  std::vector<Expected> pictures = Pictures();
  ASSERT_GT(pictures.size(), kHelpStepsFrom);
  for (Expected& picture : pictures) picture.cursor.visible = false;
  // The menu, command C, its echo, its about screen, the menu again, F1's about screen, the help.
  std::vector<std::size_t> shown = {0, 1, 2, 3, 0, 4};
  for (std::size_t k = kHelpStepsFrom; k < pictures.size(); ++k) shown.push_back(k);
  const std::string then_shell =
      "while [ ! -e opening ]; do sleep 0.02; done\n"
      "saved=$(stty -g)\n"
      "stty raw -echo min 0 time 5\n"
      ": > answers.new\n"
      "cat opening\n"
      "while [ ! -s answers.new ]; do cat >> answers.new; done\n"
      "cat >> answers.new\n"
      "mv answers.new answers\n"
      "j=0\n"
      "while :; do\n"
      "  while [ ! -e go-update-$j ]; do sleep 0.02; done\n"
      "  [ -e update-$j ] || break\n"
      "  python3 -c 'import os, sys, time\n"
      "data = open(sys.argv[1], \"rb\").read()\n"
      "for at in range(0, len(data), 115):\n"
      "    os.write(1, data[at:at + 115])\n"
      "    time.sleep(0.01)' update-$j\n"
      "  touch sent-update-$j\n"
      "  j=$((j+1))\n"
      "done\n"
      "stty \"$saved\"\n";
  const auto then_steps = [&] {
    TerminalRecord record;
    record.facts = facts_;
    record.profile = ChooseProfile(facts_);
    Conversation conversation(record);
    std::string opening;
    for (const Utterance& said : conversation.Opening(kColumns)) opening += said.bytes;
    conversation.Asked(Conversation::Clock::now());
    std::ofstream(dir_ / "opening", std::ios::binary) << opening;
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / "answers"); }, 10000));
    const std::string answers = ReadFile(dir_ / "answers");
    KeyDecoder decoder(record);
    std::vector<InputEvent> keys;
    std::vector<TerminalEvent> events;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(answers.data()), answers.size(), 0, keys,
                 events);
    std::string replies;
    for (const TerminalEvent& event : events)
      if (const std::optional<Utterance> reply = conversation.Take(event)) replies += reply->bytes;
    conversation.Expire(Conversation::Clock::time_point::max());
    Renderer renderer(record);
    // Before the first update: the last picture drawn plainly, less what the opening erased.
    const std::optional<Picture> opened = SteadyShot();
    ASSERT_TRUE(opened);
    plain_.push_back(*opened);
    std::size_t before = plain_.size() - 1;
    for (std::size_t u = 0; u <= shown.size(); ++u) {
      const std::string n = std::to_string(u);
      if (u == shown.size()) {
        Touch(dir_ / ("go-update-" + n));
        break;
      }
      const Expected& picture = pictures[shown[u]];
      std::string update = u == 0 ? replies : "";
      renderer.Render(picture.screen, picture.cursor, update);
      std::ofstream(dir_ / ("update-" + n), std::ios::binary) << update;
      Touch(dir_ / ("go-update-" + n));
      while (!fs::exists(dir_ / ("sent-update-" + n))) {
        const std::optional<Picture> shot = Shot();
        if (!shot) continue;
        const std::string neither = PixelsOfNeither(*shot, plain_[before], plain_[shown[u]]);
        ASSERT_EQ(neither, "") << GetParam().emulator << ", update " << u << " of " << update.size()
                               << " bytes";
      }
      const std::optional<Picture> whole = SteadyShot();
      ASSERT_TRUE(whole) << "update " << u << " never stood still";
      ASSERT_EQ(Difference(*whole, plain_[shown[u]]), "") << "update " << u << " drawn whole";
      before = shown[u];
    }
  };
  DrawPlainly(pictures, then_shell, then_steps);
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator(GetParam().emulator)));
  if (IsSkipped()) return;  // the emulator is not installed, or cannot start here
  ASSERT_NO_FATAL_FAILURE(Type("q"));
  EXPECT_EQ(WaitForStatus(), 0);
}

// zutty is where HT went wrong, and alacritty 0.11 lacks synchronized output that its name
// was once taken to promise. These emulators draw each frame from their cells: an incremental
// one (xterm) leaves the parts of glyphs that overhang their cells as the order of drawing had
// them, which no two ways of drawing share pixel for pixel.
INSTANTIATE_TEST_SUITE_P(Emulators, PicturesE2eTest,
                         ::testing::Values(PicturesCase{"zutty", false},
                                           PicturesCase{"kitty", true},
                                           PicturesCase{"alacritty", false}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.emulator);
                         });

}  // namespace
}  // namespace kesmir::e2e::x11
