// The tokenizer: bytes into sequences, the same read whole and split at
// every point; what it drops; and its settings (urgent bytes, CSI M, a
// single-byte character set).
#include "tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "decoding.h"

namespace kesmir {
namespace {

// "T97" text, "K13" a control byte, "ESC", "CSI ?1;2 c" (marker,
// parameters with their sub-parameters after ':', intermediate, final),
// "SS3 5 P", "LINUX A"; "A-" before a token an ESC came before.
std::string Describe(const std::vector<Token>& tokens) {
  std::string s;
  // Text, control, ESC, Linux console and DCS tokens are written whole in the switch and go on to
  // the next token. Only CSI and SS3 leave it by break and reach the lines below, which print
  // marker, parameters, intermediate and final byte.
  for (const Token& t : tokens) {
    if (!s.empty()) s += ' ';
    // Written before the switch so that it precedes a token of whichever kind: ESC x reads as
    // "A-T120", ESC ESC [ A as "A-CSI A".
    if (t.alt) s += "A-";
    switch (t.kind) {
      case Token::Kind::kText:
        s += "T" + std::to_string(static_cast<unsigned>(t.ch));
        continue;
      case Token::Kind::kControl:
        s += "K" + std::to_string(static_cast<unsigned>(t.ch));
        continue;
      case Token::Kind::kEsc:
        s += "ESC";
        continue;
      case Token::Kind::kLinuxKey:
        s += "LINUX ";
        s += static_cast<char>(t.final_byte);
        continue;
      case Token::Kind::kDcs:
        s += "DCS " + t.text;
        continue;
      case Token::Kind::kCsi:
        s += "CSI ";
        break;
      case Token::Kind::kSs3:
        s += "SS3 ";
        break;
    }
    if (t.marker) s += static_cast<char>(t.marker);
    // The count can be larger than the number of parameters stored, so the loop needs both bounds
    // to stay inside the arrays.
    for (std::size_t i = 0; i < t.count && i < Token::kMaxParams; ++i) {
      if (i > 0) s += ';';
      // A negative value marks a parameter left empty. It prints nothing but keeps its semicolon,
      // so ESC [ ;5H reads as "CSI ;5 H" and differs from a parameter of 0.
      if (t.params[i] >= 0) s += std::to_string(t.params[i]);
      if (t.subs[i] >= 0) s += ":" + std::to_string(t.subs[i]);
    }
    // Parameters beyond those stored are only counted: six of them, 1 to 6, read as "1;2;3;4;+2".
    if (t.count > Token::kMaxParams) s += ";+" + std::to_string(t.count - Token::kMaxParams);
    // The space sets the parameters off from the final byte, and is left out when there are none:
    // "CSI 3 ~", but "CSI A".
    if (t.count > 0 || t.marker) s += ' ';
    if (t.intermediate) s += static_cast<char>(t.intermediate);
    s += static_cast<char>(t.final_byte);
  }
  return s;
}

struct Options {
  bool mouse_reports = true;
  bool latin1 = false;  // the input is ISO-8859-1
};

// Feeds every piece at time 0 to one tokenizer, so no wait can run out between pieces and a split
// differs from a whole read only in where the bytes are cut.
std::string TokenizePieces(const std::vector<std::string_view>& pieces, const Options& options) {
  Tokenizer t;
  t.set_mouse_reports(options.mouse_reports);
  if (options.latin1) t.set_single_byte(SingleByteCharset("ISO-8859-1"));
  std::vector<Token> out;
  for (std::string_view p : pieces) {
    t.Feed(reinterpret_cast<const std::uint8_t*>(p.data()), p.size(), 0, out);
  }
  // Long after the last read, so a sequence still open is given up and comes out as keys: a lone
  // ESC as "ESC", ESC [ as "A-T91". Nothing may be left waiting after that, which the next line
  // checks.
  t.Tick(10'000, out);
  EXPECT_FALSE(t.Deadline().has_value());
  return Describe(out);
}

struct TokenCase {
  const char* name;
  // A view, not a copy: the text behind it must outlive the table, as literals and the constant
  // strings below do.
  std::string_view bytes;
  const char* tokens;
  Options options = {};
};

void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.name << ": " << testing::Printable(c.bytes);
}

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SameWholeAndSplitAtEveryPoint) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(TokenizePieces({c.bytes}, c.options), c.tokens) << "read whole";
  // Cuts fall strictly inside the bytes, so both pieces are non-empty: ESC [ A is cut after bytes
  // 1 and 2, and a one-byte case is only read whole.
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(TokenizePieces({c.bytes.substr(0, cut), c.bytes.substr(cut)}, c.options), c.tokens)
        << "split after byte " << cut;
  }
}

