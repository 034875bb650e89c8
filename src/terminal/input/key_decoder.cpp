#include "key_decoder.h"

#include <algorithm>
#include <utility>

#include "cp437.h"

// How the bytes become keys.
//
// Single bytes: CR and LF are Enter (13), DEL and BS are Backspace (8), TAB
// is 9, NUL (Ctrl+Space, Ctrl+@) is (0,3), 0x03 is Ctrl-Break (kBreak),
// every other byte below 0x80 is its own code. Bytes from 0x80 on are
// UTF-8; a character with a code page 437 code gives that code, any other
// character and every invalid or cut-off byte sequence is dropped. The
// 8-bit controls U+009B (CSI), U+008F (SS3) and U+0090/98/9D/9E/9F (control
// strings) open what their ESC forms open.
//
// ESC waits up to kEscWaitMs for what follows it:
//   nothing                  the Esc key (27)
//   [ or O and a key         that key (below)
//   [ or O, then nothing     Alt+[ (0,26) or Alt+O (0,24)
//   a letter (either case)   Alt+letter, e.g. ESC x is (0,45)
//   a digit, - or =          Alt+1..Alt+0 (0,120..129), Alt+- 130, Alt+= 131;
//                            their shifted forms (! @ # ... _ +) the same
//   other punctuation        Alt+[ ] ; ' ` \ , . / (0,26 27 39 40 41 43 51 52 53)
//                            and their shifted forms
//   Space                    32 (Alt+Space has no code of its own)
//   DEL or BS                Alt+Backspace (0,14)
//   CR or LF                 Alt+Enter (0,28)
//   TAB                      Alt+Tab (0,165)
//   Ctrl+letter              Alt+letter (Alt outranks Ctrl)
//   ESC and a key sequence   the Alt form of that key, e.g. ESC ESC [ A is
//                            Alt+Up (0,152)
//   ESC, then nothing        two Esc keys: a doubled Esc is far more often
//                            two presses than Alt+Esc
//   ESC and anything else    Esc, then the second ESC starts afresh
//   anything else            Esc, then that byte on its own (NUL, Ctrl-C,
//                            a UTF-8 character ...)
//
// Key sequences (all accepted at all times, whatever mode the terminal is in):
//   CSI A B C D / SS3 A B C D        Up Down Right Left
//   CSI H F / SS3 H F                Home End
//   CSI n ~  n = 1 7 Home, 4 8 End, 2 Ins, 3 Del, 5 PgUp, 6 PgDn,
//            11..15 F1..F5, 17..21 F6..F10, 23 F11, 24 F12,
//            25 26 28 29 31..34 Shift+F3..Shift+F10
//   SS3 P Q R S / CSI [ A..E         F1..F4 / F1..F5 (Linux console)
//   CSI Z                            Shift+Tab (0,15)
//   CSI E, CSI G, SS3 E, SS3 u       keypad 5 (0,76)
//   SS3 M                            keypad Enter (13)
//   SS3 p..y, SS3 j k l m n o X, SS3 I   keypad 0..9, * + , - . / =, Tab
//   CSI a b c d (rxvt)               Shift+arrows (the plain arrow codes)
//   SS3 a b c d (rxvt)               Ctrl+Up Down Right Left
//   CSI n $, CSI n ^, CSI n @ (rxvt) key n with Shift, Ctrl, Ctrl+Shift
//   CSI 1 ; m X, CSI n ; m ~, SS3 m X    with the xterm modifier m =
//            1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt)
// Several modifiers: Alt, else Ctrl, else Shift picks the code. A key that
// has no code in the picked column (Alt+keypad 5, say) gives nothing.
//
// Where two keys send the same bytes, this one is chosen:
//   bytes            decoded as             also sent for
//   CSI 23 ~         F11 (0,133)            Shift+F1 (rxvt, Linux console)
//   CSI 24 ~         F12 (0,134)            Shift+F2 (rxvt, Linux console)
//   CSI 23 ^         Ctrl+F11 (0,137)       Ctrl+Shift+F1 (rxvt)
//   CSI 24 ^         Ctrl+F12 (0,138)       Ctrl+Shift+F2 (rxvt)
//   CSI 28 ~, 29 ~   Shift+F5, Shift+F6     Help, Do (VT220)
//   CSI 1 ; m R      F3 with modifier m,    a cursor position report for
//                    m = 2..8               row 1, column m; other position
//                                           reports (CSI r ; c R) are dropped
//   ESC TAB          Alt+Tab (0,165)        Shift+Tab (linux terminfo)
//   ESC ESC          two Esc keys           Alt+Esc (0,1)
//   ESC O, ESC [     Alt+O, Alt+[           the start of a key sequence,
//                                           when more follows in time
//   ESC ] P X ^ _    Alt+] P X 6 -          a control string, when a
//                                           printable byte follows in time
//   LF               Enter (13)             Ctrl+Enter, Ctrl+J (10)
//   BS               Backspace (8)          Ctrl+Backspace (127)
//
// The glyphs of codes 1-31 and 127 (☺ ← ♪ ⌂ ...) typed or pasted as UTF-8
// are dropped: as their codes they would act as Esc, Enter or Backspace.
//
// What is dropped, whole:
//   - CSI sequences that name no key: terminal reports (device attributes
//     CSI ? ... c, mode reports CSI ? ... $ y, position reports), SGR and
//     urxvt mouse reports, focus reports, bracketed-paste markers (CSI 200 ~
//     and CSI 201 ~; the pasted text between them decodes as typed keys),
//     unknown finals, private markers, intermediates, more than two
//     parameters, and sequences longer than kMaxSequenceBytes (read on to
//     their final byte).
//   - X10 mouse reports: CSI M and three bytes of 0x20 and above.
//   - Control strings: ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM),
//     ESC _ (APC) up to BEL, ST (ESC \ or U+009C), CAN or SUB. Their bytes
//     are never kept, so no buffer grows; one that never ends stops at the
//     first pause of kEscWaitMs, at an ESC that starts another sequence, or
//     at a Ctrl-C, and the bytes after that decode as keys again.
// A byte that cannot continue a sequence (a control byte inside CSI, say)
// settles the sequence as a pause would and is then decoded on its own, so
// Enter, Esc or Ctrl-C after a broken sequence still come through. Ctrl-C
// gives kBreak wherever it stands, inside strings too.

