#include "key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp437.h"
#include "decoding.h"

namespace kesmir {
namespace {

using testing::Printable;

// The decoder with the built-in families alone. Replies to queries are not
// keys and are left out here (replies_test.cpp has them); the tty's suspend
// and quit characters, "SUSP" and "QUIT", follow the keys.
KeyDecoder Plain() { return KeyDecoder(); }
constexpr testing::Replies kKeysOnly = testing::Replies::kLeftOut;

void FeedAt(KeyDecoder& d, std::string_view bytes, std::int64_t t, std::vector<InputEvent>& out) {
  d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t, out);
}

std::string Decode(std::string_view bytes) {
  return testing::DecodePieces(Plain, {bytes}, nullptr, kKeysOnly);
}

struct Case {
  std::string_view bytes;
  const char* keys;
};

// Every key sequence in the table is complete when its last byte is in: the
// key comes out at once, nothing waits.
void CheckTable(const std::vector<Case>& table) {
  for (const Case& c : table) {
    testing::ExpectEverySplit(Plain, c.bytes, c.keys, kKeysOnly);
    bool at_once = false;
    testing::DecodePieces(Plain, {c.bytes}, &at_once, kKeysOnly);
    EXPECT_TRUE(at_once) << Printable(c.bytes) << " left something waiting";
  }
}

TEST(KeyDecoderTest, SingleBytes) {
  CheckTable({
      {"a", "C97"},
      {"Z", "C90"},
      {"~", "C126"},
      {" ", "C32"},
      {";", "C59"},
      {"aB1", "C97 C66 C49"},
      {"\r", "C13"},
      {"\n", "C13"},
      {"\x7f", "C8"},
      {"\b", "C8"},
      {"\t", "C9"},
      {std::string_view("\0", 1), "E3"},
      {"\x03", "BRK"},
      {"a\x03"
       "b",
       "C97 BRK C98"},
      {"\x01", "C1"},
      {"\x1a", "SUSP"},  // the tty's suspend and quit characters
      {"\x1c", "QUIT"},
      {"\x1d", "C29"},
      {"\x1f", "C31"},
  });
}

TEST(KeyDecoderTest, Xterm) {
  CheckTable({
      // normal and application cursor mode
      {"\x1b[A", "E72"},
      {"\x1bOA", "E72"},
      {"\x1b[B", "E80"},
      {"\x1bOB", "E80"},
      {"\x1b[C", "E77"},
      {"\x1bOC", "E77"},
      {"\x1b[D", "E75"},
      {"\x1bOD", "E75"},
      {"\x1b[H", "E71"},
      {"\x1bOH", "E71"},
      {"\x1b[F", "E79"},
      {"\x1bOF", "E79"},
      {"\x1b[2~", "E82"},
      {"\x1b[3~", "E83"},
      {"\x1b[5~", "E73"},
      {"\x1b[6~", "E81"},
      {"\x1bOP", "E59"},
      {"\x1bOQ", "E60"},
      {"\x1bOR", "E61"},
      {"\x1bOS", "E62"},
      {"\x1b[15~", "E63"},
      {"\x1b[17~", "E64"},
      {"\x1b[18~", "E65"},
      {"\x1b[19~", "E66"},
      {"\x1b[20~", "E67"},
      {"\x1b[21~", "E68"},
      {"\x1b[23~", "E133"},
      {"\x1b[24~", "E134"},
      {"\x1b[Z", "E15"},
      // keypad: 5 with NumLock off, Enter and the application keypad
      {"\x1b[E", "E76"},
      {"\x1bOE", "E76"},
      {"\x1bOu", "E76"},
      {"\x1bOM", "C13"},
      {"\x1bOp", "C48"},
      {"\x1bOq", "C49"},
      {"\x1bOy", "C57"},
      {"\x1bOj", "C42"},
      {"\x1bOk", "C43"},
      {"\x1bOl", "C44"},
      {"\x1bOm", "C45"},
      {"\x1bOn", "C46"},
      {"\x1bOo", "C47"},
      {"\x1bOX", "C61"},
      {"\x1bOI", "C9"},
      // one read holding several keys
      {"\x1b[A\x1b[Bq\x1bOP", "E72 E80 C113 E59"},
  });
}

TEST(KeyDecoderTest, Vt220) {
  CheckTable({
      {"\x1b[1~", "E71"},
      {"\x1b[4~", "E79"},
      {"\x1b[25~", "E86"},
      {"\x1b[26~", "E87"},
      {"\x1b[28~", "E88"},
      {"\x1b[29~", "E89"},
      {"\x1b[31~", "E90"},
      {"\x1b[32~", "E91"},
      {"\x1b[33~", "E92"},
      {"\x1b[34~", "E93"},
  });
}

TEST(KeyDecoderTest, RxvtAndUrxvt) {
  CheckTable({
      {"\x1b[7~", "E71"},
      {"\x1b[8~", "E79"},
      {"\x1b[11~", "E59"},
      {"\x1b[12~", "E60"},
      {"\x1b[13~", "E61"},
      {"\x1b[14~", "E62"},
      // Shift+arrows give the plain codes; Ctrl+arrows
      {"\x1b[a", "E72"},
      {"\x1b[b", "E80"},
      {"\x1b[c", "E77"},
      {"\x1b[d", "E75"},
      {"\x1bOa", "E141"},
      {"\x1bOb", "E145"},
      {"\x1bOc", "E116"},
      {"\x1bOd", "E115"},
      // $ Shift, ^ Ctrl, @ Ctrl+Shift (the Ctrl column)
      {"\x1b[3$", "E83"},
      {"\x1b[7$", "E71"},
      {"\x1b[23$", "E135"},
      {"\x1b[24$", "E136"},
      {"\x1b[2^", "E146"},
      {"\x1b[3^", "E147"},
      {"\x1b[5^", "E132"},
      {"\x1b[6^", "E118"},
      {"\x1b[7^", "E119"},
      {"\x1b[8^", "E117"},
      {"\x1b[11^", "E94"},
      {"\x1b[14^", "E97"},
      {"\x1b[15^", "E98"},
      {"\x1b[17^", "E99"},
      {"\x1b[21^", "E103"},
      {"\x1b[23^", "E137"},
      {"\x1b[24^", "E138"},
      {"\x1b[25^", "E96"},
      {"\x1b[34^", "E103"},
      {"\x1b[2@", "E146"},
      {"\x1b[23@", "E137"},
      {"\x1b[26@", "E97"},
      // Alt: ESC before the whole sequence
      {"\x1b\x1b[5~", "E153"},
      {"\x1b\x1b[A", "E152"},
      {"\x1b\x1bOA", "E152"},
      {"\x1b\x1b[3^", "E163"},
  });
}

TEST(KeyDecoderTest, LinuxConsole) {
  CheckTable({
      {"\x1b[[A", "E59"},
      {"\x1b[[B", "E60"},
      {"\x1b[[C", "E61"},
      {"\x1b[[D", "E62"},
      {"\x1b[[E", "E63"},
      {"\x1b[G", "E76"},
      {"\x1b[1~", "E71"},
      {"\x1b[4~", "E79"},
      {"\x1b\x1b[[A", "E104"},
  });
}

TEST(KeyDecoderTest, TmuxAndScreen) {
  CheckTable({
      {"\x1b[1;5A", "E141"},
      {"\x1b[1;5B", "E145"},
      {"\x1b[1;5C", "E116"},
      {"\x1b[1;5D", "E115"},
      {"\x1b[1;3H", "E151"},
      {"\x1b[1;3F", "E159"},
      {"\x1b[1;2P", "E84"},
      {"\x1b[1;3S", "E107"},
      {"\x1b[15;2~", "E88"},
      {"\x1b[6;5~", "E118"},
      {"\x1b[2;3~", "E162"},
      {"\x1b[3;5~", "E147"},
      {"\n", "C13"},  // keypad Enter outside keypad mode
  });
}

TEST(KeyDecoderTest, ModifierCombinations) {
  CheckTable({
      // Alt, else Ctrl, else Shift
      {"\x1b[1;2A", "E72"},   {"\x1b[1;3A", "E152"},     {"\x1b[1;4B", "E160"},
      {"\x1b[1;6P", "E94"},   {"\x1b[1;7A", "E152"},     {"\x1b[1;8D", "E155"},
      {"\x1b[1;9A", "E152"},  // Meta taken as Alt
      {"\x1b[1;1A", "E72"},   {"\x1b[1;A", "E72"},       {"\x1b[1A", "E72"},
      {"\x1b[24;3~", "E140"}, {"\x1b[23;2~", "E135"},    {"\x1b[23;5~", "E137"},
      {"\x1b[11;2~", "E84"},  {"\x1b[5;7~", "E153"},     {"\x1b[1;5~", "E119"},
      {"\x1b[25;5~", "E96"},  // Shift+F3 with Ctrl: the Ctrl column
      {"\x1b[1;2R", "E86"},   {"\x1b[1;5R", "E96"},      {"\x1b[1;8R", "E106"},
      {"\x1bO2P", "E84"},     {"\x1bO5S", "E97"},        {"\x1bO1;3Q", "E105"},
      {"\x1b[1;5Z", "E148"},  {"\x1b[1;3Z", "E165"},     {"\x1b[1;5E", "E143"},
      {"\x1b[1;2E", "C53"},   {"\x1b[1;3E", ""},  // Alt+keypad 5 has no code
      {"\x1bO5k", "E144"},    {"\x1bO3j", "E55"},        {"\x1bO3M", "E166"},
      {"\x1bO5M", "C10"},     {"\x1b\x1b[1;5A", "E152"},  // ESC prefix and Ctrl: Alt
  });
}

TEST(KeyDecoderTest, AltByEscPrefix) {
  CheckTable({
      {"\x1b"
       "a",
       "E30"},
      {"\x1b"
       "A",
       "E30"},
      {"\x1bz", "E44"},
      {"\x1bQ", "E16"},
      {"\x1bx", "E45"},
      {"\x1bm", "E50"},
      {"\x1b"
       "1",
       "E120"},
      {"\x1b"
       "9",
       "E128"},
      {"\x1b"
       "0",
       "E129"},
      {"\x1b-", "E130"},
      {"\x1b=", "E131"},
      {"\x1b!", "E120"},
      {"\x1b)", "E129"},
      {"\x1b+", "E131"},
      {"\x1b;", "E39"},
      {"\x1b'", "E40"},
      {"\x1b`", "E41"},
      {"\x1b\\", "E43"},
      {"\x1b,", "E51"},
      {"\x1b.", "E52"},
      {"\x1b/", "E53"},
      {"\x1b{", "E26"},
      {"\x1b}", "E27"},
      {"\x1b\x7f", "E14"},
      {"\x1b\b", "E14"},
      {"\x1b\r", "E28"},
      {"\x1b\n", "E28"},
      {"\x1b\t", "E165"},
      {"\x1b ", "C32"},
      {"\x1b\x01", "E30"},
      {"\x1b\x19", "E21"},
      {"\x1b\x1a", "C27 SUSP"},  // the suspend character stands on its own
      {"\x1b\x1d", "E27"},
      {"\x1b\x1bOP", "E104"},
      {"\x1b\x1b[15~", "E108"},
      {"\x1b\x1b[24~", "E140"},
      {"\x1b\x1b[Z", "E165"},
      // no Alt form: Esc, then the byte on its own
      {"\x1b\xc3\xa9", "C27 C130"},
      {std::string_view("\x1b\0", 2), "C27 E3"},
      {"\x1b\x03", "C27 BRK"},
      // ESC ESC and no key sequence: Esc, then the second ESC starts afresh
      {"\x1b\x1b"
       "a",
       "C27 E30"},
      {"\x1b\x1b\x1b[A", "C27 E152"},
  });
}

TEST(KeyDecoderTest, Utf8) {
  CheckTable({
      {"\xc3\xa9", "C130"},      // é
      {"\xe2\x96\x91", "C176"},  // ░
      {"\xce\xb1", "C224"},      // α: a character, never an E0 prefix
      {"\xc3\xbf", "C152"},      // ÿ
      {"\xe2\x96\xa0", "C254"},  // ■
      {"\xe2\x8c\x82", ""},      // ⌂ would be code 127, a control: dropped
      {"\xe2\x98\xba", ""},      // ☺ would be code 1: dropped
      {"\xe2\x86\x90", ""},      // ← would be Esc: dropped
      {"\xe2\x99\xaa", ""},      // ♪ would be Enter: dropped
      {"\xe2\x82\xac", ""},      // € has no code
      {"\xc2\xa0", ""},          // no-break space: the blank code 255 is not typed
      {"\xf0\x9f\x99\x82", ""},  // 🙂
      {"a\xc3\xa9 \xc3\x9c", "C97 C130 C32 C154"},
  });
}

TEST(KeyDecoderTest, EveryCodePage437CharacterTypedAsUtf8) {
  auto utf8 = [](char32_t cp) {
    std::string s;
    if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
  };
  // Printable codes give their code; the pictures of the control codes
  // 1-31 and 127 give nothing, so pasted text never acts as Esc or Enter.
  for (int code = 1; code <= 254; ++code) {
    const char32_t cp = kCp437ToUnicode[static_cast<std::size_t>(code)];
    if (cp < 0x80) continue;  // ASCII comes as itself
    const bool control = code < 32 || code == 127;
    EXPECT_EQ(Decode(utf8(cp)), control ? "" : "C" + std::to_string(code)) << "code " << code;
  }
}

TEST(KeyDecoderTest, BracketedPasteIsTypedText) {
  CheckTable({
      {"\x1b[200~ab\r\x1b[201~", "C97 C98 C13"},
      {"\x1b[200~\x1b[201~", ""},
      {"\x1b[200~\xc3\xa9\x1b[A\x1b[201~x", "C130 E72 C120"},
  });
}

// Junk: reports, strings, mouse, bad UTF-8, endless sequences. Each is
// consumed whole, gives no key, and the keys right after it come through.
TEST(KeyDecoderTest, JunkIsConsumedAndTheNextKeysComeThrough) {
  const std::string long_params = "\x1b[" + std::string(100, '1') + "~";
  const std::string endless_csi = "\x1b[" + std::string(1000, ';') + "A";
  const std::string long_osc = "\x1b]0;" + std::string(5000, 'x') + "\x07";
  const std::string long_dcs = "\x1bP" + std::string(3000, 'q') + "\x1b\\";
  const std::vector<std::string_view> junk = {
      "\x1b[?1;2c",          // device attributes
      "\x1b[>41;330;0c",     // secondary device attributes
      "\x1b[?2026;2$y",      // mode report
      "\x1b[2;1$y",          // ANSI mode report
      "\x1b[12;40R",         // cursor position report
      "\x1b[1;1R",           // ... at the top-left cell
      "\x1b[1;40R",          // ... row 1, beyond any modifier
      "\x1b[?12;40R",        // extended position report
      "\x1b[0n",             // status report
      "\x1b[8;25;80t",       // window size report
      "\x1b[M !!",           // X10 mouse
      "\x1b[M\xe0\xff\x80",  // X10 mouse, high bytes
      "\x1b[<0;12;5M",
      "\x1b[<0;12;5m",  // SGR mouse
      "\x1b[32;12;5M",  // urxvt mouse
      "\x1b[I",
      "\x1b[O",                            // focus in and out
      "\x1b]11;rgb:0000/0000/0000\x07",    // OSC ended by BEL
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC ended by ST
      "\x1b]0;\xc3\x9c\x07",               // OSC holding UTF-8 (0x9C inside Ü)
      "\x1bP1$r0;1m\x1b\\",                // DCS
      "\x1bP>|xterm(390)\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",      // APC
      "\x1b^note\x1b\\",         // PM
      "\x1bXsos\x1b\\",          // SOS
      "\x1b]0;x\x18",            // cancelled by CAN
      "\xc2\x9d\x30;t\xc2\x9c",  // 8-bit OSC (0;t) and ST
      "\xc2\x9b?1c",             // 8-bit CSI
      "\xc2\x8fz",               // 8-bit SS3, unknown key
      "\xc2\x90q\xc2\x9c",       // 8-bit DCS
      "\x1b[999~",
      "\x1b[0~",
      "\x1b[200;5~",    // no such key
      "\x1b[1;5;7A",    // three parameters
      "\x1b[27;5;13~",  // (modifyOtherKeys)
      "\x1b[1:5A",      // sub-parameters
      "\x1b[1;99A",
      "\x1b[1;0A",  // no such modifier
      "\x1b[2A",    // a count, not a key
      "\x1b[1 q",   // an intermediate byte
      "\x1b[z",     // unknown final
      long_params,
      endless_csi,  // too long
      "\x1bOz",
      "\x1bO1;2;3P",  // unknown SS3
      "\x1b[[Z",
      "\x1b[[a",  // unknown Linux console key
      long_osc,
      long_dcs,  // long strings
      "\x80",
      "\xbf",
      "\xc0\xaf",
      "\xc1\xbf",  // invalid UTF-8
      "\xe0\x83\xa9",
      "\xf0\x82\x96\x91",  // over-long é and ░
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",
      "\xf5",
      "\xff",  // beyond U+10FFFF
      "\xc3",
      "\xe2\x96",
      "\xf0\x9f\x99",  // cut off
      "\xc2\x80",
      "\xc2\x9c",      // C1 controls without a use
      "\x1b]0;title",  // unterminated: the next ESC ends it
      "\x1b[1;5",      // cut off by the next ESC
  };
  for (std::string_view j : junk) {
    std::string input(j);
    input += "\x1b[Bq";
    testing::ExpectEverySplit(Plain, input, "E80 C113", kKeysOnly);
  }
}

TEST(KeyDecoderTest, BrokenSequencesDoNotSwallowTheControlKeyThatEndsThem) {
  CheckTable({
      {"\x1b[1;5\r", "C13"},
      {"\x1b[1;5\x03", "BRK"},
      {"\x1bO3\r", "C13"},
      {"\x1b[M!\r", "C13"},  // not a mouse report after all: dropped
      {"\x1b]0;title\x03"
       "a",
       "BRK C97"},
      {"\xe2\x96\r", "C13"},
      {"\x1b]0;x\x1a", "SUSP"},  // SUB would end the string; as Ctrl-Z it suspends
      {"\x1b[1;5\x1c", "QUIT"},
      {"\x1b[\r", "E26 C13"},      // ESC [ and no sequence: Alt+[
      {"\x1bO\x1b[A", "E24 E72"},  // ESC O and no sequence: Alt+O
      {"\x1b]\r", "E27 C13"},      // ESC ] and no string: Alt+]
      {"\x1bP\x1bOP", "E25 E59"},
  });
}

// Timed input: bytes arriving at given times, then every wait allowed to
// run out.
struct TimedCase {
  const char* name;
  std::vector<std::pair<std::int64_t, std::string_view>> reads;
  const char* keys;
};

TEST(KeyDecoderTest, EscWait) {
  const std::vector<TimedCase> table = {
      {"lone Esc", {{0, "\x1b"}}, "C27"},
      {"rest of the sequence within the wait", {{0, "\x1b"}, {10, "[A"}}, "E72"},
      {"pieces each within the wait", {{0, "\x1b"}, {20, "["}, {40, "1;5"}, {60, "A"}}, "E141"},
      {"a letter after the wait", {{0, "\x1b"}, {30, "a"}}, "C27 C97"},
      {"a letter just within the wait", {{0, "\x1b"}, {24, "a"}}, "E30"},
      {"a letter at the deadline", {{0, "\x1b"}, {25, "a"}}, "C27 C97"},
      {"sequence bytes after the wait", {{0, "\x1b"}, {30, "[A"}}, "C27 C91 C65"},
      {"double Esc", {{0, "\x1b\x1b"}}, "C27 C27"},
      {"triple Esc", {{0, "\x1b\x1b\x1b"}}, "C27 C27 C27"},
      {"Esc then Alt+Up", {{0, "\x1b"}, {40, "\x1b\x1b[A"}}, "C27 E152"},
      {"Alt+[", {{0, "\x1b["}}, "E26"},
      {"Alt+O", {{0, "\x1bO"}}, "E24"},
      {"Esc, Alt+[", {{0, "\x1b\x1b["}}, "C27 E26"},
      {"Alt+]", {{0, "\x1b]"}}, "E27"},
      {"Alt+P", {{0, "\x1bP"}}, "E25"},
      {"Alt+X", {{0, "\x1bX"}}, "E45"},
      {"Alt+^", {{0, "\x1b^"}}, "E125"},
      {"Alt+_", {{0, "\x1b_"}}, "E130"},
      {"8-bit CSI alone", {{0, "\xc2\x9b"}}, ""},
      {"stalled sequence, then a key", {{0, "\x1b[1;5"}, {100, "A"}}, "C65"},
      {"stalled string, then a key", {{0, "\x1b]0;title"}, {100, "q"}}, "C113"},
      {"stalled string ending in ESC", {{0, "\x1b]0;t\x1b"}, {100, "q"}}, "C113"},
      {"stalled mouse report", {{0, "\x1b[M !"}, {100, "q"}}, "C113"},
      {"stalled character", {{0, "\xc3"}, {100, "\xa9q"}}, "C113"},
      {"string pieces within the wait", {{0, "\x1b]0;"}, {20, "ti"}, {40, "tle\x07q"}}, "C113"},
  };
  for (const TimedCase& c : table) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    std::int64_t last = 0;
    for (const auto& [t, bytes] : c.reads) {
      FeedAt(d, bytes, t, out);
      last = t;
    }
    d.Tick(last + 1000, out);
    EXPECT_EQ(testing::Describe(out, {}), c.keys) << c.name;
    EXPECT_FALSE(d.Deadline().has_value()) << c.name;
  }
}