// The digits alone exceed the limit by one. The rest of the sequence up to its ~ must be swallowed
// too, so that only the final a comes out, as T97.
const std::string kOverLong = "\x1b[" + std::string(Tokenizer::kMaxSequenceBytes + 1, '1') + "~a";
// With 2$u in front, the string is over its limit whatever the limit's value. The q after the
// terminator shows that reading starts afresh there. Both strings are defined before kTokens,
// which takes views of them while it is initialised.
const std::string kOverLongString =
    "\x1bP2$u" + std::string(Tokenizer::kMaxStringBytes, '1') + "\x1b\\q";

// Where a hex escape is followed by a character that is itself a hex digit, the literal is cut in
// two: "\x9bA" would be read as one escape, not as 9B and the letter A.
const TokenCase kTokens[] = {
    {"letter", "a", "T97"},
    {"DEL", "\x7f", "K127"},
    {"lone ESC", "\x1b", "ESC"},
    {"two ESC", "\x1b\x1b", "ESC ESC"},
    {"Alt letter", "\x1bx", "A-T120"},
    {"Alt control", "\x1b\r", "A-K13"},
    {"ESC then UTF-8", "\x1b\xc3\xa9", "ESC T233"},
    {"ESC bracket alone", "\x1b[", "A-T91"},
    {"ESC O alone", "\x1bO", "A-T79"},
    {"CSI with modifier", "\x1b[1;5A", "CSI 1;5 A"},
    {"CSI tilde", "\x1b[3~", "CSI 3 ~"},
    {"CSI empty parameter", "\x1b[;5H", "CSI ;5 H"},
    {"Alt CSI", "\x1b\x1b[A", "A-CSI A"},
    {"protocol key", "\x1b[97:65;2:1u", "CSI 97:65;2:1 u"},
    {"protocol text field", "\x1b[97;1;97u", "CSI 97;1;97 u"},
    {"private marker", "\x1b[?1u", "CSI ?1 u"},
    {"mode report", "\x1b[?1036;2$y", "CSI ?1036;2 $y"},
    {"rxvt dollar", "\x1b[3$", "CSI 3 $"},
    {"rxvt caret", "\x1b[3^", "CSI 3 ^"},
    {"huge parameter", "\x1b[99999999999999A", "CSI 1000000 A"},
    {"many parameters", "\x1b[1;2;3;4;5;6m", "CSI 1;2;3;4;+2 m"},
    {"over long then a key", kOverLong, "T97"},
    {"SS3 with modifier", "\x1bO5P", "SS3 5 P"},
    {"Linux console F1", "\x1b[[A", "LINUX A"},
    {"8 bit CSI",
     "\xc2\x9b"
     "A",
     "CSI A"},
    // A terminal that sends 8-bit controls sends them as bytes of their
    // own in UTF-8 too (xterm's eightBitControl).
    {"UTF-8 8 bit CSI",
     "\x9b"
     "A",
     "CSI A"},
    {"UTF-8 8 bit SS3",
     "\x8f"
     "B",
     "SS3 B"},
    {"UTF-8 8 bit reply", "\x9b?62;22c", "CSI ?62;22 c"},
    {"UTF-8 8 bit DCS ended by ST", "\x90>|xterm(379)\x9cq", "DCS >|xterm(379) T113"},
    {"UTF-8 8 bit tab-stop report",
     "\x90"
     "2$u1/9/17\x9c",
     "DCS 2$u1/9/17"},
    {"UTF-8 C1 control without a use", "\x85q", "T113"},
    // Ü is C3 9C: its 0x9C is the letter's, not ST.
    {"UTF-8 ST inside a letter",
     "\x9d"
     "0;\xc3\x9cq\x9cq",
     "T113"},
    {"OSC dropped", "\x1b]0;title\x07q", "T113"},
    {"DCS kept", "\x1bP>|xterm\x1b\\q", "DCS >|xterm T113"},
    {"tab-stop report", "\x1bP2$u1/9/17\x1b\\", "DCS 2$u1/9/17"},
    {"DCS ended by BEL dropped", "\x1bP2$u1/9\x07q", "T113"},
    {"DCS cut short by ESC dropped", "\x1bP2$u1/9\x1b[Aq", "CSI A T113"},
    {"8 bit DCS in UTF-8",
     "\xc2\x90"
     "2$u9\xc2\x9cq",
     "DCS 2$u9 T113"},
    {"over long DCS dropped", kOverLongString, "T113"},
    {"APC dropped", "\x1b_Gi=1\x1b\\q", "T113"},
    {"mouse report dropped", "\x1b[M !!q", "T113"},
    {"CSI M a key", "\x1b[Mq", "CSI M T113", {.mouse_reports = false}},
    {"urgent byte ends a sequence", "\x1b[1;\x03", "K3"},
    {"urgent byte ends a string", "\x1b]0;t\x1aq", "K26 T113"},
    {"Latin-1 e acute", "\xe9", "T233", {.latin1 = true}},
    {"Latin-1 8 bit CSI",
     "\x9b"
     "A",
     "CSI A",
     {.latin1 = true}},
    {"Latin-1 after ESC", "\x1b\xe9", "ESC T233", {.latin1 = true}},
    {"Latin-1 OSC ended by ST byte", "\x1b]0;\xe9\x9cq", "T113", {.latin1 = true}},
    {"Latin-1 8 bit DCS",
     "\x90"
     "2$u9\x9cq",
     "DCS 2$u9 T113",
     {.latin1 = true}},
    {"bad UTF-8 dropped", "\xc0\xaf\xffq", "T113"},
};

