// The emulator's own modes handed back on every way out: the program may switch the keypad to
// application mode, ask for Alt as ESC, push the progressive keyboard protocol; after it has
// ended, by q or by Ctrl-C, each emulator must send for Delete, Insert, Ctrl+Delete, Alt+c, Esc,
// F1 and Down the very bytes it sent for them before the program started. The shell around
// the program reads them raw both times.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

struct WayOut {
  const char* emulator;
  const char* name;
  const char* keys;  // xdotool's names
  int status;
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.emulator << " " << c.name; }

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
                               public ::testing::WithParamInterface<WayOut> {};

TEST_P(ModesHandedBackE2eTest, KeysSendWhatTheySentBefore) {
  const WayOut& c = GetParam();
  probe_keys_ = "Delete Insert ctrl+Delete alt+c Escape F1 Down";
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator(c.emulator)));
  if (IsSkipped()) return;  // the emulator is not installed
  const std::string before = ReadFile(dir_ / "keys-before");
  ASSERT_FALSE(before.empty());
  ASSERT_NO_FATAL_FAILURE(Type(c.keys));
  ASSERT_EQ(WaitForStatus(), c.status);
  ExpectModesRestored();
  const std::string after = ProbeKeys("after");
  EXPECT_EQ(Hex(after), Hex(before)) << "the keys' bytes after the program, and before it";
}

const WayOut kWaysOut[] = {
    {"xterm", "Quit", "q", 0},  {"xterm", "CtrlC", "ctrl+c", 255},
    {"st", "Quit", "q", 0},     {"st", "CtrlC", "ctrl+c", 255},
    {"mlterm", "Quit", "q", 0}, {"mlterm", "CtrlC", "ctrl+c", 255},
    {"urxvt", "Quit", "q", 0},  {"urxvt", "CtrlC", "ctrl+c", 255},
    {"kitty", "Quit", "q", 0},  {"kitty", "CtrlC", "ctrl+c", 255},
};

INSTANTIATE_TEST_SUITE_P(Emulators, ModesHandedBackE2eTest, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& param_info) {
                           return std::string(param_info.param.emulator) + "_" +
                                  param_info.param.name;
                         });

}  // namespace
}  // namespace kesmir::e2e::x11