TEST(KeyDecoderTest, DeadlineAndTickSettleALoneEsc) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  EXPECT_FALSE(d.Deadline().has_value());
  FeedAt(d, "\x1b", 1000, out);
  EXPECT_EQ(testing::Describe(out, {}), "");
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_EQ(*d.Deadline(), 1000 + Tokenizer::kEscWaitMs);
  d.Tick(1000 + Tokenizer::kEscWaitMs - 1, out);
  EXPECT_EQ(testing::Describe(out, {}), "");
  FeedAt(d, "", 1010, out);  // an empty read does not move it
  EXPECT_EQ(*d.Deadline(), 1000 + Tokenizer::kEscWaitMs);
  FeedAt(d, "[", 1020, out);  // a later byte does
  EXPECT_EQ(*d.Deadline(), 1020 + Tokenizer::kEscWaitMs);
  d.Tick(1020 + Tokenizer::kEscWaitMs - 1, out);
  EXPECT_EQ(testing::Describe(out, {}), "");
  d.Tick(1020 + Tokenizer::kEscWaitMs, out);
  EXPECT_EQ(testing::Describe(out, {}), "E26");
  EXPECT_FALSE(d.Deadline().has_value());
  FeedAt(d, "\x1b[A", 2000, out);
  EXPECT_FALSE(d.Deadline().has_value());  // a complete key waits for nothing
  EXPECT_EQ(testing::Describe(out, {}), "E26 E72");
}

