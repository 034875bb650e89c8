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

// One row of kCases. The term picks the terminfo entry the decoder works from and protocol says
// whether the kitty keys are live. The key text is never decoded: it goes only into the test's
// name and messages, so term, protocol and key together must differ from row to row.
struct TerminalKeyCase {
  const char* term;  // TERM
  bool protocol;     // the progressive keyboard protocol was pushed
  const char* key;   // what was pressed
  // Made from a literal, so it would end at the first NUL. An ESC followed by a letter that is
  // also a hex digit has to be written as two literals, as in the Alt c rows: in one literal the c
  // would be read as part of the \x escape.
  std::string_view bytes;
  // An empty string means the bytes are swallowed without a trace, as for a key release. That
  // differs from "Unmapped", where a key press does come through but stands for nothing the
  // program knows.
  const char* expected;  // as testing::Describe writes it
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TerminalKeyCase. Printable keeps raw escape bytes out of the log, where they would act on the
// terminal showing it.
void PrintTo(const TerminalKeyCase& c, std::ostream* os) {
  *os << c.term << (c.protocol ? " (protocol) " : " ") << c.key << ": "
      << testing::Printable(c.bytes);
}

class TerminalKeysTest : public ::testing::TestWithParam<TerminalKeyCase> {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so facts is read only when
  // there is an entry. A machine without some terminal's terminfo entry skips its rows and does
  // not fail them.
  void SetUp() override {
    const std::optional<TerminalFacts> facts = FactsOf(GetParam().term);
    if (!facts) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
    record_.facts = *facts;
    // Has to come after the line above, which replaces the whole of facts and utf8 with it.
    record_.facts.utf8 = true;  // the tests run in the C locale
    // Without the protocol the answer is kNotAsked, not kNo: these rows stand for a program that
    // never sent the query, and CSI 27 u must then give no key.
    record_.keyboard_protocol = GetParam().protocol ? Answer::kYes : Answer::kNotAsked;
  }
  // Each call of the returned function makes a new decoder, so no half-read sequence passes from
  // one split to the next. The lambda holds this, so it must not outlive the fixture.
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
    // Starts false, so the check below passes only if DecodePieces reports that nothing was left
    // waiting. A row ending in ESC is left out, because a lone ESC may still be the start of a
    // sequence such as ESC [ 3 ~.
    bool at_once = false;
    DecodePieces(Factory(), {c.bytes}, &at_once);
    EXPECT_TRUE(at_once) << "something was left waiting";
  }
}

