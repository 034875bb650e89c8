// Fuzzes the key decoder: its tokenizer and its key table. The first byte
// picks one of two games, and for raw bytes the terminal too (its bits 1-2:
// the built-in families alone; kitty with the keyboard protocol pushed and a
// cursor report awaited; st with its terminfo keys; the Linux console in an
// ISO-8859-1 locale).
//
// Raw bytes (even first byte): the rest is fed as it stands.
//  - Read whole and read in random pieces (each less than the Esc wait after
//    the one before) it gives the same events.
//  - Fed in random pieces at random times it never crashes, never gives more
//    events than bytes, never an impossible key, and after a pause it
//    decodes the next key exactly, whatever came before.
//
// Built streams (odd first byte): the rest chooses a stream of known keys
// mixed with junk that must give no key (terminal reports, mouse reports,
// control strings, paste markers, broken UTF-8, over-long sequences). The
// events must be exactly the known keys, in order, read in random pieces.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "key_decoder.h"
#include "terminal_record.h"

namespace {

using kesmir::Answer;
using kesmir::InputEvent;
using kesmir::Key;
using kesmir::KeyDecoder;
using kesmir::TerminalEvent;
using kesmir::TerminalRecord;

// The terminals the raw game decodes for.
const TerminalRecord& Terminal(int which) {
  static const std::array<TerminalRecord, 4> records = [] {
    std::array<TerminalRecord, 4> r;
    r[1].facts.term = "xterm-kitty";
    r[1].keyboard_protocol = Answer::kYes;
    r[1].rep_after_utf8 = Answer::kAwaited;
    r[2].facts.term = "st-256color";
    r[2].facts.terminfo_keys = {{"kdch1", "\x1b[3~"},
                                {"kich1", "\x1b[2~"},
                                {"khome", "\x1b[1~"},
                                {"kf1", "\x1bOP"},
                                {"kDC5", "\x1b[3;5~"}};
    r[3].facts.term = "linux";
    r[3].facts.utf8 = false;
    r[3].facts.codeset = "ISO-8859-1";
    r[3].facts.terminfo_keys = {{"kcbt", "\x1b\t"}, {"kf1", "\x1b[[A"}};
    return r;
  }();
  return records[static_cast<std::size_t>(which)];
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key_decoder_fuzz: %s\n", what);
  std::abort();
}

// Every scan code the decoder may give.
bool KnownScan(std::uint8_t s) {
  static const std::vector<bool> known = [] {
    std::vector<bool> k(256, false);
    for (int s : {1,  3,  14, 15, 16, 17, 18, 19, 20,  21,  22,  23,  24,  25,  26,  27,  28, 30,
                  31, 32, 33, 34, 35, 36, 37, 38, 39,  40,  41,  43,  44,  45,  46,  47,  48, 49,
                  50, 51, 52, 53, 55, 74, 76, 78, 143, 144, 142, 148, 149, 150, 164, 165, 166}) {
      k[static_cast<std::size_t>(s)] = true;
    }
    for (int s = 59; s <= 68; ++s) k[static_cast<std::size_t>(s)] = true;   // F1-F10
    for (int s = 71; s <= 83; ++s) k[static_cast<std::size_t>(s)] = true;   // cursor, edit
    for (int s = 84; s <= 113; ++s) k[static_cast<std::size_t>(s)] = true;  // F1-F10 modified
    for (int s = 115; s <= 141; ++s)
      k[static_cast<std::size_t>(s)] = true;  // Ctrl, Alt digits, F11, F12
    for (int s = 145; s <= 147; ++s) k[static_cast<std::size_t>(s)] = true;
    for (int s = 151; s <= 163; ++s) k[static_cast<std::size_t>(s)] = true;  // Alt cursor, edit
    k[kesmir::kUnmappedScan] = true;  // a key of no PC code (the keyboard protocol's)
    return k;
  }();
  return known[s];
}

void CheckEvents(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kEndOfInput) Fail("end of input from the decoder");
    if (e.kind != InputEvent::Kind::kKey) continue;
    if (e.key.code == 0 && !KnownScan(e.key.scan)) Fail("unknown scan code");
    if (e.key.code != 0 && e.key.scan != 0) Fail("a character with a scan code");
  }
}