namespace kesmir {

namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr Key kNone{0, 0};  // "no key": the picked column has no code

constexpr Key Ch(std::uint8_t code) { return Key::Char(code); }
constexpr Key Ex(std::uint8_t scan) { return Key::Extended(scan); }

// A key's codes in the four columns of the PC keyboard tables.
struct Columns {
  Key plain, shift, ctrl, alt;
};

enum Mods : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// A named key and the modifiers its bytes imply by themselves.
struct KeyName {
  const Columns* columns = nullptr;
  unsigned implied = 0;
};

constexpr Columns kF[12] = {
    {Ex(59), Ex(84), Ex(94), Ex(104)},    {Ex(60), Ex(85), Ex(95), Ex(105)},
    {Ex(61), Ex(86), Ex(96), Ex(106)},    {Ex(62), Ex(87), Ex(97), Ex(107)},
    {Ex(63), Ex(88), Ex(98), Ex(108)},    {Ex(64), Ex(89), Ex(99), Ex(109)},
    {Ex(65), Ex(90), Ex(100), Ex(110)},   {Ex(66), Ex(91), Ex(101), Ex(111)},
    {Ex(67), Ex(92), Ex(102), Ex(112)},   {Ex(68), Ex(93), Ex(103), Ex(113)},
    {Ex(133), Ex(135), Ex(137), Ex(139)}, {Ex(134), Ex(136), Ex(138), Ex(140)},
};
// Shift on the grey cursor and edit keys gives their plain codes.
constexpr Columns kHome{Ex(71), Ex(71), Ex(119), Ex(151)};
constexpr Columns kUp{Ex(72), Ex(72), Ex(141), Ex(152)};
constexpr Columns kPgUp{Ex(73), Ex(73), Ex(132), Ex(153)};
constexpr Columns kLeft{Ex(75), Ex(75), Ex(115), Ex(155)};
constexpr Columns kRight{Ex(77), Ex(77), Ex(116), Ex(157)};
constexpr Columns kEnd{Ex(79), Ex(79), Ex(117), Ex(159)};
constexpr Columns kDown{Ex(80), Ex(80), Ex(145), Ex(160)};
constexpr Columns kPgDn{Ex(81), Ex(81), Ex(118), Ex(161)};
constexpr Columns kIns{Ex(82), Ex(82), Ex(146), Ex(162)};
constexpr Columns kDel{Ex(83), Ex(83), Ex(147), Ex(163)};
constexpr Columns kTab{Ch(9), Ex(15), Ex(148), Ex(165)};
constexpr Columns kKeypad5{Ex(76), Ch('5'), Ex(143), kNone};
constexpr Columns kKeypadEnter{Ch(13), Ch(13), Ch(10), Ex(166)};

// The keypad in application mode, SS3 j..y and SS3 X.
struct KeypadKey {
  std::uint8_t final_byte;
  Columns columns;
};
constexpr KeypadKey kKeypad[] = {
    {'j', {Ch('*'), Ch('*'), Ex(150), Ex(55)}}, {'k', {Ch('+'), Ch('+'), Ex(144), Ex(78)}},
    {'l', {Ch(','), Ch(','), kNone, kNone}},    {'m', {Ch('-'), Ch('-'), Ex(142), Ex(74)}},
    {'n', {Ch('.'), Ch('.'), kNone, kNone}},    {'o', {Ch('/'), Ch('/'), Ex(149), Ex(164)}},
    {'X', {Ch('='), Ch('='), kNone, kNone}},    {'p', {Ch('0'), Ch('0'), kNone, kNone}},
    {'q', {Ch('1'), Ch('1'), kNone, kNone}},    {'r', {Ch('2'), Ch('2'), kNone, kNone}},
    {'s', {Ch('3'), Ch('3'), kNone, kNone}},    {'t', {Ch('4'), Ch('4'), kNone, kNone}},
    {'u', {Ex(76), Ch('5'), Ex(143), kNone}},  // keypad 5 as terminfo's kb2
    {'v', {Ch('6'), Ch('6'), kNone, kNone}},    {'w', {Ch('7'), Ch('7'), kNone, kNone}},
    {'x', {Ch('8'), Ch('8'), kNone, kNone}},    {'y', {Ch('9'), Ch('9'), kNone, kNone}},
};

// Alt+letter scan codes, A to Z.
constexpr std::uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The key of a byte that follows ESC as Alt+that byte, or kNone.
Key AltOf(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return Ex(kAltLetter[b - 'a']);
  if (b >= 'A' && b <= 'Z') return Ex(kAltLetter[b - 'A']);
  if (b >= '1' && b <= '9') return Ex(static_cast<std::uint8_t>(120 + (b - '1')));
  switch (b) {
    case '0':
    case ')':
      return Ex(129);
    case '!':
      return Ex(120);
    case '@':
      return Ex(121);
    case '#':
      return Ex(122);
    case '$':
      return Ex(123);
    case '%':
      return Ex(124);
    case '^':
      return Ex(125);
    case '&':
      return Ex(126);
    case '*':
      return Ex(127);
    case '(':
      return Ex(128);
    case '-':
    case '_':
      return Ex(130);
    case '=':
    case '+':
      return Ex(131);
    case '[':
    case '{':
      return Ex(26);
    case ']':
    case '}':
      return Ex(27);
    case ';':
    case ':':
      return Ex(39);
    case '\'':
    case '"':
      return Ex(40);
    case '`':
    case '~':
      return Ex(41);
    case '\\':
    case '|':
      return Ex(43);
    case ',':
    case '<':
      return Ex(51);
    case '.':
    case '>':
      return Ex(52);
    case '/':
    case '?':
      return Ex(53);
    case ' ':
      return Ch(32);
    case 0x7F:
    case 0x08:
      return Ex(14);
    case 0x0D:
    case 0x0A:
      return Ex(28);
    case 0x09:
      return Ex(165);
    case 0x1C:
      return Ex(43);  // Ctrl+backslash
    case 0x1D:
      return Ex(27);  // Ctrl+]
    case 0x1E:
      return Ex(125);  // Ctrl+^ (Ctrl+6)
    case 0x1F:
      return Ex(130);  // Ctrl+_ (Ctrl+-)
    default:
      break;
  }
  // Ctrl+Alt+letter: Alt outranks Ctrl. NUL and Ctrl-C are not here.
  if (b >= 0x01 && b <= 0x1A && b != 0x03) return Ex(kAltLetter[b - 1]);
  return kNone;
}

// The code of a byte below 0x80 read on its own (not ESC, not Ctrl-C).
Key PlainOf(std::uint8_t b) {
  switch (b) {
    case 0x00:
      return Ex(3);
    case 0x0D:
    case 0x0A:
      return Ch(13);
    case 0x7F:
    case 0x08:
      return Ch(8);
    default:
      return Ch(b);
  }
}

Key Pick(const Columns& c, unsigned mods) {
  if (mods & kAlt) return c.alt;
  if (mods & kCtrl) return c.ctrl;
  if (mods & kShift) return c.shift;
  return c.plain;
}

// The xterm modifier parameter as Mods; nullopt for values no terminal sends.
std::optional<unsigned> ModsOf(int m) {
  if (m < 1 || m > 16) return std::nullopt;
  const unsigned bits = static_cast<unsigned>(m - 1);
  unsigned mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kAlt;  // Meta counts as Alt
  if (bits & 4) mods |= kCtrl;
  return mods;
}

// The key of CSI n ~ (and of n with the rxvt $ ^ @ finals).
KeyName TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return {&kHome};
    case 2:
      return {&kIns};
    case 3:
      return {&kDel};
    case 4:
    case 8:
      return {&kEnd};
    case 5:
      return {&kPgUp};
    case 6:
      return {&kPgDn};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return {&kF[n - 11]};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return {&kF[n - 12]};
    case 23:
      return {&kF[10]};
    case 24:
      return {&kF[11]};
    case 25:
    case 26:
      return {&kF[n - 23], kShift};  // Shift+F3, F4
    case 28:
    case 29:
      return {&kF[n - 24], kShift};  // Shift+F5, F6
    case 31:
    case 32:
    case 33:
    case 34:
      return {&kF[n - 25], kShift};  // Shift+F7..F10
    default:
      return {};  // 200 and 201 (paste markers) among them
  }
}

