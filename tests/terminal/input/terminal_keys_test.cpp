// The keys of each real terminal, as its terminfo entry on this machine
// describes it, through the tokenizer and the key table: read whole, byte
// by byte and split at every point.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "decoding.h"
#include "key_decoder.h"
#include "terminal_record.h"

namespace kesmir {
namespace {

using testing::DecodePieces;
using testing::ExpectEverySplit;
using testing::FactsOf;
using testing::NameOf;

struct TerminalKeyCase {
  const char* term;  // TERM
  bool protocol;     // the progressive keyboard protocol was pushed
  const char* key;   // what was pressed
  std::string_view bytes;
  const char* expected;  // as testing::Describe writes it
};

void PrintTo(const TerminalKeyCase& c, std::ostream* os) {
  *os << c.term << (c.protocol ? " (protocol) " : " ") << c.key << ": "
      << testing::Printable(c.bytes);
}

class TerminalKeysTest : public ::testing::TestWithParam<TerminalKeyCase> {
 protected:
  void SetUp() override {
    const std::optional<TerminalFacts> facts = FactsOf(GetParam().term);
    if (!facts) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
    record_.facts = *facts;
    record_.facts.utf8 = true;  // the tests run in the C locale
    record_.keyboard_protocol = GetParam().protocol ? Answer::kYes : Answer::kNotAsked;
  }
  testing::DecoderFactory Factory() const {
    return [this] { return KeyDecoder(record_); };
  }
  TerminalRecord record_;
};

TEST_P(TerminalKeysTest, DecodesWholeAndSplit) {
  const TerminalKeyCase& c = GetParam();
  ExpectEverySplit(Factory(), c.bytes, c.expected);
  // A complete key waits for nothing; only a trailing ESC waits.
  if (!c.bytes.ends_with("\x1b")) {
    bool at_once = false;
    DecodePieces(Factory(), {c.bytes}, &at_once);
    EXPECT_TRUE(at_once) << "something was left waiting";
  }
}

const TerminalKeyCase kCases[] = {
    // st: its keys outside keypad mode and, after smkx, those terminfo names.
    {"st-256color", false, "Delete", "\x1b[P", "E83"},
    {"st-256color", false, "Delete keypad mode", "\x1b[3~", "E83"},
    {"st-256color", false, "Insert", "\x1b[4h", "E82"},
    {"st-256color", false, "Insert keypad mode", "\x1b[2~", "E82"},
    {"st-256color", false, "Ctrl Delete", "\x1b[M", "E147"},
    {"st-256color", false, "Ctrl Delete then q", "\x1b[Mq", "E147 C113"},
    {"st-256color", false, "Ctrl Delete keypad mode", "\x1b[3;5~", "E147"},
    {"st-256color", false, "Shift Delete", "\x1b[2K", "E83"},
    {"st-256color", false, "Ctrl Insert", "\x1b[L", "E146"},
    {"st-256color", false, "Shift Insert", "\x1b[4l", "E82"},
    {"st-256color", false, "Shift Home", "\x1b[2J", "E71"},
    {"st-256color", false, "Ctrl End", "\x1b[J", "E117"},
    {"st-256color", false, "Shift End", "\x1b[K", "E79"},
    {"st-256color", false, "Home", "\x1b[H", "E71"},
    {"st-256color", false, "Home keypad mode", "\x1b[1~", "E71"},
    {"st-256color", false, "End", "\x1b[4~", "E79"},
    {"st-256color", false, "F1", "\x1bOP", "E59"},
    {"st-256color", false, "Ctrl F1", "\x1b[1;5P", "E94"},
    {"st-256color", false, "Alt c",
     "\x1b"
     "c",
     "E46"},
    {"st-256color", false, "Esc", "\x1b", "C27"},
    {"stterm-256color", false, "Delete", "\x1b[P", "E83"},
    // xterm: metaSendsEscape on, so Alt+c is ESC c; 8-bit meta is a letter.
    {"xterm-256color", false, "Delete", "\x1b[3~", "E83"},
    {"xterm-256color", false, "Insert", "\x1b[2~", "E82"},
    {"xterm-256color", false, "Ctrl Delete", "\x1b[3;5~", "E147"},
    {"xterm-256color", false, "Alt c",
     "\x1b"
     "c",
     "E46"},
    {"xterm-256color", false, "Alt c as 8 bit meta", "\xc3\xa3", ""},
    {"xterm-256color", false, "F1", "\x1bOP", "E59"},
    {"xterm-256color", false, "F1 as CSI P", "\x1b[P", "E59"},
    {"xterm-256color", false, "Shift F1", "\x1b[1;2P", "E84"},
    {"xterm-256color", false, "Home", "\x1bOH", "E71"},
    {"xterm-256color", false, "Alt Tab", "\x1b\t", "E165"},
    {"xterm-256color", false, "mouse report", "\x1b[M !!q", "C113"},
    {"xterm-256color", false, "Esc", "\x1b", "C27"},
    // mlterm
    {"mlterm", false, "Delete", "\x1b[3~", "E83"},
    {"mlterm", false, "Ctrl Delete", "\x1b[3;5~", "E147"},
    {"mlterm", false, "Alt c",
     "\x1b"
     "c",
     "E46"},
    {"mlterm", false, "F1", "\x1bOP", "E59"},
    // rxvt-unicode
    {"rxvt-unicode-256color", false, "Delete", "\x1b[3~", "E83"},
    {"rxvt-unicode-256color", false, "Ctrl Delete", "\x1b[3^", "E147"},
    {"rxvt-unicode-256color", false, "Shift Delete", "\x1b[3$", "E83"},
    {"rxvt-unicode-256color", false, "Alt Delete", "\x1b\x1b[3~", "E163"},
    {"rxvt-unicode-256color", false, "Insert", "\x1b[2~", "E82"},
    {"rxvt-unicode-256color", false, "F1", "\x1b[11~", "E59"},
    {"rxvt-unicode-256color", false, "Ctrl Up", "\x1bOa", "E141"},
    {"rxvt-unicode-256color", false, "Alt c",
     "\x1b"
     "c",
     "E46"},
    // The Linux console: terminfo's kcbt says ESC TAB is Shift+Tab there.
    {"linux", false, "Shift Tab", "\x1b\t", "E15"},
    {"linux", false, "F1", "\x1b[[A", "E59"},
    {"linux", false, "Delete", "\x1b[3~", "E83"},
    // tmux and screen
    {"tmux-256color", false, "F1", "\x1bOP", "E59"},
    {"tmux-256color", false, "Home", "\x1b[1~", "E71"},
    {"tmux-256color", false, "Ctrl Delete", "\x1b[3;5~", "E147"},
    {"screen", false, "End", "\x1b[4~", "E79"},
    {"screen", false, "F12", "\x1b[24~", "E134"},
    // kitty, the progressive keyboard protocol pushed.
    {"xterm-kitty", true, "Esc", "\x1b[27u", "C27"},
    {"xterm-kitty", true, "Alt Esc", "\x1b[27;3u", "E1"},
    {"xterm-kitty", true, "Ctrl C", "\x1b[99;5u", "BRK"},
    {"xterm-kitty", true, "Ctrl Z", "\x1b[122;5u", "SUSP"},
    {"xterm-kitty", true, "Ctrl Backslash", "\x1b[92;5u", "QUIT"},
    {"xterm-kitty", true, "Ctrl Shift C", "\x1b[99;6u", "BRK"},
    {"xterm-kitty", true, "a", "\x1b[97u", "C97"},
    {"xterm-kitty", true, "Shift a", "\x1b[97;2u", "C65"},
    {"xterm-kitty", true, "Shift a with its shifted key", "\x1b[97:65;2u", "C65"},
    {"xterm-kitty", true, "Shift 1", "\x1b[49;2u", "C33"},
    {"xterm-kitty", true, "e acute", "\x1b[233u", "C130"},
    {"xterm-kitty", true, "Ctrl a", "\x1b[97;5u", "C1"},
    {"xterm-kitty", true, "Ctrl a with Caps Lock", "\x1b[97;69u", "C1"},
    {"xterm-kitty", true, "Ctrl Bracket", "\x1b[91;5u", "C27"},
    {"xterm-kitty", true, "Ctrl 2", "\x1b[50;5u", "E3"},
    {"xterm-kitty", true, "Ctrl Space", "\x1b[32;5u", "C32"},
    {"xterm-kitty", true, "Ctrl 1", "\x1b[49;5u", "E255"},
    {"xterm-kitty", true, "Ctrl e acute", "\x1b[233;5u", "E255"},
    {"xterm-kitty", true, "Alt c", "\x1b[99;3u", "E46"},
    {"xterm-kitty", true, "Alt Shift c", "\x1b[99;4u", "E46"},
    {"xterm-kitty", true, "Ctrl Alt a", "\x1b[97;7u", "E30"},
    {"xterm-kitty", true, "Meta a", "\x1b[97;33u", "E30"},
    {"xterm-kitty", true, "Alt 1", "\x1b[49;3u", "E120"},
    {"xterm-kitty", true, "Alt e acute", "\x1b[233;3u", "E255"},
    {"xterm-kitty", true, "Super x", "\x1b[120;9u", "E255"},
    {"xterm-kitty", true, "Hyper x", "\x1b[120;17u", "E255"},
    {"xterm-kitty", true, "Ctrl Enter", "\x1b[13;5u", "C10"},
    {"xterm-kitty", true, "Alt Enter", "\x1b[13;3u", "E28"},
    {"xterm-kitty", true, "Shift Tab", "\x1b[9;2u", "E15"},
    {"xterm-kitty", true, "Ctrl Tab", "\x1b[9;5u", "E148"},
    {"xterm-kitty", true, "Ctrl Backspace", "\x1b[127;5u", "C127"},
    {"xterm-kitty", true, "Alt Backspace", "\x1b[127;3u", "E14"},
    {"xterm-kitty", true, "Enter", "\r", "C13"},
    {"xterm-kitty", true, "F1", "\x1b[P", "E59"},
    {"xterm-kitty", true, "Ctrl F1", "\x1b[1;5P", "E94"},
    {"xterm-kitty", true, "F2", "\x1b[Q", "E60"},
    {"xterm-kitty", true, "F3", "\x1b[13~", "E61"},
    {"xterm-kitty", true, "F3 older form", "\x1b[R", "E61"},
    {"xterm-kitty", true, "Ctrl F3 older form", "\x1b[1;5R", "E96"},
    {"xterm-kitty", true, "F4", "\x1b[S", "E62"},
    {"xterm-kitty", true, "Alt F4", "\x1b[1;3S", "E107"},
    {"xterm-kitty", true, "Delete", "\x1b[3~", "E83"},
    {"xterm-kitty", true, "Ctrl Delete", "\x1b[3;5~", "E147"},
    {"xterm-kitty", true, "Insert", "\x1b[2~", "E82"},
    {"xterm-kitty", true, "Up with Num Lock", "\x1b[1;129A", "E72"},
    {"xterm-kitty", true, "Super Up", "\x1b[1;9A", "E255"},
    {"xterm-kitty", true, "keypad 1", "\x1b[57400u", "C49"},
    {"xterm-kitty", true, "keypad begin", "\x1b[57427u", "E76"},
    {"xterm-kitty", true, "keypad Enter", "\x1b[57414u", "C13"},
    {"xterm-kitty", true, "Ctrl keypad plus", "\x1b[57413;5u", "E144"},
    {"xterm-kitty", true, "Alt keypad 5", "\x1b[57404;3u", "E255"},
    {"xterm-kitty", true, "F13", "\x1b[57376u", "E255"},
    {"xterm-kitty", true, "Pause", "\x1b[57362u", "E255"},
    {"xterm-kitty", true, "Shift alone", "\x1b[57441;2u", ""},
    {"xterm-kitty", true, "Caps Lock alone", "\x1b[57358u", ""},
    {"xterm-kitty", true, "a released", "\x1b[97;1:3u", ""},
    {"xterm-kitty", true, "a repeated", "\x1b[97;1:2u", "C97"},
    {"xterm-kitty", true, "unknown private code", "\x1b[60000u", ""},
    {"xterm-kitty", true, "huge code", "\x1b[99999999999u", ""},
    {"xterm-kitty", true, "code zero", "\x1b[0u", ""},
    {"xterm-kitty", true, "surrogate", "\x1b[55296u", ""},
    {"xterm-kitty", true, "huge modifier", "\x1b[97;99999u", ""},
    {"xterm-kitty", true, "Esc then q", "\x1b[27uq", "C27 C113"},
    // kitty never asked: its protocol's keys are no keys.
    {"xterm-kitty", false, "Esc unasked", "\x1b[27u", ""},
    {"xterm-kitty", false, "Ctrl C unasked", "\x1b[99;5u", ""},
    {"xterm-kitty", false, "a unasked", "\x1b[97uq", "C113"},
    {"xterm-kitty", false, "F1", "\x1bOP", "E59"},
};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TerminalKeyCase>& param_info) {
                           return NameOf(param_info.param.term) +
                                  (param_info.param.protocol ? "Protocol_" : "_") +
                                  NameOf(param_info.param.key);
                         });

