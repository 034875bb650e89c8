#include "key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoding.h"
#include "kesmir/cp437.h"
#include "kesmir/pc_keyboard.h"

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
      {"a", "a"},
      {"Z", "Z"},
      {"~", "~"},
      {" ", "Space"},
      {";", ";"},
      {"aB1", "a B 1"},
      {"\r", "Enter"},
      {"\n", "Enter"},
      {"\x7f", "Backspace"},
      {"\b", "Backspace"},
      {"\t", "Tab"},
      {std::string_view("\0", 1), "Ctrl+2"},
      {"\x03", "BRK"},
      {"a\x03"
       "b",
       "a BRK b"},
      {"\x01", "Ctrl+A"},
      {"\x1a", "SUSP"},  // the tty's suspend and quit characters
      {"\x1c", "QUIT"},
      {"\x1d", "Ctrl+]"},
      {"\x1f", "Ctrl+-"},
  });
}

TEST(KeyDecoderTest, Xterm) {
  CheckTable({
      // normal and application cursor mode
      {"\x1b[A", "Up"},
      {"\x1bOA", "Up"},
      {"\x1b[B", "Down"},
      {"\x1bOB", "Down"},
      {"\x1b[C", "Right"},
      {"\x1bOC", "Right"},
      {"\x1b[D", "Left"},
      {"\x1bOD", "Left"},
      {"\x1b[H", "Home"},
      {"\x1bOH", "Home"},
      {"\x1b[F", "End"},
      {"\x1bOF", "End"},
      {"\x1b[2~", "Ins"},
      {"\x1b[3~", "Del"},
      {"\x1b[5~", "PgUp"},
      {"\x1b[6~", "PgDn"},
      {"\x1bOP", "F1"},
      {"\x1bOQ", "F2"},
      {"\x1bOR", "F3"},
      {"\x1bOS", "F4"},
      {"\x1b[15~", "F5"},
      {"\x1b[17~", "F6"},
      {"\x1b[18~", "F7"},
      {"\x1b[19~", "F8"},
      {"\x1b[20~", "F9"},
      {"\x1b[21~", "F10"},
      {"\x1b[23~", "F11"},
      {"\x1b[24~", "F12"},
      {"\x1b[Z", "Shift+Tab"},
      // keypad: 5 with NumLock off, Enter and the application keypad
      {"\x1b[E", "Keypad5"},
      {"\x1bOE", "Keypad5"},
      {"\x1bOu", "Keypad5"},
      {"\x1bOM", "Enter"},
      {"\x1bOp", "0"},
      {"\x1bOq", "1"},
      {"\x1bOy", "9"},
      {"\x1bOj", "*"},
      {"\x1bOk", "+"},
      {"\x1bOl", ","},
      {"\x1bOm", "-"},
      {"\x1bOn", "."},
      {"\x1bOo", "/"},
      {"\x1bOX", "="},
      {"\x1bOI", "Tab"},
      // one read holding several keys
      {"\x1b[A\x1b[Bq\x1bOP", "Up Down q F1"},
  });
}

TEST(KeyDecoderTest, Vt220) {
  CheckTable({
      {"\x1b[1~", "Home"},
      {"\x1b[4~", "End"},
      {"\x1b[25~", "Shift+F3"},
      {"\x1b[26~", "Shift+F4"},
      {"\x1b[28~", "Shift+F5"},
      {"\x1b[29~", "Shift+F6"},
      {"\x1b[31~", "Shift+F7"},
      {"\x1b[32~", "Shift+F8"},
      {"\x1b[33~", "Shift+F9"},
      {"\x1b[34~", "Shift+F10"},
  });
}