// The key of a letter final after CSI.
KeyName CsiLetterKey(std::uint8_t f) {
  switch (f) {
    case 'A':
      return {&kUp};
    case 'B':
      return {&kDown};
    case 'C':
      return {&kRight};
    case 'D':
      return {&kLeft};
    case 'H':
      return {&kHome};
    case 'F':
      return {&kEnd};
    case 'E':
    case 'G':
      return {&kKeypad5};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return {&kF[f - 'P']};
    case 'Z':
      return {&kTab, kShift};
    case 'a':
      return {&kUp, kShift};
    case 'b':
      return {&kDown, kShift};
    case 'c':
      return {&kRight, kShift};
    case 'd':
      return {&kLeft, kShift};
    default:
      return {};
  }
}

// The key of the byte after SS3.
KeyName Ss3Key(std::uint8_t f) {
  switch (f) {
    case 'A':
      return {&kUp};
    case 'B':
      return {&kDown};
    case 'C':
      return {&kRight};
    case 'D':
      return {&kLeft};
    case 'H':
      return {&kHome};
    case 'F':
      return {&kEnd};
    case 'E':
      return {&kKeypad5};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return {&kF[f - 'P']};
    case 'M':
      return {&kKeypadEnter};
    case 'I':
      return {&kTab};
    case 'a':
      return {&kUp, kCtrl};
    case 'b':
      return {&kDown, kCtrl};
    case 'c':
      return {&kRight, kCtrl};
    case 'd':
      return {&kLeft, kCtrl};
    default:
      break;
  }
  for (const KeypadKey& k : kKeypad) {
    if (k.final_byte == f) return {&k.columns};
  }
  return {};
}

}  // namespace

