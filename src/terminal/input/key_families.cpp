// The byte-sequence families, each as a table of its sequences and the PC
// keys they stand for. All are understood at all times, whatever mode the
// terminal is in; an ESC before any sequence adds Alt.
#include "key_families.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "charset.h"

namespace kesmir {

namespace {

using Kind = Token::Kind;

// xterm, in normal and application cursor mode (tmux and GNU screen send
// the same). The modified forms CSI 1 ; m A and SS3 m P are these with the
// modifier; kitty sends CSI P, Q, R, S for F1-F4.
constexpr SequenceKey kXterm[] = {
    {Kind::kCsi, 'A', -1, &pc::kUp, 0},    {Kind::kCsi, 'B', -1, &pc::kDown, 0},
    {Kind::kCsi, 'C', -1, &pc::kRight, 0}, {Kind::kCsi, 'D', -1, &pc::kLeft, 0},
    {Kind::kCsi, 'H', -1, &pc::kHome, 0},  {Kind::kCsi, 'F', -1, &pc::kEnd, 0},
    {Kind::kSs3, 'A', -1, &pc::kUp, 0},    {Kind::kSs3, 'B', -1, &pc::kDown, 0},
    {Kind::kSs3, 'C', -1, &pc::kRight, 0}, {Kind::kSs3, 'D', -1, &pc::kLeft, 0},
    {Kind::kSs3, 'H', -1, &pc::kHome, 0},  {Kind::kSs3, 'F', -1, &pc::kEnd, 0},
    {Kind::kCsi, '~', 2, &pc::kIns, 0},    {Kind::kCsi, '~', 3, &pc::kDel, 0},
    {Kind::kCsi, '~', 5, &pc::kPgUp, 0},   {Kind::kCsi, '~', 6, &pc::kPgDn, 0},
    {Kind::kSs3, 'P', -1, &pc::kF1, 0},    {Kind::kSs3, 'Q', -1, &pc::kF2, 0},
    {Kind::kSs3, 'R', -1, &pc::kF3, 0},    {Kind::kSs3, 'S', -1, &pc::kF4, 0},
    {Kind::kCsi, 'P', -1, &pc::kF1, 0},    {Kind::kCsi, 'Q', -1, &pc::kF2, 0},
    {Kind::kCsi, 'R', -1, &pc::kF3, 0},  // the older form; a cursor report when one is awaited
    {Kind::kCsi, 'S', -1, &pc::kF4, 0},    {Kind::kCsi, '~', 15, &pc::kF5, 0},
    {Kind::kCsi, '~', 17, &pc::kF6, 0},    {Kind::kCsi, '~', 18, &pc::kF7, 0},
    {Kind::kCsi, '~', 19, &pc::kF8, 0},    {Kind::kCsi, '~', 20, &pc::kF9, 0},
    {Kind::kCsi, '~', 21, &pc::kF10, 0},   {Kind::kCsi, '~', 23, &pc::kF11, 0},
    {Kind::kCsi, '~', 24, &pc::kF12, 0},   {Kind::kCsi, 'Z', -1, &pc::kTab, kModShift},
};

// VT220 (and the Linux console, tmux and screen): Home and End as Find and
// Select. Its F13 and up, Help and Do have no PC key.
constexpr SequenceKey kVt220[] = {
    {Kind::kCsi, '~', 1, &pc::kHome, 0},
    {Kind::kCsi, '~', 4, &pc::kEnd, 0},
};

// rxvt and urxvt: the edit keys and F5-F12 as xterm's; Shift+F1 .. F10 are
// F11 .. F20 (as on the Linux console), so Shift+F1 and Shift+F2 send
// xterm's F11 and F12. The finals $ ^ @ in place of ~ add modifiers
// (RxvtFinal).
constexpr SequenceKey kRxvt[] = {
    {Kind::kCsi, '~', 7, &pc::kHome, 0},
    {Kind::kCsi, '~', 8, &pc::kEnd, 0},
    {Kind::kCsi, '~', 11, &pc::kF1, 0},
    {Kind::kCsi, '~', 12, &pc::kF2, 0},
    {Kind::kCsi, '~', 13, &pc::kF3, 0},
    {Kind::kCsi, '~', 14, &pc::kF4, 0},
    {Kind::kCsi, '~', 23, &pc::kF1, kModShift},
    {Kind::kCsi, '~', 24, &pc::kF2, kModShift},
    {Kind::kCsi, '~', 25, &pc::kF3, kModShift},
    {Kind::kCsi, '~', 26, &pc::kF4, kModShift},
    {Kind::kCsi, '~', 28, &pc::kF5, kModShift},
    {Kind::kCsi, '~', 29, &pc::kF6, kModShift},
    {Kind::kCsi, '~', 31, &pc::kF7, kModShift},
    {Kind::kCsi, '~', 32, &pc::kF8, kModShift},
    {Kind::kCsi, '~', 33, &pc::kF9, kModShift},
    {Kind::kCsi, '~', 34, &pc::kF10, kModShift},
    {Kind::kCsi, 'a', -1, &pc::kUp, kModShift},
    {Kind::kCsi, 'b', -1, &pc::kDown, kModShift},
    {Kind::kCsi, 'c', -1, &pc::kRight, kModShift},
    {Kind::kCsi, 'd', -1, &pc::kLeft, kModShift},
    {Kind::kSs3, 'a', -1, &pc::kUp, kModCtrl},
    {Kind::kSs3, 'b', -1, &pc::kDown, kModCtrl},
    {Kind::kSs3, 'c', -1, &pc::kRight, kModCtrl},
    {Kind::kSs3, 'd', -1, &pc::kLeft, kModCtrl},
};

// The Linux console: F1-F5 as CSI [ A .. E, keypad 5 as CSI G. Its
// Shift+F1 .. F10 are rxvt's.
constexpr SequenceKey kLinuxConsole[] = {
    {Kind::kLinuxKey, 'A', -1, &pc::kF1, 0}, {Kind::kLinuxKey, 'B', -1, &pc::kF2, 0},
    {Kind::kLinuxKey, 'C', -1, &pc::kF3, 0}, {Kind::kLinuxKey, 'D', -1, &pc::kF4, 0},
    {Kind::kLinuxKey, 'E', -1, &pc::kF5, 0}, {Kind::kCsi, 'G', -1, &pc::kKeypad5, 0},
};

// The keypad: 5 with Num Lock off (xterm's CSI E and SS3 E, terminfo's kb2
// SS3 u), and the application keypad's Enter, Tab, operators and digits.
constexpr SequenceKey kKeypad[] = {
    {Kind::kCsi, 'E', -1, &pc::kKeypad5, 0},      {Kind::kSs3, 'E', -1, &pc::kKeypad5, 0},
    {Kind::kSs3, 'M', -1, &pc::kKeypadEnter, 0},  {Kind::kSs3, 'I', -1, &pc::kTab, 0},
    {Kind::kSs3, 'j', -1, &pc::kKeypadStar, 0},   {Kind::kSs3, 'k', -1, &pc::kKeypadPlus, 0},
    {Kind::kSs3, 'l', -1, &pc::kKeypadComma, 0},  {Kind::kSs3, 'm', -1, &pc::kKeypadMinus, 0},
    {Kind::kSs3, 'n', -1, &pc::kKeypadDot, 0},    {Kind::kSs3, 'o', -1, &pc::kKeypadSlash, 0},
    {Kind::kSs3, 'X', -1, &pc::kKeypadEquals, 0}, {Kind::kSs3, 'p', -1, &pc::kKeypad0, 0},
    {Kind::kSs3, 'q', -1, &pc::kKeypad1, 0},      {Kind::kSs3, 'r', -1, &pc::kKeypad2, 0},
    {Kind::kSs3, 's', -1, &pc::kKeypad3, 0},      {Kind::kSs3, 't', -1, &pc::kKeypad4, 0},
    {Kind::kSs3, 'u', -1, &pc::kKeypad5, 0},      {Kind::kSs3, 'v', -1, &pc::kKeypad6, 0},
    {Kind::kSs3, 'w', -1, &pc::kKeypad7, 0},      {Kind::kSs3, 'x', -1, &pc::kKeypad8, 0},
    {Kind::kSs3, 'y', -1, &pc::kKeypad9, 0},
};

// Every family, each a layer of its own (kPrecedence ranks them).
constexpr Family kFamilies[] = {
    {Layer::kXterm, kXterm},   {Layer::kVt220, kVt220},
    {Layer::kRxvt, kRxvt},     {Layer::kLinuxConsole, kLinuxConsole},
    {Layer::kKeypad, kKeypad},
};

struct RxvtModifier {
  std::uint8_t final_byte;
  unsigned mods;
};
constexpr RxvtModifier kRxvtFinals[] = {
    {'$', kModShift},
    {'^', kModCtrl},
    {'@', kModCtrl | kModShift},
};

// Control bytes read alone give their own codes (Ctrl+A is 1, TAB is Tab),
// but for these.
struct ByteKey {
  char32_t byte;
  const PcKey* key;
  unsigned mods;
};
constexpr ByteKey kControlBytes[] = {
    {0x00, &pc::kDigits[2], kModCtrl},  // NUL: Ctrl+2 (also Ctrl+Space, Ctrl+@)
    {0x0D, &pc::kEnter, 0},
    {0x0A, &pc::kEnter, 0},      // LF: Enter (after ICRNL; tmux's keypad Enter), not Ctrl+Enter
    {0x7F, &pc::kBackspace, 0},  // DEL
    {0x08, &pc::kBackspace, 0},  // BS: Backspace (vt100), not Ctrl+Backspace
};
constexpr char32_t kEtx = 0x03;  // Ctrl+C

// The keyboard protocol's codes for keys that are not characters.
struct ProtocolKey {
  int code;
  const PcKey* key;
};
constexpr ProtocolKey kProtocolKeys[] = {
    {9, &pc::kTab},
    {13, &pc::kEnter},
    {27, &pc::kEsc},
    {127, &pc::kBackspace},
    {57399, &pc::kKeypad0},
    {57400, &pc::kKeypad1},
    {57401, &pc::kKeypad2},
    {57402, &pc::kKeypad3},
    {57403, &pc::kKeypad4},
    {57404, &pc::kKeypad5},
    {57405, &pc::kKeypad6},
    {57406, &pc::kKeypad7},
    {57407, &pc::kKeypad8},
    {57408, &pc::kKeypad9},
    {57409, &pc::kKeypadDot},
    {57410, &pc::kKeypadSlash},
    {57411, &pc::kKeypadStar},
    {57412, &pc::kKeypadMinus},
    {57413, &pc::kKeypadPlus},
    {57414, &pc::kKeypadEnter},
    {57415, &pc::kKeypadEquals},
    {57416, &pc::kKeypadComma},
    {57417, &pc::kLeft},
    {57418, &pc::kRight},
    {57419, &pc::kUp},
    {57420, &pc::kDown},
    {57421, &pc::kPgUp},
    {57422, &pc::kPgDn},
    {57423, &pc::kHome},
    {57424, &pc::kEnd},
    {57425, &pc::kIns},
    {57426, &pc::kDel},
    {57427, &pc::kKeypad5},  // keypad Begin
};
// Ranges of the protocol's own codes: keys without a PC code, and keys that
// give nothing when pressed alone.
struct CodeRange {
  int low, high;
  ProtocolCode::Kind kind;
};
constexpr CodeRange kProtocolRanges[] = {
    {57358, 57360, ProtocolCode::Kind::kNothing},  // Caps, Scroll and Num Lock
    {57361, 57363, ProtocolCode::Kind::kNoPcKey},  // Print Screen, Pause, Menu
    {57376, 57398, ProtocolCode::Kind::kNoPcKey},  // F13 .. F35
    {57428, 57440, ProtocolCode::Kind::kNoPcKey},  // media and volume keys
    {57441, 57454, ProtocolCode::Kind::kNothing},  // Shift, Ctrl, Alt, Super ... alone
};
// Code points no key types: controls, surrogates, private use (where the
// protocol keeps its own codes).
struct CodePoints {
  int low, high;
};
constexpr CodePoints kNoText[] = {
    {0x00, 0x1F},
    {0x7F, 0x9F},
    {0xD800, 0xDFFF},
    {0xE000, 0xF8FF},
};
constexpr int kLastCodePoint = 0x10FFFF;

// Caret names of control bytes (^@ ^^ ^_) as keys of their own, on layouts
// that type them unshifted: the key whose control byte they name.
struct CaretName {
  char32_t c;
  const PcKey* key;
};
constexpr CaretName kCaretNames[] = {
    {'@', &pc::kDigits[2]},
    {'^', &pc::kDigits[6]},
    {'_', &pc::kMinus},
};

// The text key that types `c` unshifted.
const PcKey* TextKeyTyping(char32_t c) {
  for (const PcKey* k : pc::TextKeys()) {
    if (c == k->plain.code) return k;
  }
  return nullptr;
}

// ESC and a byte is Alt with the key that sends the byte: the text key that
// types it, plain or shifted; for a control byte, the key it is read as
// alone (Backspace for DEL and BS, Enter for CR and LF, Tab, Ctrl+letter
// and Ctrl+symbol, which Alt outranks). NUL and Ctrl+C have no Alt form.
const std::array<const PcKey*, 128>& AltKeys() {
  static const std::array<const PcKey*, 128> table = [] {
    std::array<const PcKey*, 128> t{};
    for (const PcKey* k : pc::TextKeys()) {
      t[k->plain.code] = k;
      t[k->shift.code] = k;
    }
    unsigned mods = 0;
    for (char32_t b = 1; b < 0x20; ++b) {
      if (b != kEtx) t[b] = pc::KeyGiving(ControlOf(b), mods);
    }
    t[0x7F] = pc::KeyGiving(ControlOf(0x7F), mods);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const Family> Families() { return kFamilies; }

std::optional<unsigned> RxvtFinal(std::uint8_t final_byte) {
  for (const RxvtModifier& r : kRxvtFinals) {
    if (r.final_byte == final_byte) return r.mods;
  }
  return std::nullopt;
}

std::optional<unsigned> ModsOf(int m, bool protocol) {
  if (m < 1 || m > (protocol ? 256 : 16)) return std::nullopt;
  const auto bits = static_cast<unsigned>(m - 1);
  unsigned mods = bits & (kModShift | kModAlt | kModCtrl);
  if (!protocol) {
    if (bits & 8) mods |= kModAlt;  // xterm's Meta counts as Alt
    return mods;
  }
  if (bits & 32) mods |= kModAlt;  // the protocol's Meta
  if (bits & (8 | 16)) mods |= kModOther;
  return mods;
}

const PcKey* AltKeyOf(char32_t byte) { return byte < 128 ? AltKeys()[byte] : nullptr; }

Key AltOf(char32_t byte) {
  const PcKey* key = AltKeyOf(byte);
  return key != nullptr ? key->alt : pc::kNoKey;
}

Key ControlOf(char32_t byte) {
  for (const ByteKey& b : kControlBytes) {
    if (b.byte == byte) return Pick(*b.key, b.mods);
  }
  return pc::Ch(static_cast<std::uint8_t>(byte));
}

Key TextKey(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return pc::Ch(static_cast<std::uint8_t>(c));
  const std::uint8_t code = Cp437Of(c);
  return code != 0 ? pc::Ch(code) : pc::kNoKey;
}

ProtocolCode ProtocolCodeOf(int code) {
  for (const ProtocolKey& k : kProtocolKeys) {
    if (k.code == code) return {ProtocolCode::Kind::kKey, k.key};
  }
  for (const CodeRange& r : kProtocolRanges) {
    if (code >= r.low && code <= r.high) return {r.kind};
  }
  const bool text = code >= 0 && code <= kLastCodePoint &&
                    std::none_of(std::begin(kNoText), std::end(kNoText),
                                 [code](CodePoints p) { return code >= p.low && code <= p.high; });
  return {text ? ProtocolCode::Kind::kText : ProtocolCode::Kind::kNothing};
}

char32_t ShiftedOf(char32_t c) {
  const PcKey* key = TextKeyTyping(c);
  return key != nullptr ? key->shift.code : c;
}

int ControlByteOf(char32_t c) {
  const PcKey* key = TextKeyTyping(c);
  for (const CaretName& n : kCaretNames) {
    if (n.c == c) key = n.key;
  }
  if (key == nullptr) return -1;
  if (key->ctrl.code != 0 && key->ctrl.code < 0x20) return key->ctrl.code;
  return key->ctrl == ControlOf(0x00) ? 0 : -1;  // Ctrl+2 is read from NUL
}

}  // namespace kesmir
