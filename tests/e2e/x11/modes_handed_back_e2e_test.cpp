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

INSTANTIATE_TEST_SUITE_P(
    Emulators, ModesHandedBackE2eTest,
    ::testing::Combine(::testing::ValuesIn(Emulators()), ::testing::ValuesIn(kWaysOut)),
    [](const ::testing::TestParamInfo<std::tuple<Emulator, WayOut>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) + "_" +
             std::get<1>(param_info.param).name;
    });

}  // namespace
}  // namespace kesmir::e2e::x11
