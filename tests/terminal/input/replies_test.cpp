// The terminal's answers to queries: always events, never keys, however
// they arrive (split, late, repeated, garbled, with huge parameters), and
// the key after them comes through right.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "decoding.h"
#include "key_decoder.h"
#include "terminal_record.h"

namespace kesmir {
namespace {

using testing::ExpectEverySplit;
using testing::NameOf;

struct ReplyCase {
  const char* name;
  std::string_view bytes;
  const char* expected;
  bool report_awaited = false;  // a cursor position report is awaited
  bool protocol = false;        // the keyboard protocol was pushed
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name << ": " << testing::Printable(c.bytes);
}

class RepliesTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RepliesTest, AreEventsAndTheNextKeyComesThrough) {
  const ReplyCase& c = GetParam();
  TerminalRecord record;
  record.rep_after_utf8 = c.report_awaited ? Answer::kAwaited : Answer::kNotAsked;
  record.keyboard_protocol = c.protocol ? Answer::kYes : Answer::kAwaited;
  const auto make = [&record] { return KeyDecoder(record); };
  ExpectEverySplit(make, c.bytes, c.expected);
  // The same followed by a key: the key comes first among the keys, the
  // reply among the events, as if nothing else had been read.
  std::string with_key(c.bytes);
  with_key += "\x1b[B";
  const std::string described = testing::DecodePieces(make, {with_key});
  EXPECT_NE(described.find("Down"), std::string::npos) << described;
}

const ReplyCase kReplies[] = {
    {"protocol flags", "\x1b[?1u", "FLAGS1"},
    {"protocol flags zero", "\x1b[?0u", "FLAGS0"},
    {"protocol flags empty", "\x1b[?u", "FLAGS0"},
    {"protocol flags huge", "\x1b[?99999999999999u", "FLAGS1000000"},
    {"device attributes", "\x1b[?62;22;52c", "DA"},
    {"device attributes short", "\x1b[?1;2c", "DA"},
    {"device attributes many parameters", "\x1b[?65;1;2;6;9;15;16;17;18;21;22;28;29c", "DA"},
    {"cursor report", "\x1b[12;40R", "CPR12;40"},
    {"cursor report private", "\x1b[?12;40R", "CPR12;40"},
    {"cursor report private row 1", "\x1b[?1;5R", "CPR1;5"},
    {"cursor report with xterm's page", "\x1b[?1;3;1R", "CPR1;3"},
    {"cursor report row 1 awaited", "\x1b[1;5R", "CPR1;5", true},
    {"cursor report row 1 not awaited is Ctrl F3", "\x1b[1;5R", "Ctrl+F3"},
    // xterm's Meta counts as Alt, for F3 as for every key.
    {"cursor report row 1 not awaited is Meta F3", "\x1b[1;9R", "Alt+F3"},
    {"cursor report row 1 not awaited is Meta Ctrl F3", "\x1b[1;13R", "Alt+F3"},
    {"cursor report row 1 column 1 is a report", "\x1b[1;1R", "CPR1;1"},
    {"cursor report row 1 beyond modifiers", "\x1b[1;40R", "CPR1;40"},
    {"cursor report huge", "\x1b[99999999;99999999R", "CPR1000000;1000000"},
    {"cursor report with protocol awaited", "\x1b[1;3R", "CPR1;3", true, true},
    {"mode report", "\x1b[?1036;2$y", "MODE1036;2"},
    {"mode report of insert mode", "\x1b[4;1$y", "ANSIMODE4;1"},
    {"rxvt's Shift+Insert is no mode report", "\x1b[2$", "Ins"},
    {"tab-stop report", "\x1bP2$u1/9/17/25/33/41/49/57/65/73/81\x1b\\",
     "TABS1/9/17/25/33/41/49/57/65/73"},
    {"tab-stop report of none", "\x1bP2$u\x1b\\", "TABS"},
    {"tab-stop report, huge column", "\x1bP2$u5/99999999999\x1b\\", "TABS5"},
    {"tab-stop report garbled", "\x1bP2$u5;13\x1b\\", ""},
    {"another device control string", "\x1bP1$r0m\x1b\\", ""},
    {"two replies", "\x1b[?1u\x1b[?62c", "FLAGS1 DA"},
    {"repeated", "\x1b[?1u\x1b[?1u\x1b[?1u", "FLAGS1 FLAGS1 FLAGS1"},
    {"after a key", "q\x1b[?62c", "q DA"},
    {"between keys", "a\x1b[?62cb", "a b DA"},
    {"8 bit CSI", "\xc2\x9b?1u", "FLAGS1"},
    {"garbled final", "\x1b[?1;2x", ""},
    {"garbled intermediate", "\x1b[?1 u", ""},
    {"secondary attributes", "\x1b[>1;4000;29c", ""},
    {"unknown private", "\x1b[=1;2c", ""},
    {"too long", "\x1b[?1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1c", ""},
    {"cut by Enter", "\x1b[?62;\r", "Enter"},
    {"status report", "\x1b[0n", ""},
    {"XTVERSION string", "\x1bP>|kitty(0.35)\x1b\\", ""},
    {"OSC colour", "\x1b]11;rgb:0000/0000/0000\x1b\\", ""},
    {"protocol key while unasked", "\x1b[99;5u", ""},
};

INSTANTIATE_TEST_SUITE_P(Replies, RepliesTest, ::testing::ValuesIn(kReplies),
                         [](const ::testing::TestParamInfo<ReplyCase>& param_info) {
                           return NameOf(param_info.param.name);
                         });

// A terminal that sends 8-bit controls (xterm's eightBitControl) answers
// and sends its keys with CSI as 9B and SS3 as 8F, in UTF-8 as in a
// single-byte locale: each reads as its 7-bit form does, however split.
struct EightBitCase {
  const char* name;
  std::string seven_bit;  // the same in 7-bit form: ESC [, ESC O, ESC P, ST as ESC and a backslash
  const char* codeset = "UTF-8";
};
void PrintTo(const EightBitCase& c, std::ostream* os) { *os << c.name << " in " << c.codeset; }

std::string EightBitOf(const std::string& seven_bit) {
  std::string out;
  for (std::size_t i = 0; i < seven_bit.size(); ++i) {
    // CSI, SS3, DCS and ST for ESC [, ESC O, ESC P and ESC \ each.
    const std::size_t form = i + 1 < seven_bit.size() && seven_bit[i] == '\x1b'
                                 ? std::string_view("[OP\\").find(seven_bit[i + 1])
                                 : std::string_view::npos;
    if (form == std::string_view::npos) {
      out += seven_bit[i];
      continue;
    }
    out += "\x9b\x8f\x90\x9c"[form];
    ++i;
  }
  return out;
}

class EightBitTest : public ::testing::TestWithParam<EightBitCase> {};

TEST_P(EightBitTest, ReadsAsTheSevenBitForm) {
  const EightBitCase& c = GetParam();
  TerminalRecord record;
  record.facts.codeset = c.codeset;
  record.facts.utf8 = std::string_view(c.codeset) == "UTF-8";
  record.rep_after_utf8 = Answer::kAwaited;
  record.keyboard_protocol = Answer::kAwaited;
  record.tab_report = Answer::kAwaited;
  const auto make = [&record] { return KeyDecoder(record); };
  const std::string expected = testing::DecodePieces(make, {c.seven_bit});
  ASSERT_NE(expected, "");
  ExpectEverySplit(make, EightBitOf(c.seven_bit), expected);
}

std::vector<EightBitCase> EightBitCases() {
  const EightBitCase forms[] = {
      {"device attributes", "\x1b[?64;1;2;6;22c"},
      {"mode report", "\x1b[?2026;0$y"},
      {"cursor report with the page", "\x1b[?1;3;1R"},
      {"protocol flags", "\x1b[?1u"},
      {"tab-stop report", "\x1bP2$u1/9/17/25\x1b\\"},
      {"every answer of the opening",
       "\x1b[?1036;2$y\x1b[?2026;0$y\x1b[?1;3;1R\x1b[?1;80;1R\x1b[?64;1;2;6;22c"},
      {"Down in keypad mode", "\x1bOB"},
      {"Up", "\x1b[A"},
      {"F1", "\x1bOP"},
      {"Delete", "\x1b[3~"},
      {"Ctrl Up", "\x1b[1;5A"},
      {"keys between answers", "q\x1b[?62c\x1bOBa"},
  };
  std::vector<EightBitCase> cases;
  for (const char* codeset : {"UTF-8", "ISO-8859-1"}) {
    for (EightBitCase form : forms) {
      form.codeset = codeset;
      cases.push_back(form);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EightBit, EightBitTest, ::testing::ValuesIn(EightBitCases()),
                         [](const ::testing::TestParamInfo<EightBitCase>& param_info) {
                           return NameOf(param_info.param.codeset) + "_" +
                                  NameOf(param_info.param.name);
                         });

// A reply whose pieces come in apart, each within the wait, is one reply;
// one that stalls past the wait is dropped whole, and what comes after is
// read afresh: never a key made of its bytes.
TEST(RepliesTiming, LateAndStalledRepliesGiveNoKeys) {
  struct Timed {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string_view>> reads;
    const char* expected;
    bool report_awaited = false;
    bool outstanding = false;  // the device attributes are awaited
  };
  const Timed table[] = {
      {"pieces within the wait", {{0, "\x1b[?"}, {20, "1"}, {40, "u"}}, "FLAGS1"},
      {"reply long after a key", {{0, "q"}, {5000, "\x1b[?62c"}}, "q DA"},
      {"CSI ? waits longer than a key", {{0, "\x1b[?"}, {100, "1u"}}, "FLAGS1"},
      {"a reply's pieces far apart", {{0, "\x1b[?6"}, {200, "2;"}, {400, "22c"}}, "DA"},
      {"stalled reply then a key", {{0, "\x1b[?62;"}, {1000, "\x1b[A"}}, "Up"},
      {"stalled reply ended by a key", {{0, "\x1b[?62;"}, {100, "\r"}}, "Enter"},
      {"reply split at ESC", {{0, "q\x1b"}, {10, "[?1u"}}, "q FLAGS1"},
      {"awaited report far apart", {{0, "\x1b[1"}, {200, "2;4"}, {400, "0R"}}, "CPR12;40", true},
      {"unawaited digits after a pause", {{0, "\x1b[1"}, {200, "2;4"}}, "2 ; 4"},
      {"awaited report, key after", {{0, "\x1b[12;40R"}, {1, "\x1b"}}, "Esc CPR12;40", true},
      // While an answer is still to come, an ESC waits as long as a reply
      // may take: a reply that a slow link splits after its ESC, or after
      // ESC [, is still one reply.
      {"answer split after its ESC", {{0, "\x1b"}, {40, "[?62c"}}, "DA", false, true},
      {"answer split after ESC [", {{0, "\x1b["}, {40, "?62;22c"}}, "DA", false, true},
      {"report split after its ESC", {{0, "\x1b"}, {300, "[?1;3R"}}, "CPR1;3", true, true},
      {"a lone Esc still counts once the wait is over", {{0, "\x1b"}}, "Esc", false, true},
      // An Esc typed just before the answer: the Esc key and the answer.
      {"Esc typed just before the attributes",
       {{0, "\x1b"}, {15, "\x1b[?62c"}},
       "Esc DA",
       false,
       true},
      {"Esc and the attributes in one read", {{0, "\x1b\x1b[?62c"}}, "Esc DA", false, true},
      {"Esc and a report in one read", {{0, "\x1b\x1b[1;3R"}}, "Esc CPR1;3", true, true},
  };
  for (const Timed& c : table) {
    TerminalRecord record;
    record.rep_after_utf8 = c.report_awaited ? Answer::kAwaited : Answer::kNotAsked;
    record.device_attributes = c.outstanding ? Answer::kAwaited : Answer::kNotAsked;
    KeyDecoder d(record);
    std::vector<InputEvent> keys;
    std::vector<TerminalEvent> events;
    std::int64_t last = 0;
    for (const auto& [t, bytes] : c.reads) {
      d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t, keys, events);
      last = t;
    }
    d.Tick(last + 1000, keys, events);
    EXPECT_EQ(testing::Describe(keys, events), c.expected) << c.name;
  }
}

// The deadline for silence passes between the pieces of an answer: what
// began while the answer was awaited is still read whole as it, and one
// that comes whole later is an answer all the same (no key sends its
// shape), dropped by the conversation, never keys.
TEST(RepliesTiming, AReplySplitAcrossTheDeadlineIsStillAReply) {
  struct Split {
    const char* name;
    const char* first;  // while the attributes are awaited
    const char* rest;   // after the deadline, 90 ms later
    const char* expected;
  };
  const Split table[] = {
      {"attributes cut after ESC", "\x1b", "[?62;22c", "DA"},
      {"attributes cut after ESC [", "\x1b[", "?62;22c", "DA"},
      {"mode report cut after ESC", "\x1b", "[?2026;0$y", "MODE2026;0"},
      {"cursor report cut after its row", "\x1b[?1", ";3R", "CPR1;3"},
      {"whole answers after the deadline", "", "\x1b[?1;3R\x1b[?1036;2$y\x1b[?64c",
       "CPR1;3 MODE1036;2 DA"},
  };
  for (const Split& c : table) {
    TerminalRecord record;
    record.device_attributes = Answer::kAwaited;
    KeyDecoder d(record);
    std::vector<InputEvent> keys;
    std::vector<TerminalEvent> events;
    d.Feed(reinterpret_cast<const std::uint8_t*>(c.first), std::strlen(c.first), 970, keys, events);
    d.Tick(1000, keys, events);
    record.device_attributes = Answer::kNo;  // the deadline for silence
    record.late_answers = true;
    d.Tick(1000, keys, events);
    d.Feed(reinterpret_cast<const std::uint8_t*>(c.rest), std::strlen(c.rest), 1060, keys, events);
    d.Tick(5000, keys, events);
    EXPECT_EQ(testing::Describe(keys, events), c.expected) << c.name;
  }
}

// The record is read as it stands at each read: the protocol's keys count
// from the read after the answer on, and a report is a report only while
// one is awaited.
TEST(RepliesTiming, TheRecordDecidesAtEachRead) {
  TerminalRecord record;
  KeyDecoder d(record);
  std::vector<InputEvent> keys;
  std::vector<TerminalEvent> events;
  const auto feed = [&](std::string_view bytes) {
    d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, keys, events);
  };
  feed("\x1b[27u");
  record.keyboard_protocol = Answer::kYes;
  feed("\x1b[27u");
  record.rep_after_utf8 = Answer::kAwaited;  // the REP probe's report
  feed("\x1b[1;2R");
  record.rep_after_utf8 = Answer::kNo;
  feed("\x1b[1;2R");
  record.rep_after_utf8 = Answer::kAwaited;
  feed("\x1b[1;3R");
  EXPECT_EQ(testing::Describe(keys, events), "Esc Shift+F3 CPR1;2 CPR1;3");
}

}  // namespace
}  // namespace kesmir