std::string Describe(const std::vector<InputEvent>& events,
                     const std::vector<TerminalEvent>& replies = {}) {
  std::string s;
  for (const InputEvent& e : events) {
    s += e.kind == InputEvent::Kind::kBreak
             ? std::string("BRK")
             : std::to_string(e.key.code) + ":" + std::to_string(e.key.scan);
    s += ' ';
  }
  for (const TerminalEvent& e : replies) {
    s += "T" + std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.flags) + ":" +
         std::to_string(e.row) + ":" + std::to_string(e.column) + " ";
  }
  return s;
}

void Feed(KeyDecoder& d, std::string_view bytes, std::int64_t t, std::vector<InputEvent>& out,
          std::vector<TerminalEvent>& replies) {
  d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t, out, replies);
}

void Feed(KeyDecoder& d, std::string_view bytes, std::int64_t t, std::vector<InputEvent>& out) {
  std::vector<TerminalEvent> replies;
  Feed(d, bytes, t, out, replies);
}

bool DeadlineFromRead(std::optional<std::int64_t> deadline, std::int64_t t) {
  return !deadline || *deadline == t + kesmir::Tokenizer::kEscWaitMs ||
         *deadline == t + kesmir::Tokenizer::kReplyWaitMs;
}

// Reads `bytes` in random pieces, each at most `max_gap` ms after the one
// before, then lets every wait run out.
std::string DecodeInPieces(const TerminalRecord& record, std::string_view bytes, std::mt19937& rng,
                           int max_gap) {
  KeyDecoder d(record);
  std::vector<InputEvent> out;
  std::vector<TerminalEvent> replies;
  std::int64_t t = 1000;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    const std::size_t n = 1 + rng() % std::min<std::size_t>(left, rng() % 2 ? 4 : 300);
    Feed(d, bytes.substr(at, n), t, out, replies);
    if (!DeadlineFromRead(d.Deadline(), t)) Fail("deadline not from the last read");
    at += n;
    t += static_cast<std::int64_t>(rng() % static_cast<unsigned>(max_gap + 1));
    if (rng() % 8 == 0) d.Tick(t, out, replies);
  }
  d.Tick(t + 10'000, out, replies);
  if (d.Deadline()) Fail("something still waits after every wait ran out");
  CheckEvents(out);
  return Describe(out, replies);
}

void RawBytes(const TerminalRecord& record, std::string_view bytes, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<InputEvent> whole;
  std::vector<TerminalEvent> replies;
  {
    KeyDecoder d(record);
    Feed(d, bytes, 0, whole, replies);
    d.Tick(10'000, whole, replies);
  }
  CheckEvents(whole);
  if (whole.size() + replies.size() > bytes.size()) Fail("more events than bytes");

  const std::string pieces = DecodeInPieces(record, bytes, rng, kesmir::Tokenizer::kEscWaitMs - 1);
  if (pieces != Describe(whole, replies)) Fail("pieces within the wait decode differently");

  // Pieces with pauses between some of them, then a pause and one key.
  KeyDecoder d(record);
  std::vector<InputEvent> out;
  std::int64_t t = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = 1 + rng() % std::min<std::size_t>(bytes.size() - at, 16);
    Feed(d, bytes.substr(at, n), t, out);
    at += n;
    t += static_cast<std::int64_t>(rng() % 60);
  }
  CheckEvents(out);
  if (out.size() > bytes.size()) Fail("more events than bytes (timed)");
  out.clear();
  d.Tick(t + kesmir::Tokenizer::kReplyWaitMs, out);
  if (d.Deadline()) Fail("a pause did not settle everything");
  out.clear();
  Feed(d, "\x1b[1;5A", t + 1000, out);
  if (out.size() != 1 || out[0].kind != InputEvent::Kind::kKey ||
      !(out[0].key == Key::Extended(141)))
    Fail("the key after a pause did not come through exactly");
  if (d.Deadline()) Fail("a complete key left something waiting");
}

