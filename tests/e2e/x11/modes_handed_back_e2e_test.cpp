// The emulator's own modes handed back on every way out: the program may switch the keypad to
// application mode, ask for Alt as ESC, push the progressive keyboard protocol; after it has
// ended, by q or by Ctrl-C, each emulator must send for Delete, Insert, Ctrl+Delete, Alt+c, Esc,
// F1 and Down the very bytes it sent for them before the program started. The shell around
// the program reads them raw both times.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "visible.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

// A way out: the keys, in xdotool's names, and the exit status they end the program with.
struct WayOut {
  const char* name;
  const char* keys;
  int status;
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.name; }

std::string Hex(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

class ModesHandedBackE2eTest : public ProgramInEmulator,
                               public ::testing::WithParamInterface<std::tuple<Emulator, WayOut>> {
};

TEST_P(ModesHandedBackE2eTest, KeysSendWhatTheySentBefore) {
  const auto& [emulator, way_out] = GetParam();
  probe_keys_ = "Delete Insert ctrl+Delete alt+c Escape F1 Down";
  ASSERT_NO_FATAL_FAILURE(Start(emulator));
  if (IsSkipped()) return;  // the emulator is not installed
  const std::string before = ReadFile(dir_ / "keys-before");
  ASSERT_FALSE(before.empty());
  ASSERT_NO_FATAL_FAILURE(Type(way_out.keys));
  ASSERT_EQ(WaitForStatus(), way_out.status);
  ExpectModesRestored();
  const std::string after = ProbeKeys("after");
  EXPECT_EQ(Hex(after), Hex(before)) << "the keys' bytes after the program, and before it";
}

const WayOut kWaysOut[] = {{"Quit", "q", 0}, {"CtrlC", "ctrl+c", 255}};

// The terminal's own tab stops, autowrap and insert mode, as a user or a program before may
// have left them: after the program, by q or Ctrl-C, they are as they were, at any width. The
// shell around the program asks for them raw both times: the tab-stop report, autowrap's and
// insert mode's states (where the emulator answers), and where HT goes, HT after HT from column
// 1, which every emulator answers.
struct ModesCase {
  const char* name;
  const char* emulator;
  int columns;
  const char* left;  // printf's format: the state the shell leaves before the program
};
void PrintTo(const ModesCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kUsersOwn =
    "\\033[3g\\033[5G\\033H\\033[13G\\033H\\033[30G\\033H\\033[61G\\033H\\033[100G\\033H"
    "\\r\\033[?7l\\033[4h";

class ModesAsFoundE2eTest : public ProgramInEmulator,
                            public ::testing::WithParamInterface<std::tuple<ModesCase, WayOut>> {
 protected:
  // The shell lines that ask for the modes into modes-NAME.
  static std::string AskModes() {
    return "modes() {\n"
           "  saved=$(stty -g)\n"
           "  stty raw -echo min 0 time 5\n"
           "  : > modes-$1.new\n"
           "  printf '\\033[H\\033[2$w\\033[?7$p\\033[4$p'\n"
           "  i=0; while [ $i -lt 16 ]; do printf '\\t\\033[6n'; i=$((i+1)); done\n"
           "  printf '\\033[c'\n"
           "  while [ ! -s modes-$1.new ]; do cat >> modes-$1.new; done\n"
           "  cat >> modes-$1.new\n"
           "  stty \"$saved\"\n"
           "  mv modes-$1.new modes-$1\n"
           "}\n";
  }
};

TEST_P(ModesAsFoundE2eTest, TabStopsAutowrapAndInsertModeAreHandedBackAsFound) {
  const auto& [c, way_out] = GetParam();
  Emulator emulator = *FindEmulator(c.emulator);
  if (c.columns == 120) {
    emulator.arguments = [](const std::string& title, const std::string& command) {
      return std::vector<std::string>{"-T",        title,    "-tn", "xterm-256color",
                                      "-geometry", "120x25", "-fa", "DejaVu Sans Mono",
                                      "-fs",       "12",     "-e",  "sh",
                                      command};
    };
  }
  columns_ = c.columns;
  before_program_ = AskModes() + "printf '" + c.left + "'\nmodes before\n";
  // After the program ended: before its status is written, so WaitForStatus sees them done.
  after_program_ = "modes after\n";
  ASSERT_NO_FATAL_FAILURE(Start(emulator));
  if (IsSkipped()) return;  // the emulator is not installed
  ASSERT_NO_FATAL_FAILURE(Type(way_out.keys));
  ASSERT_EQ(WaitForStatus(), way_out.status);
  ExpectModesRestored();
  const std::string before = ReadFile(dir_ / "modes-before");
  ASSERT_NE(before.find('R'), std::string::npos)
      << "no cursor report: " << testing::Visible(before);
  EXPECT_EQ(testing::Visible(ReadFile(dir_ / "modes-after")), testing::Visible(before));
}

const ModesCase kModesCases[] = {
    {"XtermUsersOwn", "xterm", 80, kUsersOwn},
    {"XtermAsItStarts", "xterm", 80, ""},
    {"XtermWideUsersOwn", "xterm", 120, kUsersOwn},
    {"XtermWideAsItStarts", "xterm", 120, ""},
    {"StUsersOwn", "st", 80, kUsersOwn},
    {"MltermUsersOwn", "mlterm", 80, kUsersOwn},
    {"UrxvtUsersOwn", "urxvt", 80, kUsersOwn},
    {"KittyUsersOwn", "kitty", 80, kUsersOwn},
    {"ZuttyUsersOwn", "zutty", 80, kUsersOwn},
    {"AlacrittyUsersOwn", "alacritty", 80, kUsersOwn},
};

INSTANTIATE_TEST_SUITE_P(
    Emulators, ModesAsFoundE2eTest,
    ::testing::Combine(::testing::ValuesIn(kModesCases), ::testing::ValuesIn(kWaysOut)),
    [](const ::testing::TestParamInfo<std::tuple<ModesCase, WayOut>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) + "_" +
             std::get<1>(param_info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(
    Emulators, ModesHandedBackE2eTest,
    ::testing::Combine(::testing::ValuesIn(Emulators()), ::testing::ValuesIn(kWaysOut)),
    [](const ::testing::TestParamInfo<std::tuple<Emulator, WayOut>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) + "_" +
             std::get<1>(param_info.param).name;
    });

}  // namespace
}  // namespace kesmir::e2e::x11