// Numeric parameters of a sequence: digits separated by ';'. Empty
// parameters are -1; values are capped so that they never overflow.
struct KeyDecoder::Params {
  int count = 0;
  int value[2] = {-1, -1};
  bool ok = true;  // false: other bytes, or more than two parameters
};

KeyDecoder::Params KeyDecoder::ParseParams(const std::uint8_t* p, std::size_t n) {
  Params out;
  if (n == 0) return out;
  out.count = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = p[i];
    if (b == ';') {
      if (out.count == 2) {
        out.ok = false;
        return out;
      }
      ++out.count;
    } else if (b >= '0' && b <= '9') {
      int& v = out.value[out.count - 1];
      v = std::min((v < 0 ? 0 : v) * 10 + (b - '0'), 100000);
    } else {
      out.ok = false;
      return out;
    }
  }
  return out;
}

namespace {

// The code page 437 code of a character, for characters outside ASCII; 0
// when it has none. Codes 0 and 255 (both blank) are never given.
std::uint8_t Cp437Of(char32_t cp) {
  struct Entry {
    char32_t cp;
    std::uint8_t code;
  };
  static const auto table = [] {
    std::array<Entry, 256> t{};
    std::size_t n = 0;
    // Only printable codes: the glyphs of codes 1-31 and 127 (arrows,
    // notes, smileys) typed or pasted must not act as Esc, Enter or other
    // control keys, so they are dropped like any character without a code.
    for (int code = 32; code <= 254; ++code) {
      if (code == 127) continue;
      const char32_t u = kCp437ToUnicode[static_cast<std::size_t>(code)];
      if (u >= 0x80) t[n++] = Entry{u, static_cast<std::uint8_t>(code)};
    }
    std::sort(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Entry& a, const Entry& b) { return a.cp < b.cp; });
    return std::pair{t, n};
  }();
  const auto begin = table.first.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(table.second);
  const auto it =
      std::lower_bound(begin, end, cp, [](const Entry& e, char32_t v) { return e.cp < v; });
  return (it != end && it->cp == cp) ? it->code : 0;
}