// Known keys: complete at their last byte, whatever follows.
struct KnownKey {
  std::string_view bytes;
  InputEvent event;
};

constexpr InputEvent K(std::uint8_t code) { return {InputEvent::Kind::kKey, Key::Char(code)}; }
constexpr InputEvent X(std::uint8_t scan) { return {InputEvent::Kind::kKey, Key::Extended(scan)}; }

const KnownKey kKnownKeys[] = {
    {"a", K('a')},
    {"Q", K('Q')},
    {"5", K('5')},
    {" ", K(' ')},
    {"\r", K(13)},
    {"\n", K(13)},
    {"\x7f", K(8)},
    {"\t", K(9)},
    {{"\0", 1}, X(3)},
    {"\x03", {InputEvent::Kind::kBreak, {}}},
    {"\xc3\xa9", K(130)},
    {"\xe2\x96\x91", K(176)},
    {"\xce\xb1", K(224)},
    {"\x1b[A", X(72)},
    {"\x1bOB", X(80)},
    {"\x1b[H", X(71)},
    {"\x1b[4~", X(79)},
    {"\x1bOP", X(59)},
    {"\x1b[[B", X(60)},
    {"\x1b[15~", X(63)},
    {"\x1b[24~", X(134)},
    {"\x1b[1;5A", X(141)},
    {"\x1b[1;2P", X(84)},
    {"\x1b[6;5~", X(118)},
    {"\x1b[23$", X(135)},
    {"\x1b[3^", X(147)},
    {"\x1b[2@", X(146)},
    {"\x1bOa", X(141)},
    {"\x1b[Z", X(15)},
    {"\x1bOM", K(13)},
    {"\x1bOq", K('1')},
    {"\x1bx", X(45)},
    {"\x1b"
     "A",
     X(30)},
    {"\x1b\r", X(28)},
    {"\x1b\x7f", X(14)},
    {"\x1b\x1b[A", X(152)},
    {"\x1b\x1bOP", X(104)},
    {"\x1b[1;5R", X(96)},
    {"\x1bO2Q", X(85)},
};

// A stream of known keys and junk, built from the fuzz input.
class StreamBuilder {
 public:
  explicit StreamBuilder(FuzzedDataProvider& in) : in_(in) {}

  void Build() {
    while (in_.remaining_bytes() > 0 && bytes_.size() < 20'000) {
      switch (in_.ConsumeIntegralInRange<int>(0, 11)) {
        case 0:
        case 1:
        case 2:
          Known();
          break;
        case 3:
          PrivateCsi();
          break;
        case 4:
          ManyParameters();
          break;
        case 5:
          PositionReport();
          break;
        case 6:
          Mouse();
          break;
        case 7:
          ControlString();
          break;
        case 8:
          BadUtf8();
          break;
        case 9:
          Junk(in_.PickValueInArray<std::string_view>(
              {"\x1b[200~", "\x1b[201~", "\x1b[I", "\x1b[O", "\x1b[?1;2c", "\x1b[0n", "\x1b[999~",
               "\x1b[1;99A", "\x1b[2A", "\x1b[1 q", "\x1bOz", "\x1bO@", "\x1b[[Z", "\xc2\x9b?6c",
               "\xc2\x8fK", "\x1b[<0;1;1M", "\x1b[1:5A"}));
          break;
        case 10:
          OverLong();
          break;
        default:
          Known();
          break;
      }
    }
  }

  const std::string& bytes() const { return bytes_; }
  const std::vector<InputEvent>& expected() const { return expected_; }

 private:
  std::uint8_t Byte(std::uint8_t lo, std::uint8_t hi) {
    return in_.ConsumeIntegralInRange<std::uint8_t>(lo, hi);
  }
  void Put(std::uint8_t b) {
    bytes_ += static_cast<char>(b);
    cut_character_ = false;
  }
  void Junk(std::string_view s) {
    bytes_ += s;
    cut_character_ = false;
  }