// The facts read from terminfo hold what the key table and the keyboard
// modes need: the keys, smkx and rmkx, and the names st is known by.
TEST(TerminalFactsKeys, StTerminfoGivesItsKeysAndKeypadMode) {
  const std::optional<TerminalFacts> st = FactsOf("st-256color");
  if (!st) GTEST_SKIP() << "no terminfo entry for st-256color";
  EXPECT_EQ(st->smkx, "\x1b[?1h\x1b=");
  EXPECT_EQ(st->rmkx, "\x1b[?1l\x1b>");
  EXPECT_TRUE(IsStTerminal(*st));
  bool has_kdch1 = false;
  for (const auto& [name, bytes] : st->terminfo_keys) {
    if (name == "kdch1") has_kdch1 = bytes == "\x1b[3~";
  }
  EXPECT_TRUE(has_kdch1);
}

TEST(TerminalFactsKeys, OnlyStIsTakenForSt) {
  struct Names {
    const char* term;
    const char* names;
    bool st;
  };
  for (const Names& n :
       {Names{"st-256color", "", true}, Names{"st", "", true}, Names{"stterm-256color", "", true},
        Names{"xterm", "st-256color|stterm-256color|simpleterm", true},
        Names{"screen", "screen|VT 100/ANSI X3.64 virtual terminal", false},
        Names{"stupid", "", false}, Names{"xterm-st", "", false}}) {
    TerminalFacts facts;
    facts.term = n.term;
    facts.terminfo_names = n.names;
    EXPECT_EQ(IsStTerminal(facts), n.st) << n.term << " / " << n.names;
  }
}

