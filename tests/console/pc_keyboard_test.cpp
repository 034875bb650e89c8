// The PC keyboard's names: each code a key gives has one name, and the name
// gives the code back.
#include "kesmir/pc_keyboard.h"

#include <gtest/gtest.h>

namespace kesmir::testing {
namespace {

// Every code a key gives under some modifiers, by the name KeyName gives it,
// comes back from KeyNamed: the names and the codes are one table read
// both ways. Characters that type themselves are named as themselves and
// left out here.
TEST(PcKeyboardTest, EveryNamedCodeComesBackFromItsName) {
  int named = 0;
  for (const PcKey* key : pc::AllKeys()) {
    for (const Key code : {key->plain, key->shift, key->ctrl, key->alt}) {
      if (code == pc::kNoKey) continue;
      const std::string name = KeyName(code);
      if (code.code > ' ' && code.code != 0x7F) continue;
      SCOPED_TRACE(name);
      const std::optional<Key> back = KeyNamed(name);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(KeyName(*back), name);
      ++named;
    }
  }
  EXPECT_GT(named, 150);  // the table was walked, not skipped
}

TEST(PcKeyboardTest, NamesAreReadWhateverTheirCaseAndModifiers) {
  const std::pair<const char*, const char*> cases[] = {
      {"shift+f3", "Shift+F3"},
      {"CTRL+HOME", "Ctrl+Home"},
      {"alt+x", "Alt+X"},
      {"Ctrl+a", "Ctrl+A"},
      {"Shift+Tab", "Shift+Tab"},
      {"pgdn", "PgDn"},
      // Held together, Alt wins over Ctrl, as the keyboard gives it.
      {"Ctrl+Alt+Del", "Alt+Del"},
  };
  for (const auto& [text, name] : cases) {
    SCOPED_TRACE(text);
    const std::optional<Key> key = KeyNamed(text);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(KeyName(*key), name);
  }
}

// Ctrl-Break taken as a key has a name of its own, though no column of the
// tables gives its code.
TEST(PcKeyboardTest, CtrlBreakTakenAsAKeyIsNamed) {
  EXPECT_EQ(KeyName(pc::kCtrlBreak), "Ctrl+Break");
  EXPECT_EQ(KeyName(Key::Extended(200)), "E200");
}

TEST(PcKeyboardTest, ANameNoKeyHasGivesNothing) {
  for (const char* text : {"", "F13", "Shift+", "Shift+Shift", "Ctrl+1", "Alt+Keypad0", "Dwon"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(KeyNamed(text).has_value());
  }
}

}  // namespace
}  // namespace kesmir::testing