  void Known() {
    const KnownKey& k =
        kKnownKeys[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kKnownKeys) - 1)];
    Junk(k.bytes);
    expected_.push_back(k.event);
  }

  // CSI with a private marker: always a report, never a key.
  void PrivateCsi() {
    Junk("\x1b[");
    Put(in_.PickValueInArray<std::uint8_t>({'<', '=', '>', '?'}));
    const int params = in_.ConsumeIntegralInRange(0, 100);
    for (int i = 0; i < params; ++i) Put(Byte(0x30, 0x3F));
    const int intermediates = in_.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < intermediates; ++i) Put(Byte(0x20, 0x2F));
    Put(Byte(0x40, 0x7E));
  }

  // Three or more parameters name no key.
  void ManyParameters() {
    Junk(in_.ConsumeBool() ? "\x1b[" : "\xc2\x9b");
    const int params = in_.ConsumeIntegralInRange(3, 8);
    for (int i = 0; i < params; ++i) {
      if (i > 0) Put(';');
      Junk(std::to_string(in_.ConsumeIntegralInRange(0, 300)));
    }
    Put(Byte(0x40, 0x7E));
  }

  // A cursor position report that cannot be F3 with a modifier.
  void PositionReport() {
    int row = in_.ConsumeIntegralInRange(1, 999);
    int column = in_.ConsumeIntegralInRange(1, 999);
    // Row 1 with a column a modifier could be (up to 16, and 256 under the
    // keyboard protocol) is F3 held so: moved past them.
    if (row == 1 && column >= 2 && column <= 256) column += 256;
    Junk("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R");
  }

  void Mouse() {
    Junk("\x1b[M");
    for (int i = 0; i < 3; ++i) Put(Byte(0x20, 0xFF));
  }

  void ControlString() {
    const bool eight_bit = in_.ConsumeBool();
    if (eight_bit) {
      // Not right after a cut-off character, which a byte of its own would continue.
      if (cut_character_) Put('z'), expected_.push_back(K('z'));
      // As UTF-8, or as a byte of its own (an 8-bit terminal's, xterm's
      // eightBitControl).
      Junk(in_.PickValueInArray<std::string_view>({"\xc2\x9d", "\xc2\x90", "\xc2\x98", "\xc2\x9e",
                                                   "\xc2\x9f", "\x9d", "\x90", "\x98", "\x9f"}));
    } else {
      Put(0x1B);
      Put(in_.PickValueInArray<std::uint8_t>({']', 'P', 'X', '^', '_'}));
      Put(Byte(0x20, 0x7E));  // a printable byte makes it a string
    }
    const bool inside_character = StringContent();
    // ST alone only where it continues no character.
    Junk(inside_character ? std::string_view("\x07")
                          : in_.PickValueInArray<std::string_view>(
                                {"\x07", "\x1b\\", "\xc2\x9c", "\x9c", "\x18", "\x1a"}));
  }

  // A string's content: any bytes but those that end it (the tty's control
  // characters among them); 0x9C ends it too, but inside a UTF-8 character
  // begun by another lead than 0xC2 (Ü is C3 9C). Whether it stops inside a
  // UTF-8 character.
  bool StringContent() {
    const int length = in_.ConsumeIntegralInRange(0, 400);
    std::uint8_t lead = 0;  // of the UTF-8 character the string is inside
    int left = 0;           // its continuation bytes still to come
    for (int i = 0; i < length; ++i) {
      auto b = in_.ConsumeIntegral<std::uint8_t>();
      const bool continues = left > 0 && b >= 0x80 && b <= 0xBF;
      if (b == 0x03 || b == 0x07 || b == 0x18 || b == 0x1A || b == 0x1B || b == 0x1C ||
          (b == 0x9C && (!continues || lead == 0xC2))) {
        b = 'x';
      }
      if (continues && b != 'x') {
        --left;
      } else {
        lead = b;
        left = b < 0xC2 || b > 0xF4 ? 0 : b <= 0xDF ? 1 : b <= 0xEF ? 2 : 3;
      }
      Put(b);
    }
    return left > 0;
  }

  void BadUtf8() {
    switch (in_.ConsumeIntegralInRange(0, 4)) {
      case 0:  // stray continuation bytes; not right after a cut-off character.
               // Those of 0x80-0x9F are C1 controls (below): CSI, SS3 and the
               // string openers among them open what their ESC forms open.
        if (cut_character_) Put('z'), expected_.push_back(K('z'));
        for (int i = in_.ConsumeIntegralInRange(1, 4); i > 0; --i) Put(Byte(0xA0, 0xBF));
        break;
      case 1:
        Put(in_.PickValueInArray<std::uint8_t>({0xC0, 0xC1, 0xF5, 0xF8, 0xFE, 0xFF}));
        break;
      case 2:
        CutCharacter();
        break;
      case 3:  // over-long forms and surrogates
        Junk(in_.PickValueInArray<std::string_view>(
            // (Beyond U+10FFFF by F4 A0: F4 90 would make the 90 that cuts
            // it a DCS of its own.)
            {"\xe0\x83\xa9", "\xf0\x82\x96\x91", "\xed\xa0\x80", "\xf4\xa0\x80\x80", "\xc0\xaf"}));
        break;
      default:  // C1 controls that open nothing, as UTF-8 and as bytes of their own
        if (cut_character_) Put('z'), expected_.push_back(K('z'));
        Junk(in_.PickValueInArray<std::string_view>(
            {"\xc2\x80", "\xc2\x9c", "\xc2\x85", "\x80", "\x85", "\x9a", "\x9c"}));
        break;
    }
  }

  // A character cut off before its end: its lead byte and fewer
  // continuation bytes than it needs, each one it may have.
  void CutCharacter() {
    const std::uint8_t lead = Byte(0xC2, 0xF4);
    const int need = lead <= 0xDF ? 1 : lead <= 0xEF ? 2 : 3;
    Put(lead);
    for (int i = in_.ConsumeIntegralInRange(0, need - 1); i > 0; --i) {
      const std::uint8_t lo = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      const std::uint8_t hi = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      bytes_ += static_cast<char>(Byte(lo, hi));
    }
    cut_character_ = true;
  }

  // Sequences longer than the decoder looks at.
  void OverLong() {
    Junk(in_.ConsumeBool() ? "\x1b[" : "\x1bO");
    const int n = in_.ConsumeIntegralInRange<int>(kesmir::Tokenizer::kMaxSequenceBytes + 1, 2000);
    for (int i = 0; i < n; ++i) Put(in_.ConsumeBool() ? ';' : '1');
    Put(in_.PickValueInArray<std::uint8_t>({'A', '~', 'P', 'R', '^', '@'}));
  }

  FuzzedDataProvider& in_;
  std::string bytes_;
  std::vector<InputEvent> expected_;
  bool cut_character_ = false;  // the stream ends inside a character
};

void BuiltStream(FuzzedDataProvider& in) {
  const auto seed = in.ConsumeIntegral<std::uint32_t>();
  StreamBuilder builder(in);
  builder.Build();
  std::mt19937 rng(seed);
  const std::string got =
      DecodeInPieces(Terminal(0), builder.bytes(), rng, kesmir::Tokenizer::kEscWaitMs - 1);
  // Replies in the stream are events, not keys; only the keys are compared.
  const std::string keys = got.substr(0, got.find('T'));
  if (keys != Describe(builder.expected())) {
    std::fprintf(stderr,
                 "expected: %s\ngot:      %s\nbytes:   ", Describe(builder.expected()).c_str(),
                 got.c_str());
    for (const unsigned char c : builder.bytes()) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
    Fail("junk changed the keys");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    std::uint32_t seed = 0;
    for (std::size_t i = 1; i < size && i < 5; ++i) seed = seed * 256 + data[i];
    const std::size_t skip = std::min<std::size_t>(size, 5);
    RawBytes(Terminal((data[0] >> 1) & 3),
             std::string_view(reinterpret_cast<const char*>(data) + skip, size - skip), seed);
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    BuiltStream(in);
  }
  return 0;
}
