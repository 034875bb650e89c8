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
#include <tuple>

#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

enum class Act { kStartsTheDrop, kOpensTheHelp, kQuitsOnQuit, kBreaks };

// A key in xdotool's names, and what it does in the menu.
struct TypedKey {
  const char* name;
  Act act;
};

void PrintTo(const TypedKey& k, std::ostream* out) { *out << k.name; }

using KeyCase = std::tuple<Emulator, TypedKey>;

std::string CaseName(const ::testing::TestParamInfo<KeyCase>& param_info) {
  std::string name =
      std::string(std::get<0>(param_info.param).name) + "_" + std::get<1>(param_info.param).name;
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
  const auto& [emulator, key] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(emulator));
  if (IsSkipped()) return;  // the emulator is not installed
  switch (key.act) {
    case Act::kStartsTheDrop:
      ExpectStartsTheDrop(key.name);
      break;
    case Act::kOpensTheHelp:
      ExpectOpensTheHelp(key.name);
      break;
    case Act::kQuitsOnQuit:
      ExpectQuitsOnQuit(key.name);
      break;
    case Act::kBreaks:
      ExpectBreaks(key.name);
      break;
  }
  if (fs::exists(dir_ / "status")) ExpectModesRestored();
}

// Every key, in every emulator.
const TypedKey kKeys[] = {
    {"Delete", Act::kStartsTheDrop},
    {"Insert", Act::kStartsTheDrop},
    {"ctrl+Delete", Act::kStartsTheDrop},
    {"alt+c", Act::kStartsTheDrop},
    {"F1", Act::kOpensTheHelp},
    {"Escape", Act::kQuitsOnQuit},
    {"ctrl+c", Act::kBreaks},
};

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorKeysE2eTest,
                         ::testing::Combine(::testing::ValuesIn(Emulators()),
                                            ::testing::ValuesIn(kKeys)),
                         CaseName);

}  // namespace
}  // namespace kesmir::e2e::x11