TEST(KeyDecoderTest, ResetForgetsAPartSequence) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  FeedAt(d, "\x1b[1;", 0, out);
  d.Reset();
  EXPECT_FALSE(d.Deadline().has_value());
  FeedAt(d, "5A", 1, out);
  EXPECT_EQ(testing::Describe(out, {}), "C53 C65");
}

TEST(KeyDecoderTest, FloodOfTypedKeysComesThroughInOrder) {
  const std::vector<Case> keys = {
      {"h", "C104"},    {"\x1b[A", "E72"},       {"\x1bOB", "E80"},
      {"\r", "C13"},    {"\xc3\xa9", "C130"},    {"\x1b[1;5C", "E116"},
      {"\x1bx", "E45"}, {"\x1b[15~", "E63"},     {"\x1b[[A", "E59"},
      {"\x7f", "C8"},   {"\x1b\x1b[5~", "E153"}, {"\xe2\x96\x91", "C176"},
  };
  std::string input;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const Case& c = keys[static_cast<std::size_t>(i * 7 % 12)];
    input += c.bytes;
    if (!expected.empty()) expected += ' ';
    expected += c.keys;
  }
  EXPECT_EQ(Decode(input), expected);
  // In the pieces a terminal read of odd sizes would give.
  for (std::size_t size : {1u, 3u, 7u, 64u, 4095u}) {
    std::vector<std::string_view> pieces;
    const std::string_view all(input);
    for (std::size_t at = 0; at < all.size(); at += size) pieces.push_back(all.substr(at, size));
    EXPECT_EQ(testing::DecodePieces(Plain, pieces, nullptr, kKeysOnly), expected)
        << "reads of " << size;
  }
}

}  // namespace
}  // namespace kesmir
