// The program in a real xterm that sends 8-bit controls (eightBitControl): its answers start
// with CSI as the byte 9B and its keys with CSI 9B or SS3 8F, in UTF-8 as in ISO-8859-1. The
// answers must be taken as answers and the keys as keys: Up (onto Quit), Down, Up and Enter
// then end the program with 0. A 9B or 8F dropped leaves the A of Up or the B of Down to run
// command A or B; an answer read as keys has its `;` open the about screen.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

std::vector<std::string> EightBitXtermArguments(const std::string& title,
                                                const std::string& command) {
  return {"-T",        title,   "-tn",  "xterm-256color",
          "-geometry", "80x25", "-fa",  "DejaVu Sans Mono",
          "-fs",       "12",    "-xrm", "XTerm*eightBitControl: true",
          "-e",        "sh",    command};
}

struct EightBitCase {
  const char* name;
  Emulator emulator;
  const char* locale;  // where the machine must have it, as locale -a names it
};
void PrintTo(const EightBitCase& c, std::ostream* out) { *out << c.name; }

const EightBitCase kCases[] = {
    {"Utf8", {"xterm with 8-bit controls", "xterm", EightBitXtermArguments, ""}, ""},
    {"Latin1",
     {"xterm with 8-bit controls in ISO-8859-1", "xterm", EightBitXtermArguments,
      "LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1"},
     "en_US.iso88591"},
};

class EightBitControlsE2eTest : public ProgramInEmulator,
                                public ::testing::WithParamInterface<EightBitCase> {};

TEST_P(EightBitControlsE2eTest, AnswersAreAnswersAndKeysAreKeys) {
  const EightBitCase& c = GetParam();
  if (*c.locale != '\0' &&
      RunCommand("locale -a | grep -qix '" + std::string(c.locale) + "'").status != 0)
    GTEST_SKIP() << "no " << c.locale << " locale (bash tools/setup-packages.sh makes it)";
  // Down before the program, outside keypad mode: xterm's 8-bit CSI B.
  probe_keys_ = "Down";
  ASSERT_NO_FATAL_FAILURE(Start(c.emulator));
  if (IsSkipped()) return;  // xterm is not installed
  ASSERT_EQ(::testing::PrintToString(ReadFile(dir_ / "keys-before")),
            ::testing::PrintToString(std::string("\x9b"
                                                 "B")))
      << "xterm does not send 8-bit controls here";
  ASSERT_NO_FATAL_FAILURE(Type("Up Down Up"));
  ASSERT_TRUE(Running()) << "a key ended the program";
  ASSERT_NO_FATAL_FAILURE(Type("Return"));
  const std::optional<int> status = WaitForStatus();
  ASSERT_EQ(status, 0) << "an answer or a key was read as other keys";
  ExpectModesRestored();
  // After the program, in the modes it found: Down as before.
  EXPECT_EQ(::testing::PrintToString(ProbeKeys("after")),
            ::testing::PrintToString(std::string("\x9b"
                                                 "B")));
}

INSTANTIATE_TEST_SUITE_P(Locales, EightBitControlsE2eTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EightBitCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e::x11