// A terminfo entry overrides the built-in families, and a capability that
// is not one sequence (or not a key) is refused.
TEST(KeyTableCapabilities, TerminfoWinsAndBadEntriesAreRefused) {
  TerminalRecord record;
  record.facts.terminfo_keys = {{"kf5", "\x1b[11~"},  // a terminal whose F5 sends F1's bytes
                                {"kdch1", "\x1b[3~x"}, {"kcbt", "\t"},     {"kf1", "\x1b"},
                                {"kfoo", "\x1b[9~"},   {"kDC3", "\x1b[3@"}};
  record.facts.utf8 = true;
  const auto make = [&record] { return KeyDecoder(record); };
  ExpectEverySplit(make, "\x1b[11~", "E63");    // F5, as terminfo says
  ExpectEverySplit(make, "\x1b[11;5~", "E98");  // ... with its modifiers too
  ExpectEverySplit(make, "\x1b[3~", "E83");     // two tokens: refused, built-in stays
  ExpectEverySplit(make, "\t", "C9");           // a single byte stays itself
  ExpectEverySplit(make, "\x1b[9~", "");        // an unknown capability adds nothing
  ExpectEverySplit(make, "\x1b[3@", "E163");    // Alt+Delete by name, not rxvt's Ctrl+Shift
  KeyTable table;
  EXPECT_FALSE(table.AddCapability("kf1", ""));
  EXPECT_FALSE(table.AddCapability("kf1", "\x1b[A\x1b[B"));
  EXPECT_FALSE(table.AddCapability("kbs", "\x7f"));
  EXPECT_TRUE(table.AddCapability("kUP5", "\x1b[1;5A"));
}

}  // namespace
}  // namespace kesmir