INSTANTIATE_TEST_SUITE_P(Tokens, TokenizerTest, ::testing::ValuesIn(kTokens),
                         [](const ::testing::TestParamInfo<TokenCase>& param_info) {
                           return testing::NameOf(param_info.param.name);
                         });

TEST(TokenizerWait, KeysWaitTheEscWaitAndRepliesLonger) {
  Tokenizer t;
  std::vector<Token> out;
  t.Feed(reinterpret_cast<const std::uint8_t*>("\x1b["), 2, 100, out);
  // So far this could still be Alt+[, so it gets the short wait of a key.
  EXPECT_EQ(t.Deadline(), 100 + Tokenizer::kEscWaitMs);
  t.Feed(reinterpret_cast<const std::uint8_t*>("?6"), 2, 110, out);
  // The question mark makes it a reply, and the wait counts from the latest read, at 110, not from
  // the ESC at 100.
  EXPECT_EQ(t.Deadline(), 110 + Tokenizer::kReplyWaitMs);
  // One millisecond before the deadline, the last moment at which the pieces must still join.
  t.Feed(reinterpret_cast<const std::uint8_t*>("2c"), 2, 110 + Tokenizer::kReplyWaitMs - 1, out);
  EXPECT_EQ(Describe(out), "CSI ?62 c");
  EXPECT_FALSE(t.Deadline().has_value());
}

// A sequence begun while a reply was to come keeps the reply's wait to its
// end, though the reply stopped being awaited meanwhile; one begun after
// that waits as a key's.
TEST(TokenizerWait, ASequenceKeepsTheWaitItBeganWith) {
  struct Case {
    const char* name;
    const char* first;
    const char* rest;
    const char* tokens;
  };
  const Case cases[] = {
      {"cut after ESC", "\x1b", "[?62;22c", "CSI ?62;22 c"},
      {"cut after ESC [", "\x1b[", "?62;22c", "CSI ?62;22 c"},
      {"cut after ESC [ digits", "\x1b[1", ";3R", "CSI 1;3 R"},
      {"8-bit CSI cut after itself", "\x9b", "?1u", "CSI ?1 u"},
  };
  for (const Case& c : cases) {
    // A new tokenizer for each case, since each one ends with an ESC still pending.
    Tokenizer t;
    std::vector<Token> out;
    // Must be set before the first piece is fed, because the wait is settled when the sequence
    // begins.
    t.set_reply_outstanding(true);
    t.Feed(reinterpret_cast<const std::uint8_t*>(c.first), std::strlen(c.first), 1000, out);
    t.set_reply_outstanding(false);  // the deadline for answers passed
    EXPECT_EQ(t.Deadline(), 1000 + Tokenizer::kReplyWaitMs) << c.name;
    // A tick just short of the deadline must release nothing. Were the short wait in force, the
    // first piece would come out here as keys and the rest could not complete it.
    t.Tick(1000 + Tokenizer::kReplyWaitMs - 1, out);
    t.Feed(reinterpret_cast<const std::uint8_t*>(c.rest), std::strlen(c.rest),
           1000 + Tokenizer::kReplyWaitMs - 1, out);
    EXPECT_EQ(Describe(out), c.tokens) << c.name;
    // The same tokenizer again, now with no reply outstanding: the long wait must have ended with
    // the sequence that had it.
    t.Feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 3000, out);
    EXPECT_EQ(t.Deadline(), 3000 + Tokenizer::kEscWaitMs) << c.name << ": begun after";
  }
}

}  // namespace
}  // namespace kesmir
