// The menu's keys typed into real emulators (xterm, st, mlterm, urxvt, kitty) on a virtual X
// display: each key, in the bytes that emulator sends for it, acts as its PC key.
//
// Delete, Insert, Ctrl+Delete and Alt+letter are keys without a character: after one the menu
// drops every key until Up, Down or F1. So the key, then q, must leave the program running with
// the screen unchanged, and Down then q must end it with status 0; a key that was lost lets
// the q quit at once, one read as F1 or as a letter puts up another screen that q cannot leave.
// F1 opens the help, which starts with the about screen. Esc ends the menu's key loop as Enter
// does: on Quit it ends the program with 0. Ctrl-C ends it with 255 after writing ^C.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

enum class Act { kStartsTheDrop, kOpensTheHelp, kQuitsOnQuit, kBreaks };

struct KeyCase {
  const char* emulator;
  const char* key;  // in xdotool's names
  Act act;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.emulator << " " << c.key; }

std::string CaseName(const ::testing::TestParamInfo<KeyCase>& info) {
  std::string name = std::string(info.param.emulator) + "_" + info.param.key;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The bytes a new screen takes at least; the highlight moving or a key's echo take far fewer.
constexpr long kNewScreenBytes = 1000;

class EmulatorKeysE2eTest : public ProgramInEmulator,
                            public ::testing::WithParamInterface<KeyCase> {
 protected:
  void ExpectStartsTheDrop(const std::string& key) {
    const long before = Written();
    ASSERT_NO_FATAL_FAILURE(Type(key));
    ASSERT_TRUE(Running()) << key << " ended the program";
    EXPECT_LT(Written() - before, kNewScreenBytes) << key << " put up another screen";
    ASSERT_NO_FATAL_FAILURE(Type("q"));
    ASSERT_TRUE(Running()) << "q after " << key << " quit: " << key << " did not start the drop";
    EXPECT_LT(Written() - before, kNewScreenBytes) << key << " q put up another screen";
    ASSERT_NO_FATAL_FAILURE(Type("Down"));
    EXPECT_GT(Written(), before) << "Down after the drop did not move the highlight";
    ASSERT_NO_FATAL_FAILURE(Type("q"));
    EXPECT_EQ(WaitForStatus(), 0) << "q after Down did not quit";
  }

  void ExpectOpensTheHelp(const std::string& key) {
    const std::size_t shown = TextOf(Output()).size();
    ASSERT_NO_FATAL_FAILURE(Type(key));
    ASSERT_TRUE(Running()) << key << " ended the program";
    EXPECT_NE(TextOf(Output()).find("Orvalune", shown), std::string::npos)
        << key << " did not put up the about screen the help starts with";
  }

  void ExpectQuitsOnQuit(const std::string& key) {
    ASSERT_NO_FATAL_FAILURE(Type("Up"));  // onto Quit
    ASSERT_TRUE(Running());
    ASSERT_NO_FATAL_FAILURE(Type(key));
    EXPECT_EQ(WaitForStatus(), 0) << key << " on Quit did not end the program";
  }

  void ExpectBreaks(const std::string& key) {
    ASSERT_NO_FATAL_FAILURE(Type(key));
    EXPECT_EQ(WaitForStatus(), 255);
    // ^C is the last text written; at most blanks follow it.
    const std::string text = TextOf(Output());
    const std::size_t caret = text.rfind("^C");
    ASSERT_NE(caret, std::string::npos) << "no ^C written";
    EXPECT_EQ(text.find_first_not_of(' ', caret + 2), std::string::npos)
        << "text after ^C: " << text.substr(caret + 2);
  }
};

TEST_P(EmulatorKeysE2eTest, ActsAsItsPcKey) {
  const KeyCase& c = GetParam();
  const Emulator* emulator = FindEmulator(c.emulator);
  ASSERT_NE(emulator, nullptr);
  ASSERT_NO_FATAL_FAILURE(Start(*emulator));
  if (IsSkipped()) return;  // the emulator is not installed
  switch (c.act) {
    case Act::kStartsTheDrop:
      ExpectStartsTheDrop(c.key);
      break;
    case Act::kOpensTheHelp:
      ExpectOpensTheHelp(c.key);
      break;
    case Act::kQuitsOnQuit:
      ExpectQuitsOnQuit(c.key);
      break;
    case Act::kBreaks:
      ExpectBreaks(c.key);
      break;
  }
  if (fs::exists(dir_ / "status")) ExpectModesRestored();
}

constexpr Act kDrop = Act::kStartsTheDrop;
constexpr Act kHelp = Act::kOpensTheHelp;
constexpr Act kQuit = Act::kQuitsOnQuit;
constexpr Act kBreak = Act::kBreaks;

// Every emulator, every key.
const KeyCase kCases[] = {
    {"xterm", "Delete", kDrop},   {"xterm", "Insert", kDrop},  {"xterm", "ctrl+Delete", kDrop},
    {"xterm", "alt+c", kDrop},    {"xterm", "F1", kHelp},      {"xterm", "Escape", kQuit},
    {"xterm", "ctrl+c", kBreak},

    {"st", "Delete", kDrop},      {"st", "Insert", kDrop},     {"st", "ctrl+Delete", kDrop},
    {"st", "alt+c", kDrop},       {"st", "F1", kHelp},         {"st", "Escape", kQuit},
    {"st", "ctrl+c", kBreak},

    {"mlterm", "Delete", kDrop},  {"mlterm", "Insert", kDrop}, {"mlterm", "ctrl+Delete", kDrop},
    {"mlterm", "alt+c", kDrop},   {"mlterm", "F1", kHelp},     {"mlterm", "Escape", kQuit},
    {"mlterm", "ctrl+c", kBreak},

    {"urxvt", "Delete", kDrop},   {"urxvt", "Insert", kDrop},  {"urxvt", "ctrl+Delete", kDrop},
    {"urxvt", "alt+c", kDrop},    {"urxvt", "F1", kHelp},      {"urxvt", "Escape", kQuit},
    {"urxvt", "ctrl+c", kBreak},

    {"kitty", "Delete", kDrop},   {"kitty", "Insert", kDrop},  {"kitty", "ctrl+Delete", kDrop},
    {"kitty", "alt+c", kDrop},    {"kitty", "F1", kHelp},      {"kitty", "Escape", kQuit},
    {"kitty", "ctrl+c", kBreak},
};

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorKeysE2eTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace kesmir::e2e::x11