TEST(KeyDecoderTest, RxvtAndUrxvt) {
  CheckTable({
      {"\x1b[7~", "Home"},
      {"\x1b[8~", "End"},
      {"\x1b[11~", "F1"},
      {"\x1b[12~", "F2"},
      {"\x1b[13~", "F3"},
      {"\x1b[14~", "F4"},
      // Shift+arrows give the plain codes; Ctrl+arrows
      {"\x1b[a", "Up"},
      {"\x1b[b", "Down"},
      {"\x1b[c", "Right"},
      {"\x1b[d", "Left"},
      {"\x1bOa", "Ctrl+Up"},
      {"\x1bOb", "Ctrl+Down"},
      {"\x1bOc", "Ctrl+Right"},
      {"\x1bOd", "Ctrl+Left"},
      // $ Shift, ^ Ctrl, @ Ctrl+Shift (the Ctrl column)
      {"\x1b[3$", "Del"},
      {"\x1b[7$", "Home"},
      {"\x1b[23$", "Shift+F11"},
      {"\x1b[24$", "Shift+F12"},
      {"\x1b[2^", "Ctrl+Ins"},
      {"\x1b[3^", "Ctrl+Del"},
      {"\x1b[5^", "Ctrl+PgUp"},
      {"\x1b[6^", "Ctrl+PgDn"},
      {"\x1b[7^", "Ctrl+Home"},
      {"\x1b[8^", "Ctrl+End"},
      {"\x1b[11^", "Ctrl+F1"},
      {"\x1b[14^", "Ctrl+F4"},
      {"\x1b[15^", "Ctrl+F5"},
      {"\x1b[17^", "Ctrl+F6"},
      {"\x1b[21^", "Ctrl+F10"},
      {"\x1b[23^", "Ctrl+F11"},
      {"\x1b[24^", "Ctrl+F12"},
      {"\x1b[25^", "Ctrl+F3"},
      {"\x1b[34^", "Ctrl+F10"},
      {"\x1b[2@", "Ctrl+Ins"},
      {"\x1b[23@", "Ctrl+F11"},
      {"\x1b[26@", "Ctrl+F4"},
      // Alt: ESC before the whole sequence
      {"\x1b\x1b[5~", "Alt+PgUp"},
      {"\x1b\x1b[A", "Alt+Up"},
      {"\x1b\x1bOA", "Alt+Up"},
      {"\x1b\x1b[3^", "Alt+Del"},
  });
}

TEST(KeyDecoderTest, LinuxConsole) {
  CheckTable({
      {"\x1b[[A", "F1"},
      {"\x1b[[B", "F2"},
      {"\x1b[[C", "F3"},
      {"\x1b[[D", "F4"},
      {"\x1b[[E", "F5"},
      {"\x1b[G", "Keypad5"},
      {"\x1b[1~", "Home"},
      {"\x1b[4~", "End"},
      {"\x1b\x1b[[A", "Alt+F1"},
  });
}

TEST(KeyDecoderTest, TmuxAndScreen) {
  CheckTable({
      {"\x1b[1;5A", "Ctrl+Up"},
      {"\x1b[1;5B", "Ctrl+Down"},
      {"\x1b[1;5C", "Ctrl+Right"},
      {"\x1b[1;5D", "Ctrl+Left"},
      {"\x1b[1;3H", "Alt+Home"},
      {"\x1b[1;3F", "Alt+End"},
      {"\x1b[1;2P", "Shift+F1"},
      {"\x1b[1;3S", "Alt+F4"},
      {"\x1b[15;2~", "Shift+F5"},
      {"\x1b[6;5~", "Ctrl+PgDn"},
      {"\x1b[2;3~", "Alt+Ins"},
      {"\x1b[3;5~", "Ctrl+Del"},
      {"\n", "Enter"},  // keypad Enter outside keypad mode
  });
}