void EmitKey(Key key, std::vector<InputEvent>& out) {
  if (key == kNone) return;
  out.push_back(InputEvent{InputEvent::Kind::kKey, key});
}

// The key `name` with the modifiers of xterm's parameter m, Alt added when
// an ESC came first; nothing when the key or the modifiers mean no key.
void EmitNamed(const KeyName& name, int m, bool prefixed, std::vector<InputEvent>& out) {
  if (name.columns == nullptr) return;
  const std::optional<unsigned> mods = ModsOf(m);
  if (!mods) return;
  EmitKey(Pick(*name.columns, *mods | name.implied | (prefixed ? kAlt : 0u)), out);
}

void EmitBreak(std::vector<InputEvent>& out) {
  out.push_back(InputEvent{InputEvent::Kind::kBreak, {}});
}

bool IsStringIntro(std::uint8_t b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

}  // namespace

void KeyDecoder::Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
                      std::vector<InputEvent>& out) {
  // Bytes that come after the wait has run out do not continue what came
  // before them, whether or not Tick was called in time.
  Tick(now_ms, out);
  for (std::size_t i = 0; i < size; ++i) Step(data[i], out);
  if (size > 0) last_byte_ms_ = now_ms;
}

void KeyDecoder::Tick(std::int64_t now_ms, std::vector<InputEvent>& out) {
  if (state_ != State::kGround && now_ms >= last_byte_ms_ + kEscWaitMs) Settle(out);
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ms_ + kEscWaitMs;
}

void KeyDecoder::Reset() { ToGround(); }

void KeyDecoder::ToGround() {
  state_ = State::kGround;
  prefixed_ = false;
  eight_bit_ = false;
  seq_len_ = 0;
  mouse_left_ = 0;
  intro_ = 0;
  string_esc_ = false;
  string_c2_ = false;
  utf8_cp_ = 0;
  utf8_left_ = 0;
}

void KeyDecoder::EnterSequence(State state, bool prefixed, bool eight_bit) {
  state_ = state;
  prefixed_ = prefixed;
  eight_bit_ = eight_bit;
  seq_len_ = 0;
}

void KeyDecoder::Keep(std::uint8_t byte) {
  if (seq_len_ < seq_.size()) seq_[seq_len_] = byte;
  ++seq_len_;
}

void KeyDecoder::Settle(std::vector<InputEvent>& out) {
  switch (state_) {
    case State::kEsc:
      EmitKey(Ch(27), out);
      if (prefixed_) EmitKey(Ch(27), out);
      break;
    case State::kCsi:
    case State::kSs3:
      // ESC [ or ESC O with nothing after it was Alt+[ or Alt+O.
      if (seq_len_ == 0 && !eight_bit_) {
        if (prefixed_) EmitKey(Ch(27), out);
        EmitKey(state_ == State::kCsi ? Ex(26) : Ex(24), out);
      }
      break;
    case State::kStringIntro:
      EmitKey(AltOf(intro_), out);
      break;
    default:
      break;  // a partial sequence, string or character: dropped
  }
  ToGround();
}

