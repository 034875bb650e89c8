/*
 * Checks how a line of words is parsed into timed keys for a scripted run. Words are split at
 * white space; a word may carry `*` with a count or `@` with a time. The result holds either the
 * keys or an error text, so the tests ask ok() before they look at the keys.
 */
#include "key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesmir::testing {
namespace {

using shot::ParseKeyScript;
using shot::ScriptKey;

// The three helpers build expected keys: the leading flag marks a Break, which carries an empty
// Key, and a time left out is 0.
ScriptKey Ch(std::uint8_t code, std::int64_t at = 0) { return {false, Key::Char(code), at}; }
ScriptKey Ext(std::uint8_t s, std::int64_t at = 0) { return {false, Key::Extended(s), at}; }
ScriptKey Brk(std::int64_t at = 0) { return {true, Key{}, at}; }

struct ScriptCase {
  const char* text;
  std::vector<ScriptKey> keys;
};

TEST(KeyScriptTest, WordsBecomeKeysInOrder) {
  // In "**2" the first star is the key and the second starts the count, giving two stars; "@*2"
  // works the same way.
  const ScriptCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"Down Down Enter", {Ext(scan::kDown), Ext(scan::kDown), Ch(13)}},
      {"F1 enter", {Ext(scan::kF1), Ch(13)}},
      {"UP pgdn F10 F12 home END", {Ext(72), Ext(81), Ext(68), Ext(134), Ext(71), Ext(79)}},
      {"Esc Escape Tab Space Backspace Return", {Ch(27), Ch(27), Ch(9), Ch(' '), Ch(8), Ch(13)}},
      // One character is itself, case kept, even where it could be a name.
      {"q Q ; < & * @ 7", {Ch('q'), Ch('Q'), Ch(';'), Ch('<'), Ch('&'), Ch('*'), Ch('@'), Ch('7')}},
      {"Down*3", {Ext(80), Ext(80), Ext(80)}},
      {"**2 @*2", {Ch('*'), Ch('*'), Ch('@'), Ch('@')}},
      {"Break q", {Brk(), Ch('q')}},
      // Held keys, by the keyboard's names for them.
      {"Shift+F3 ctrl+home ALT+x Shift+Tab ShiftTab",
       {Ext(86), Ext(119), Ext(45), Ext(scan::kShiftTab), Ext(scan::kShiftTab)}},
      {"\tDown\n\nq  ", {Ext(80), Ch('q')}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto script = ParseKeyScript(c.text);
    ASSERT_TRUE(script.ok()) << script.error;
    EXPECT_EQ(script.keys, c.keys);
  }
}

TEST(KeyScriptTest, TimesAreNeverEarlierThanTheKeyBefore) {
  // A key without a time takes that of the key before, and an earlier time is raised to it: b@1000
  // after a@2000 is due at 2000. Repeats from one word share its time.
  const ScriptCase cases[] = {
      {"Enter@9000", {Ch(13, 9000)}},
      {"F1 Enter@500 x", {Ext(59, 0), Ch(13, 500), Ch('x', 500)}},
      {"a@2000 b@1000 c@3000", {Ch('a', 2000), Ch('b', 2000), Ch('c', 3000)}},
      {"Down*2@100", {Ext(80, 100), Ext(80, 100)}},
      {"Break@40", {Brk(40)}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto script = ParseKeyScript(c.text);
    ASSERT_TRUE(script.ok()) << script.error;
    EXPECT_EQ(script.keys, c.keys);
  }
}

TEST(KeyScriptTest, AWordItCannotReadIsNamedInTheError) {
  // Each pair is a script and what its error must contain. "Down Dwon" shows that the failing word
  // is named, not the first. Counts of 0 or 1000000 are refused like malformed ones, and the last
  // time has 20 digits, more than a signed 64-bit number holds.
  const std::pair<const char*, const char*> cases[] = {
      {"Down Dwon", "\"Dwon\""}, {"F13", "\"F13\""},
      {"Ctrl+1", "\"Ctrl+1\""},  // a key held so that it has no code
      {"Shift+", "\"Shift+\""},  {"hello", "\"hello\""},
      {"Down*0", "Down*0"},      {"Down*x", "Down*x"},
      {"Down*", "Down*"},        {"Down*1000000", "Down*1000000"},
      {"q@-5", "q@-5"},          {"q@", "q@"},
      {"q@1.5", "q@1.5"},        {"q@99999999999999999999", "q@99999999999999999999"},
  };
  for (const auto& [text, named] : cases) {
    SCOPED_TRACE(text);
    const auto script = ParseKeyScript(text);
    EXPECT_FALSE(script.ok());
    EXPECT_NE(script.error.find(named), std::string::npos) << script.error;
  }
  // An unknown name is answered with the names there are.
  EXPECT_NE(ParseKeyScript("Dwon").error.find("PgDn"), std::string::npos);
}

}  // namespace
}  // namespace kesmir::testing