TEST(KeyDecoderTest, ModifierCombinations) {
  CheckTable({
      // Alt, else Ctrl, else Shift
      {"\x1b[1;2A", "Up"},         {"\x1b[1;3A", "Alt+Up"},     {"\x1b[1;4B", "Alt+Down"},
      {"\x1b[1;6P", "Ctrl+F1"},    {"\x1b[1;7A", "Alt+Up"},     {"\x1b[1;8D", "Alt+Left"},
      {"\x1b[1;9A", "Alt+Up"},  // Meta taken as Alt
      {"\x1b[1;1A", "Up"},         {"\x1b[1;A", "Up"},          {"\x1b[1A", "Up"},
      {"\x1b[24;3~", "Alt+F12"},   {"\x1b[23;2~", "Shift+F11"}, {"\x1b[23;5~", "Ctrl+F11"},
      {"\x1b[11;2~", "Shift+F1"},  {"\x1b[5;7~", "Alt+PgUp"},   {"\x1b[1;5~", "Ctrl+Home"},
      {"\x1b[25;5~", "Ctrl+F3"},  // Shift+F3 with Ctrl: the Ctrl column
      {"\x1b[1;2R", "Shift+F3"},   {"\x1b[1;5R", "Ctrl+F3"},    {"\x1b[1;8R", "Alt+F3"},
      {"\x1bO2P", "Shift+F1"},     {"\x1bO5S", "Ctrl+F4"},      {"\x1bO1;3Q", "Alt+F2"},
      {"\x1b[1;5Z", "Ctrl+Tab"},   {"\x1b[1;3Z", "Alt+Tab"},    {"\x1b[1;5E", "Ctrl+Keypad5"},
      {"\x1b[1;2E", "5"},          {"\x1b[1;3E", ""},  // Alt+keypad 5 has no code
      {"\x1bO5k", "Ctrl+Keypad+"}, {"\x1bO3j", "Alt+Keypad*"},  {"\x1bO3M", "Alt+KeypadEnter"},
      {"\x1bO5M", "Ctrl+Enter"},   {"\x1b\x1b[1;5A", "Alt+Up"},  // ESC prefix and Ctrl: Alt
  });
}

TEST(KeyDecoderTest, AltByEscPrefix) {
  CheckTable({
      {"\x1b"
       "a",
       "Alt+A"},
      {"\x1b"
       "A",
       "Alt+A"},
      {"\x1bz", "Alt+Z"},
      {"\x1bQ", "Alt+Q"},
      {"\x1bx", "Alt+X"},
      {"\x1bm", "Alt+M"},
      {"\x1b"
       "1",
       "Alt+1"},
      {"\x1b"
       "9",
       "Alt+9"},
      {"\x1b"
       "0",
       "Alt+0"},
      {"\x1b-", "Alt+-"},
      {"\x1b=", "Alt+="},
      {"\x1b!", "Alt+1"},
      {"\x1b)", "Alt+0"},
      {"\x1b+", "Alt+="},
      {"\x1b;", "Alt+;"},
      {"\x1b'", "Alt+'"},
      {"\x1b`", "Alt+`"},
      {"\x1b\\", "Alt+\\"},
      {"\x1b,", "Alt+,"},
      {"\x1b.", "Alt+."},
      {"\x1b/", "Alt+/"},
      {"\x1b{", "Alt+["},
      {"\x1b}", "Alt+]"},
      {"\x1b\x7f", "Alt+Backspace"},
      {"\x1b\b", "Alt+Backspace"},
      {"\x1b\r", "Alt+Enter"},
      {"\x1b\n", "Alt+Enter"},
      {"\x1b\t", "Alt+Tab"},
      {"\x1b ", "Space"},
      {"\x1b\x01", "Alt+A"},
      {"\x1b\x19", "Alt+Y"},
      {"\x1b\x1a", "Esc SUSP"},  // the suspend character stands on its own
      {"\x1b\x1d", "Alt+]"},
      {"\x1b\x1bOP", "Alt+F1"},
      {"\x1b\x1b[15~", "Alt+F5"},
      {"\x1b\x1b[24~", "Alt+F12"},
      {"\x1b\x1b[Z", "Alt+Tab"},
      // no Alt form: Esc, then the byte on its own
      {"\x1b\xc3\xa9", "Esc é"},
      {std::string_view("\x1b\0", 2), "Esc Ctrl+2"},
      {"\x1b\x03", "Esc BRK"},
      // ESC ESC and no key sequence: Esc, then the second ESC starts afresh
      {"\x1b\x1b"
       "a",
       "Esc Alt+A"},
      {"\x1b\x1b\x1b[A", "Esc Alt+Up"},
  });
}