void KeyDecoder::Step(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == 0x03 && state_ != State::kGround) {
    // Ctrl-C ends whatever was being read, as a pause would.
    Settle(out);
  }
  switch (state_) {
    case State::kGround:
      StepGround(byte, out);
      return;
    case State::kEsc:
      StepEsc(byte, out);
      return;
    case State::kCsi:
      StepCsi(byte, out);
      return;
    case State::kSs3:
      StepSs3(byte, out);
      return;
    case State::kString:
      StepString(byte, out);
      return;
    case State::kUtf8:
      StepUtf8(byte, out);
      return;
    case State::kCsiLinux:
      if (byte >= 0x20 && byte <= 0x7E) {
        if (byte >= 'A' && byte <= 'E') {
          EmitKey(Pick(kF[byte - 'A'], prefixed_ ? kAlt : 0u), out);
        }
        ToGround();
      } else {
        Settle(out);
        StepGround(byte, out);
      }
      return;
    case State::kMouse:
      if (byte >= 0x20) {
        if (--mouse_left_ == 0) ToGround();
      } else {
        Settle(out);  // not a mouse report after all: dropped
        StepGround(byte, out);
      }
      return;
    case State::kStringIntro:
      if (byte >= 0x20 && byte <= 0x7E) {
        state_ = State::kString;
        StepString(byte, out);
      } else {
        Settle(out);  // the Alt key of the introducer
        StepGround(byte, out);
      }
      return;
  }
}

void KeyDecoder::StepGround(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b == kEscByte) {
    EnterSequence(State::kEsc, false, false);
  } else if (b == 0x03) {
    EmitBreak(out);
  } else if (b < 0x80) {
    EmitKey(PlainOf(b), out);
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (b <= 0xDF) {
      utf8_left_ = 1;
      utf8_cp_ = b & 0x1F;
    } else if (b <= 0xEF) {
      utf8_left_ = 2;
      utf8_cp_ = b & 0x0F;
      if (b == 0xE0) utf8_low_ = 0xA0;   // no over-long forms
      if (b == 0xED) utf8_high_ = 0x9F;  // no surrogates
    } else {
      utf8_left_ = 3;
      utf8_cp_ = b & 0x07;
      if (b == 0xF0) utf8_low_ = 0x90;   // no over-long forms
      if (b == 0xF4) utf8_high_ = 0x8F;  // nothing above U+10FFFF
    }
  }
  // Any other byte from 0x80 on cannot start a character: dropped.
}

void KeyDecoder::StepUtf8(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b < utf8_low_ || b > utf8_high_) {
    Settle(out);  // the cut-off character is dropped
    StepGround(b, out);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
  utf8_low_ = 0x80;
  utf8_high_ = 0xBF;
  if (--utf8_left_ == 0) {
    const char32_t cp = utf8_cp_;
    ToGround();
    CodePoint(cp, out);
  }
}

void KeyDecoder::CodePoint(char32_t cp, std::vector<InputEvent>& out) {
  switch (cp) {
    case 0x9B:
      EnterSequence(State::kCsi, false, true);
      return;
    case 0x8F:
      EnterSequence(State::kSs3, false, true);
      return;
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      state_ = State::kString;
      return;
    default:
      break;
  }
  const std::uint8_t code = Cp437Of(cp);
  if (code != 0) EmitKey(Ch(code), out);
}

void KeyDecoder::StepEsc(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b == '[') {
    EnterSequence(State::kCsi, prefixed_, false);
    return;
  }
  if (b == 'O') {
    EnterSequence(State::kSs3, prefixed_, false);
    return;
  }
  if (prefixed_) {
    // ESC ESC and no key sequence: the first ESC was the Esc key, and the
    // second starts again with this byte.
    EmitKey(Ch(27), out);
    prefixed_ = false;
    StepEsc(b, out);
    return;
  }
  if (b == kEscByte) {
    prefixed_ = true;
    return;
  }
  if (IsStringIntro(b)) {
    state_ = State::kStringIntro;
    intro_ = b;
    return;
  }
  const Key alt = AltOf(b);
  if (alt != kNone) {
    ToGround();
    EmitKey(alt, out);
    return;
  }
  ToGround();
  EmitKey(Ch(27), out);
  StepGround(b, out);
}