// The same bytes can mean different keys: CSI P is Del on st but F1 on xterm, and CSI M is a whole
// key on st but on xterm opens a mouse report that takes three more bytes, leaving only q. A
// modifier parameter is one more than a sum of bits: 5 is 1 + 4, Ctrl; 69 is 1 + 64 + 4, Caps Lock
// and Ctrl, and still gives Ctrl+A; 129 is 1 + 128, Num Lock, and leaves plain Up. Alt wins over
// Ctrl, so 97;7 gives Alt+A. After a colon, event 2 is a repeat and counts, 3 is a release and
// does not.
const TerminalKeyCase kCases[] = {
    // st: its keys outside keypad mode and, after smkx, those terminfo names.
    {"st-256color", false, "Delete", "\x1b[P", "Del"},
    {"st-256color", false, "Delete keypad mode", "\x1b[3~", "Del"},
    {"st-256color", false, "Insert", "\x1b[4h", "Ins"},
    {"st-256color", false, "Insert keypad mode", "\x1b[2~", "Ins"},
    {"st-256color", false, "Ctrl Delete", "\x1b[M", "Ctrl+Del"},
    {"st-256color", false, "Ctrl Delete then q", "\x1b[Mq", "Ctrl+Del q"},
    {"st-256color", false, "Ctrl Delete keypad mode", "\x1b[3;5~", "Ctrl+Del"},
    {"st-256color", false, "Shift Delete", "\x1b[2K", "Del"},
    {"st-256color", false, "Ctrl Insert", "\x1b[L", "Ctrl+Ins"},
    {"st-256color", false, "Shift Insert", "\x1b[4l", "Ins"},
    {"st-256color", false, "Shift Home", "\x1b[2J", "Home"},
    {"st-256color", false, "Ctrl End", "\x1b[J", "Ctrl+End"},
    {"st-256color", false, "Shift End", "\x1b[K", "End"},
    {"st-256color", false, "Home", "\x1b[H", "Home"},
    {"st-256color", false, "Home keypad mode", "\x1b[1~", "Home"},
    {"st-256color", false, "End", "\x1b[4~", "End"},
    {"st-256color", false, "F1", "\x1bOP", "F1"},
    {"st-256color", false, "Ctrl F1", "\x1b[1;5P", "Ctrl+F1"},
    {"st-256color", false, "Alt c",
     "\x1b"
     "c",
     "Alt+C"},
    {"st-256color", false, "Esc", "\x1b", "Esc"},
    {"stterm-256color", false, "Delete", "\x1b[P", "Del"},
    // xterm: metaSendsEscape on, so Alt+c is ESC c; 8-bit meta is a letter.
    {"xterm-256color", false, "Delete", "\x1b[3~", "Del"},
    {"xterm-256color", false, "Insert", "\x1b[2~", "Ins"},
    {"xterm-256color", false, "Ctrl Delete", "\x1b[3;5~", "Ctrl+Del"},
    {"xterm-256color", false, "Alt c",
     "\x1b"
     "c",
     "Alt+C"},
    {"xterm-256color", false, "Alt c as 8 bit meta", "\xc3\xa3", ""},
    {"xterm-256color", false, "F1", "\x1bOP", "F1"},
    {"xterm-256color", false, "F1 as CSI P", "\x1b[P", "F1"},
    {"xterm-256color", false, "Shift F1", "\x1b[1;2P", "Shift+F1"},
    {"xterm-256color", false, "Home", "\x1bOH", "Home"},
    {"xterm-256color", false, "Alt Tab", "\x1b\t", "Alt+Tab"},
    {"xterm-256color", false, "mouse report", "\x1b[M !!q", "q"},
    {"xterm-256color", false, "Esc", "\x1b", "Esc"},
    // mlterm
    {"mlterm", false, "Delete", "\x1b[3~", "Del"},
    {"mlterm", false, "Ctrl Delete", "\x1b[3;5~", "Ctrl+Del"},
    {"mlterm", false, "Alt c",
     "\x1b"
     "c",
     "Alt+C"},
    {"mlterm", false, "F1", "\x1bOP", "F1"},
    // rxvt-unicode
    {"rxvt-unicode-256color", false, "Delete", "\x1b[3~", "Del"},
    {"rxvt-unicode-256color", false, "Ctrl Delete", "\x1b[3^", "Ctrl+Del"},
    {"rxvt-unicode-256color", false, "Shift Delete", "\x1b[3$", "Del"},
    {"rxvt-unicode-256color", false, "Alt Delete", "\x1b\x1b[3~", "Alt+Del"},
    {"rxvt-unicode-256color", false, "Insert", "\x1b[2~", "Ins"},
    {"rxvt-unicode-256color", false, "F1", "\x1b[11~", "F1"},
    {"rxvt-unicode-256color", false, "Ctrl Up", "\x1bOa", "Ctrl+Up"},
    {"rxvt-unicode-256color", false, "Alt c",
     "\x1b"
     "c",
     "Alt+C"},
    // The Linux console: terminfo's kcbt says ESC TAB is Shift+Tab there.
    {"linux", false, "Shift Tab", "\x1b\t", "Shift+Tab"},
    {"linux", false, "F1", "\x1b[[A", "F1"},
    {"linux", false, "Delete", "\x1b[3~", "Del"},
    // tmux and screen
    {"tmux-256color", false, "F1", "\x1bOP", "F1"},
    {"tmux-256color", false, "Home", "\x1b[1~", "Home"},
    {"tmux-256color", false, "Ctrl Delete", "\x1b[3;5~", "Ctrl+Del"},
    {"screen", false, "End", "\x1b[4~", "End"},
    {"screen", false, "F12", "\x1b[24~", "F12"},
    // kitty, the progressive keyboard protocol pushed.
    {"xterm-kitty", true, "Esc", "\x1b[27u", "Esc"},
    {"xterm-kitty", true, "Alt Esc", "\x1b[27;3u", "Alt+Esc"},
    {"xterm-kitty", true, "Ctrl C", "\x1b[99;5u", "BRK"},
    {"xterm-kitty", true, "Ctrl Z", "\x1b[122;5u", "SUSP"},
    {"xterm-kitty", true, "Ctrl Backslash", "\x1b[92;5u", "QUIT"},
    {"xterm-kitty", true, "Ctrl Shift C", "\x1b[99;6u", "BRK"},
    {"xterm-kitty", true, "a", "\x1b[97u", "a"},
    {"xterm-kitty", true, "Shift a", "\x1b[97;2u", "A"},
    {"xterm-kitty", true, "Shift a with its shifted key", "\x1b[97:65;2u", "A"},
    {"xterm-kitty", true, "Shift 1", "\x1b[49;2u", "!"},
    {"xterm-kitty", true, "e acute", "\x1b[233u", "é"},
    {"xterm-kitty", true, "Ctrl a", "\x1b[97;5u", "Ctrl+A"},
    {"xterm-kitty", true, "Ctrl a with Caps Lock", "\x1b[97;69u", "Ctrl+A"},
    {"xterm-kitty", true, "Ctrl Bracket", "\x1b[91;5u", "Esc"},
    {"xterm-kitty", true, "Ctrl 2", "\x1b[50;5u", "Ctrl+2"},
    {"xterm-kitty", true, "Ctrl Space", "\x1b[32;5u", "Space"},
    {"xterm-kitty", true, "Ctrl 1", "\x1b[49;5u", "Unmapped"},
    {"xterm-kitty", true, "Ctrl e acute", "\x1b[233;5u", "Unmapped"},
    {"xterm-kitty", true, "Alt c", "\x1b[99;3u", "Alt+C"},
    {"xterm-kitty", true, "Alt Shift c", "\x1b[99;4u", "Alt+C"},
    {"xterm-kitty", true, "Ctrl Alt a", "\x1b[97;7u", "Alt+A"},
    {"xterm-kitty", true, "Meta a", "\x1b[97;33u", "Alt+A"},
    {"xterm-kitty", true, "Alt 1", "\x1b[49;3u", "Alt+1"},
    {"xterm-kitty", true, "Alt e acute", "\x1b[233;3u", "Unmapped"},
    {"xterm-kitty", true, "Super x", "\x1b[120;9u", "Unmapped"},
    {"xterm-kitty", true, "Hyper x", "\x1b[120;17u", "Unmapped"},
    {"xterm-kitty", true, "Ctrl Enter", "\x1b[13;5u", "Ctrl+Enter"},
    {"xterm-kitty", true, "Alt Enter", "\x1b[13;3u", "Alt+Enter"},
    {"xterm-kitty", true, "Shift Tab", "\x1b[9;2u", "Shift+Tab"},
    {"xterm-kitty", true, "Ctrl Tab", "\x1b[9;5u", "Ctrl+Tab"},
    {"xterm-kitty", true, "Ctrl Backspace", "\x1b[127;5u", "Ctrl+Backspace"},
    {"xterm-kitty", true, "Alt Backspace", "\x1b[127;3u", "Alt+Backspace"},
    {"xterm-kitty", true, "Enter", "\r", "Enter"},
    {"xterm-kitty", true, "F1", "\x1b[P", "F1"},
    {"xterm-kitty", true, "Ctrl F1", "\x1b[1;5P", "Ctrl+F1"},
    {"xterm-kitty", true, "F2", "\x1b[Q", "F2"},
    {"xterm-kitty", true, "F3", "\x1b[13~", "F3"},
    {"xterm-kitty", true, "F3 older form", "\x1b[R", "F3"},
    {"xterm-kitty", true, "Ctrl F3 older form", "\x1b[1;5R", "Ctrl+F3"},
    {"xterm-kitty", true, "F4", "\x1b[S", "F4"},
    {"xterm-kitty", true, "Alt F4", "\x1b[1;3S", "Alt+F4"},
    {"xterm-kitty", true, "Delete", "\x1b[3~", "Del"},
    {"xterm-kitty", true, "Ctrl Delete", "\x1b[3;5~", "Ctrl+Del"},
    {"xterm-kitty", true, "Insert", "\x1b[2~", "Ins"},
    {"xterm-kitty", true, "Up with Num Lock", "\x1b[1;129A", "Up"},
    {"xterm-kitty", true, "Super Up", "\x1b[1;9A", "Unmapped"},
    {"xterm-kitty", true, "keypad 1", "\x1b[57400u", "1"},
    {"xterm-kitty", true, "keypad begin", "\x1b[57427u", "Keypad5"},
    {"xterm-kitty", true, "keypad Enter", "\x1b[57414u", "Enter"},
    {"xterm-kitty", true, "Ctrl keypad plus", "\x1b[57413;5u", "Ctrl+Keypad+"},
    {"xterm-kitty", true, "Alt keypad 5", "\x1b[57404;3u", "Unmapped"},
    {"xterm-kitty", true, "F13", "\x1b[57376u", "Unmapped"},
    {"xterm-kitty", true, "Pause", "\x1b[57362u", "Unmapped"},
    {"xterm-kitty", true, "Shift alone", "\x1b[57441;2u", ""},
    {"xterm-kitty", true, "Caps Lock alone", "\x1b[57358u", ""},
    {"xterm-kitty", true, "a released", "\x1b[97;1:3u", ""},
    {"xterm-kitty", true, "a repeated", "\x1b[97;1:2u", "a"},
    {"xterm-kitty", true, "unknown private code", "\x1b[60000u", ""},
    {"xterm-kitty", true, "huge code", "\x1b[99999999999u", ""},
    {"xterm-kitty", true, "code zero", "\x1b[0u", ""},
    {"xterm-kitty", true, "surrogate", "\x1b[55296u", ""},
    {"xterm-kitty", true, "huge modifier", "\x1b[97;99999u", ""},
    {"xterm-kitty", true, "Esc then q", "\x1b[27uq", "Esc q"},
    // kitty never asked: its protocol's keys are no keys.
    {"xterm-kitty", false, "Esc unasked", "\x1b[27u", ""},
    {"xterm-kitty", false, "Ctrl C unasked", "\x1b[99;5u", ""},
    {"xterm-kitty", false, "a unasked", "\x1b[97uq", "q"},
    {"xterm-kitty", false, "F1", "\x1bOP", "F1"},
};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TerminalKeyCase>& param_info) {
                           // gtest wants unique names of letters, digits and underscores. The
                           // "Protocol_" part keeps apart rows such as xterm-kitty F1, which is
                           // listed both with and without the protocol.
                           return NameOf(param_info.param.term) +
                                  (param_info.param.protocol ? "Protocol_" : "_") +
                                  NameOf(param_info.param.key);
                         });