TEST(KeyDecoderTest, Utf8) {
  CheckTable({
      {"\xc3\xa9", "é"},
      {"\xe2\x96\x91", "░"},
      {"\xce\xb1", "α"},  // α: a character, never an E0 prefix
      {"\xc3\xbf", "ÿ"},
      {"\xe2\x96\xa0", "■"},
      {"\xe2\x8c\x82", ""},      // ⌂ would be code 127, a control: dropped
      {"\xe2\x98\xba", ""},      // ☺ would be code 1: dropped
      {"\xe2\x86\x90", ""},      // ← would be Esc: dropped
      {"\xe2\x99\xaa", ""},      // ♪ would be Enter: dropped
      {"\xe2\x82\xac", ""},      // € has no code
      {"\xc2\xa0", ""},          // no-break space: the blank code 255 is not typed
      {"\xf0\x9f\x99\x82", ""},  // 🙂
      {"a\xc3\xa9 \xc3\x9c", "a é Space Ü"},
  });
}

TEST(KeyDecoderTest, EveryCodePage437CharacterTypedAsUtf8) {
  auto utf8 = [](char32_t cp) {
    std::string s;
    AppendUtf8(s, cp);
    return s;
  };
  // Printable codes give their code; the pictures of the control codes
  // 1-31 and 127 give nothing, so pasted text never acts as Esc or Enter.
  for (int code = 1; code <= 254; ++code) {
    const char32_t cp = kCp437ToUnicode[static_cast<std::size_t>(code)];
    if (cp < 0x80) continue;  // ASCII comes as itself
    const bool control = code < 32 || code == 127;
    EXPECT_EQ(Decode(utf8(cp)), control ? "" : KeyName(Key::Char(static_cast<std::uint8_t>(code))))
        << "code " << code;
  }
}