void KeyDecoder::StepCsi(std::uint8_t b, std::vector<InputEvent>& out) {
  if (seq_len_ == 0 && b == '[') {
    state_ = State::kCsiLinux;
    return;
  }
  if (seq_len_ == 0 && b == 'M') {
    state_ = State::kMouse;
    mouse_left_ = 3;
    return;
  }
  if (b >= 0x20 && b <= 0x3F) {
    // rxvt's CSI n $ (Shift+key): '$' ends the sequence when only digits
    // came before it. Everywhere else '$' is an intermediate byte, as in the
    // mode report CSI ? n ; m $ y.
    if (b == '$' && seq_len_ > 0 && seq_len_ <= seq_.size() &&
        std::all_of(seq_.begin(), seq_.begin() + static_cast<std::ptrdiff_t>(seq_len_),
                    [](std::uint8_t c) { return c >= '0' && c <= '9'; })) {
      FinishCsi(b, out);
      return;
    }
    Keep(b);
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    FinishCsi(b, out);
    return;
  }
  Settle(out);
  StepGround(b, out);
}

bool KeyDecoder::TakeSequence(Params& params, bool& prefixed) {
  prefixed = prefixed_;
  const std::size_t n = seq_len_;
  const std::array<std::uint8_t, kMaxSequenceBytes> body = seq_;
  ToGround();
  if (n > body.size()) return false;  // over-long: dropped whole
  params = ParseParams(body.data(), n);
  return params.ok;
}

void KeyDecoder::FinishCsi(std::uint8_t f, std::vector<InputEvent>& out) {
  Params p;
  bool prefixed;
  if (!TakeSequence(p, prefixed)) return;  // private markers, intermediates ...

  KeyName name;
  int m = 1;
  if (f == '~' || f == '$' || f == '^' || f == '@') {
    if (p.count < 1 || p.value[0] < 0) return;
    if (f != '~' && p.count != 1) return;
    name = TildeKey(p.value[0]);
    if (p.count == 2 && p.value[1] >= 0) m = p.value[1];
    if (f == '$') name.implied |= kShift;
    if (f == '^') name.implied |= kCtrl;
    if (f == '@') name.implied |= kCtrl | kShift;
  } else {
    if (p.count >= 1 && p.value[0] > 1) return;  // CSI 1 ; m X only
    if (p.count == 2 && p.value[1] >= 0) m = p.value[1];
    // A position report for row 1 looks like F3 with a modifier; only the
    // modifiers a key can carry are taken as F3.
    if (f == 'R' && p.count == 2 && (m < 2 || m > 8)) return;
    name = CsiLetterKey(f);
  }
  EmitNamed(name, m, prefixed, out);
}

void KeyDecoder::StepSs3(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    Keep(b);  // SS3 m P: a modifier before the final byte
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    FinishSs3(b, out);
    return;
  }
  Settle(out);
  StepGround(b, out);
}

void KeyDecoder::FinishSs3(std::uint8_t f, std::vector<InputEvent>& out) {
  Params p;
  bool prefixed;
  if (!TakeSequence(p, prefixed)) return;
  int m = 1;
  if (p.count == 1 && p.value[0] >= 0) m = p.value[0];
  if (p.count == 2) {
    if (p.value[0] > 1) return;
    if (p.value[1] >= 0) m = p.value[1];
  }
  const KeyName name = Ss3Key(f);
  EmitNamed(name, m, prefixed, out);
}

void KeyDecoder::StepString(std::uint8_t b, std::vector<InputEvent>& out) {
  if (string_esc_) {
    string_esc_ = false;
    if (b == '\\') {
      ToGround();  // ST
      return;
    }
    // An ESC inside a string ends it and starts a sequence of its own.
    ToGround();
    EnterSequence(State::kEsc, false, false);
    StepEsc(b, out);
    return;
  }
  const bool after_c2 = string_c2_;
  string_c2_ = (b == 0xC2);
  switch (b) {
    case kEscByte:
      string_esc_ = true;
      return;
    case 0x07:  // BEL
    case 0x18:  // CAN
    case 0x1A:  // SUB
      ToGround();
      return;
    case 0x9C:
      if (after_c2) ToGround();  // ST as U+009C
      return;
    default:
      return;  // the string's content is not kept
  }
}

}  // namespace kesmir