// The facts read from terminfo hold what the key table and the keyboard
// modes need: the keys, smkx and rmkx, and the names st is known by.
TEST(TerminalFactsKeys, StTerminfoGivesItsKeysAndKeypadMode) {
  // Read from the machine's own terminfo, so the test is skipped where st has no entry.
  const std::optional<TerminalFacts> st = FactsOf("st-256color");
  if (!st) GTEST_SKIP() << "no terminfo entry for st-256color";
  EXPECT_EQ(st->smkx, "\x1b[?1h\x1b=");
  EXPECT_EQ(st->rmkx, "\x1b[?1l\x1b>");
  EXPECT_TRUE(IsStTerminal(*st));
  // Stays false if kdch1 is missing altogether, so a missing key fails the test just as wrong
  // bytes do.
  bool has_kdch1 = false;
  for (const auto& [name, bytes] : st->terminfo_keys) {
    if (name == "kdch1") has_kdch1 = bytes == "\x1b[3~";
  }
  EXPECT_TRUE(has_kdch1);
}

// The decision matters because st gives some sequences a meaning of its own: in kCases, CSI P is
// Del there and F1 on xterm.
TEST(TerminalFactsKeys, OnlyStIsTakenForSt) {
  struct Names {
    const char* term;
    const char* names;
    bool st;
  };
  // Either the TERM value or the terminfo names can settle it: "xterm" counts as st when its entry
  // lists st's names. "stupid" and "xterm-st" show that merely beginning or ending with st is not
  // enough. Each element is spelled Names{...} because the loop deduces the list's type from its
  // elements.
  for (const Names& n :
       {Names{"st-256color", "", true}, Names{"st", "", true}, Names{"stterm-256color", "", true},
        Names{"xterm", "st-256color|stterm-256color|simpleterm", true},
        Names{"screen", "screen|VT 100/ANSI X3.64 virtual terminal", false},
        Names{"stupid", "", false}, Names{"xterm-st", "", false}}) {
    // Made anew for each row, so only term and terminfo_names can decide the answer.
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
  // Good and bad entries go in together, so the checks below also show that a refused entry does
  // not spoil the others.
  record.facts.terminfo_keys = {
      {"kf5", "\x1b[11~"},  // a terminal whose F5 sends F1's bytes
      {"kdch1", "\x1b[3~x"}, {"kcbt", "\t"},      {"kf1", "\x1b"}, {"kfoo", "\x1b[9~"},
      {"kDC3", "\x1b[3@"},   {"kf2", "\x1bO2;5Q"}};  // no key sends SS3 n ; m X with n > 1
  record.facts.utf8 = true;
  // Holds record by reference, so record must outlive every decoder made here.
  const auto make = [&record] { return KeyDecoder(record); };
  ExpectEverySplit(make, "\x1b[11~", "F5");         // F5, as terminfo says
  // The entry names only CSI 11 ~. The parameter 5 is 1 + 4, Ctrl, and is applied to the key that
  // terminfo gave, F5, not to the built-in F1.
  ExpectEverySplit(make, "\x1b[11;5~", "Ctrl+F5");  // ... with its modifiers too
  // CSI 3 ~ is complete before the x, so the entry is a sequence plus a letter.
  ExpectEverySplit(make, "\x1b[3~", "Del");         // two tokens: refused, built-in stays
  // Had kcbt been accepted, every plain Tab would turn into Shift+Tab.
  ExpectEverySplit(make, "\t", "Tab");              // a single byte stays itself
  ExpectEverySplit(make, "\x1b[9~", "");            // an unknown capability adds nothing
  // The 3 at the end of kDC3 is a modifier number, 1 + 2, which is Alt.
  ExpectEverySplit(make, "\x1b[3@", "Alt+Del");     // Alt+Delete by name, not rxvt's Ctrl+Shift
  ExpectEverySplit(make, "\x1bO2;5Q", "");          // refused: neither it nor its likes are F2
  ExpectEverySplit(make, "\x1bO3;2Q", "");
  // Asked directly, the table tells a refusal by its return value; the decoder checks above see
  // only its effect on keys.
  KeyTable table;
  EXPECT_FALSE(table.AddCapability("kf1", ""));
  EXPECT_FALSE(table.AddCapability("kf1", "\x1b[A\x1b[B"));
  EXPECT_FALSE(table.AddCapability("kbs", "\x7f"));
  EXPECT_FALSE(table.AddCapability("kf2", "\x1bO2;5Q"));
  // An accepted entry, so the refusals above cannot come from a table that turns everything down.
  // The 5 in the name and the 5 in the bytes both mean Ctrl.
  EXPECT_TRUE(table.AddCapability("kUP5", "\x1b[1;5A"));
}

}  // namespace
}  // namespace kesmir