TEST(KeyDecoderTest, BracketedPasteIsTypedText) {
  CheckTable({
      {"\x1b[200~ab\r\x1b[201~", "a b Enter"},
      {"\x1b[200~\x1b[201~", ""},
      {"\x1b[200~\xc3\xa9\x1b[A\x1b[201~x", "é Up x"},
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
    testing::ExpectEverySplit(Plain, input, "Down q", kKeysOnly);
  }
}

TEST(KeyDecoderTest, BrokenSequencesDoNotSwallowTheControlKeyThatEndsThem) {
  CheckTable({
      {"\x1b[1;5\r", "Enter"},
      {"\x1b[1;5\x03", "BRK"},
      {"\x1bO3\r", "Enter"},
      {"\x1b[M!\r", "Enter"},  // not a mouse report after all: dropped
      {"\x1b]0;title\x03"
       "a",
       "BRK a"},
      {"\xe2\x96\r", "Enter"},
      {"\x1b]0;x\x1a", "SUSP"},  // SUB would end the string; as Ctrl-Z it suspends
      {"\x1b[1;5\x1c", "QUIT"},
      {"\x1b[\r", "Alt+[ Enter"},   // ESC [ and no sequence: Alt+[
      {"\x1bO\x1b[A", "Alt+O Up"},  // ESC O and no sequence: Alt+O
      {"\x1b]\r", "Alt+] Enter"},   // ESC ] and no string: Alt+]
      {"\x1bP\x1bOP", "Alt+P F1"},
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
      {"lone Esc", {{0, "\x1b"}}, "Esc"},
      {"rest of the sequence within the wait", {{0, "\x1b"}, {10, "[A"}}, "Up"},
      {"pieces each within the wait", {{0, "\x1b"}, {20, "["}, {40, "1;5"}, {60, "A"}}, "Ctrl+Up"},
      {"a letter after the wait", {{0, "\x1b"}, {30, "a"}}, "Esc a"},
      {"a letter just within the wait", {{0, "\x1b"}, {24, "a"}}, "Alt+A"},
      {"a letter at the deadline", {{0, "\x1b"}, {25, "a"}}, "Esc a"},
      {"sequence bytes after the wait", {{0, "\x1b"}, {30, "[A"}}, "Esc [ A"},
      {"double Esc", {{0, "\x1b\x1b"}}, "Esc Esc"},
      {"triple Esc", {{0, "\x1b\x1b\x1b"}}, "Esc Esc Esc"},
      {"Esc then Alt+Up", {{0, "\x1b"}, {40, "\x1b\x1b[A"}}, "Esc Alt+Up"},
      {"Alt+[", {{0, "\x1b["}}, "Alt+["},
      {"Alt+O", {{0, "\x1bO"}}, "Alt+O"},
      {"Esc, Alt+[", {{0, "\x1b\x1b["}}, "Esc Alt+["},
      {"Alt+]", {{0, "\x1b]"}}, "Alt+]"},
      {"Alt+P", {{0, "\x1bP"}}, "Alt+P"},
      {"Alt+X", {{0, "\x1bX"}}, "Alt+X"},
      {"Alt+^", {{0, "\x1b^"}}, "Alt+6"},
      {"Alt+_", {{0, "\x1b_"}}, "Alt+-"},
      {"8-bit CSI alone", {{0, "\xc2\x9b"}}, ""},
      {"stalled sequence, then a key", {{0, "\x1b[1;5"}, {100, "A"}}, "A"},
      {"stalled string, then a key", {{0, "\x1b]0;title"}, {100, "q"}}, "q"},
      {"stalled string ending in ESC", {{0, "\x1b]0;t\x1b"}, {100, "q"}}, "q"},
      {"stalled mouse report", {{0, "\x1b[M !"}, {100, "q"}}, "q"},
      {"stalled character", {{0, "\xc3"}, {100, "\xa9q"}}, "q"},
      {"string pieces within the wait", {{0, "\x1b]0;"}, {20, "ti"}, {40, "tle\x07q"}}, "q"},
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
  EXPECT_EQ(testing::Describe(out, {}), "Alt+[");
  EXPECT_FALSE(d.Deadline().has_value());
  FeedAt(d, "\x1b[A", 2000, out);
  EXPECT_FALSE(d.Deadline().has_value());  // a complete key waits for nothing
  EXPECT_EQ(testing::Describe(out, {}), "Alt+[ Up");
}

TEST(KeyDecoderTest, ResetForgetsAPartSequence) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  FeedAt(d, "\x1b[1;", 0, out);
  d.Reset();
  EXPECT_FALSE(d.Deadline().has_value());
  FeedAt(d, "5A", 1, out);
  EXPECT_EQ(testing::Describe(out, {}), "5 A");
}

TEST(KeyDecoderTest, FloodOfTypedKeysComesThroughInOrder) {
  const std::vector<Case> keys = {
      {"h", "h"},
      {"\x1b[A", "Up"},
      {"\x1bOB", "Down"},
      {"\r", "Enter"},
      {"\xc3\xa9", "é"},
      {"\x1b[1;5C", "Ctrl+Right"},
      {"\x1bx", "Alt+X"},
      {"\x1b[15~", "F5"},
      {"\x1b[[A", "F1"},
      {"\x7f", "Backspace"},
      {"\x1b\x1b[5~", "Alt+PgUp"},
      {"\xe2\x96\x91", "░"},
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
