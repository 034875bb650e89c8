// The key table: tokens to PC keys, replies and tty control characters.
//
// Single bytes: CR and LF are Enter (13), DEL and BS are Backspace (8), TAB
// is 9, NUL (Ctrl+Space, Ctrl+@) is (0,3); the tty's interrupt character
// (Ctrl-C) is Ctrl-Break, its suspend and quit characters are events; every
// other byte below 0x80 is its own code. A character from U+0080 on gives
// its code page 437 code, or nothing when it has none.
//
// ESC and one byte (the tokenizer's `alt`):
//   a letter (either case)   Alt+letter, e.g. ESC x is (0,45)
//   a digit, - or =          Alt+1..Alt+0 (0,120..129), Alt+- 130, Alt+= 131;
//                            their shifted forms (! @ # ... _ +) the same
//   other punctuation        Alt+[ ] ; ' ` \ , . / (0,26 27 39 40 41 43 51 52 53)
//                            and their shifted forms
//   Space                    32 (Alt+Space has no code of its own)
//   DEL or BS                Alt+Backspace (0,14)
//   CR or LF                 Alt+Enter (0,28)
//   TAB                      Alt+Tab (0,165), or Shift+Tab where terminfo's
//                            kcbt says ESC TAB (the Linux console)
//   Ctrl+letter              Alt+letter (Alt outranks Ctrl)
//
// Key sequences (all accepted at all times, whatever mode the terminal is in):
//   CSI A B C D / SS3 A B C D        Up Down Right Left
//   CSI H F / SS3 H F                Home End
//   CSI n ~  n = 1 7 Home, 4 8 End, 2 Ins, 3 Del, 5 PgUp, 6 PgDn,
//            11..15 F1..F5, 17..21 F6..F10, 23 F11, 24 F12,
//            25 26 28 29 31..34 Shift+F3..Shift+F10
//   SS3 P Q R S / CSI P Q R S        F1..F4 (CSI R: see below)
//   CSI [ A..E                       F1..F5 (Linux console)
//   CSI Z                            Shift+Tab (0,15)
//   CSI E, CSI G, SS3 E, SS3 u       keypad 5 (0,76)
//   SS3 M                            keypad Enter (13)
//   SS3 p..y, SS3 j k l m n o X, SS3 I   keypad 0..9, * + , - . / =, Tab
//   CSI a b c d (rxvt)               Shift+arrows (the plain arrow codes)
//   SS3 a b c d (rxvt)               Ctrl+Up Down Right Left
//   CSI n $, CSI n ^, CSI n @ (rxvt) key n with Shift, Ctrl, Ctrl+Shift
//   CSI 1 ; m X, CSI n ; m ~, SS3 m X    with the xterm modifier m =
//            1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt)
//   an ESC before any of them        Alt
// Several modifiers: Alt, else Ctrl, else Shift picks the code. A key that
// has no code in the picked column (Alt+keypad 5, say) gives nothing.
//
// On top of these, the running terminal's own keys: what its terminfo entry
// names (kf1-kf12, khome, kdch1 ... and the modified kDC5, kUP3 ...), and for
// st what it sends outside keypad mode (CSI P Delete, CSI 4 h Insert, CSI M
// Ctrl+Delete, CSI L Ctrl+Insert ...). Those win where families collide.
//
// With the progressive keyboard protocol pushed (and only then):
//   CSI code ; mods u   the key `code` with the protocol's modifiers (Shift
//                       1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32 taken as
//                       Alt, Caps Lock 64 and Num Lock 128 ignored): Esc,
//                       Enter, Tab, Backspace, the keypad, text keys (a
//                       letter stays a letter, with Shift its shifted form;
//                       Ctrl and Alt give their PC codes). A combination
//                       with no PC code, Super or Hyper, F13 and above,
//                       Pause, Menu and the media keys give a key without a
//                       character of no PC code (kUnmappedScan); lock and
//                       modifier keys alone, key releases and codes the
//                       protocol does not define give nothing.
//   Ctrl+letter whose control byte is the tty's interrupt, suspend or quit
//   character (Ctrl+C, Ctrl+Z, Ctrl+\) acts as that byte would.
//
// Where two keys send the same bytes, this one is chosen:
//   bytes            decoded as             also sent for
//   CSI 23 ~         F11 (0,133)            Shift+F1 (rxvt, Linux console)
//   CSI 24 ~         F12 (0,134)            Shift+F2 (rxvt, Linux console)
//   CSI 23 ^         Ctrl+F11 (0,137)       Ctrl+Shift+F1 (rxvt)
//   CSI 24 ^         Ctrl+F12 (0,138)       Ctrl+Shift+F2 (rxvt)
//   CSI 28 ~, 29 ~   Shift+F5, Shift+F6     Help, Do (VT220)
//   CSI P            F1; Delete in st       (st outside keypad mode)
//   CSI r ; c R      a cursor position      F3 with a modifier (CSI 1 ; m R):
//                    report while one is    F3 when none is awaited and
//                    awaited                r = 1, m = 2..8 (any modifier
//                                           with the protocol)
//   CSI R            F3 (older protocol)    -
//   LF               Enter (13)             Ctrl+Enter, Ctrl+J (10)
//   BS               Backspace (8)          Ctrl+Backspace (127)
//
// Replies, never keys: the conversation (conversation.h) says which
// sequences answer a question; an ESC typed just before one gives the Esc
// key and the answer. Every other sequence with a private marker or an
// intermediate byte, unknown finals and keys, more parameters than a key
// has and sub-parameters outside the protocol give nothing.
//
// The glyphs of codes 1-31 and 127 (☺ ← ♪ ⌂ ...) typed or pasted as UTF-8
// are dropped: as their codes they would act as Esc, Enter or Backspace.
#include "key_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "charset.h"
#include "conversation.h"

namespace kesmir {

namespace {

constexpr Key kNone{0, 0};  // "no key": the picked column has no code
constexpr Key kUnmapped = Key::Extended(kUnmappedScan);

constexpr Key Ch(std::uint8_t code) { return Key::Char(code); }
constexpr Key Ex(std::uint8_t scan) { return Key::Extended(scan); }

constexpr KeyColumns kF[12] = {
    {Ex(59), Ex(84), Ex(94), Ex(104)},    {Ex(60), Ex(85), Ex(95), Ex(105)},
    {Ex(61), Ex(86), Ex(96), Ex(106)},    {Ex(62), Ex(87), Ex(97), Ex(107)},
    {Ex(63), Ex(88), Ex(98), Ex(108)},    {Ex(64), Ex(89), Ex(99), Ex(109)},
    {Ex(65), Ex(90), Ex(100), Ex(110)},   {Ex(66), Ex(91), Ex(101), Ex(111)},
    {Ex(67), Ex(92), Ex(102), Ex(112)},   {Ex(68), Ex(93), Ex(103), Ex(113)},
    {Ex(133), Ex(135), Ex(137), Ex(139)}, {Ex(134), Ex(136), Ex(138), Ex(140)},
};
// Shift on the grey cursor and edit keys gives their plain codes.
constexpr KeyColumns kHome{Ex(71), Ex(71), Ex(119), Ex(151)};
constexpr KeyColumns kUp{Ex(72), Ex(72), Ex(141), Ex(152)};
constexpr KeyColumns kPgUp{Ex(73), Ex(73), Ex(132), Ex(153)};
constexpr KeyColumns kLeft{Ex(75), Ex(75), Ex(115), Ex(155)};
constexpr KeyColumns kRight{Ex(77), Ex(77), Ex(116), Ex(157)};
constexpr KeyColumns kEnd{Ex(79), Ex(79), Ex(117), Ex(159)};
constexpr KeyColumns kDown{Ex(80), Ex(80), Ex(145), Ex(160)};
constexpr KeyColumns kPgDn{Ex(81), Ex(81), Ex(118), Ex(161)};
constexpr KeyColumns kIns{Ex(82), Ex(82), Ex(146), Ex(162)};
constexpr KeyColumns kDel{Ex(83), Ex(83), Ex(147), Ex(163)};
constexpr KeyColumns kTab{Ch(9), Ex(15), Ex(148), Ex(165)};
constexpr KeyColumns kKeypad5{Ex(76), Ch('5'), Ex(143), kNone};
constexpr KeyColumns kKeypadEnter{Ch(13), Ch(13), Ch(10), Ex(166)};
constexpr KeyColumns kEscKey{Ch(27), Ch(27), Ch(27), Ex(1)};
constexpr KeyColumns kEnterKey{Ch(13), Ch(13), Ch(10), Ex(28)};
constexpr KeyColumns kBackspace{Ch(8), Ch(8), Ch(127), Ex(14)};

// The keypad: digits and operators (SS3 p..y, j..o, X in application
// mode; the protocol's KP_0 ... KP_EQUAL).
constexpr KeyColumns kKeypadDigit[10] = {
    {Ch('0'), Ch('0'), kNone, kNone}, {Ch('1'), Ch('1'), kNone, kNone},
    {Ch('2'), Ch('2'), kNone, kNone}, {Ch('3'), Ch('3'), kNone, kNone},
    {Ch('4'), Ch('4'), kNone, kNone}, {Ex(76), Ch('5'), Ex(143), kNone},
    {Ch('6'), Ch('6'), kNone, kNone}, {Ch('7'), Ch('7'), kNone, kNone},
    {Ch('8'), Ch('8'), kNone, kNone}, {Ch('9'), Ch('9'), kNone, kNone},
};
constexpr KeyColumns kKeypadStar{Ch('*'), Ch('*'), Ex(150), Ex(55)};
constexpr KeyColumns kKeypadPlus{Ch('+'), Ch('+'), Ex(144), Ex(78)};
constexpr KeyColumns kKeypadComma{Ch(','), Ch(','), kNone, kNone};
constexpr KeyColumns kKeypadMinus{Ch('-'), Ch('-'), Ex(142), Ex(74)};
constexpr KeyColumns kKeypadDot{Ch('.'), Ch('.'), kNone, kNone};
constexpr KeyColumns kKeypadSlash{Ch('/'), Ch('/'), Ex(149), Ex(164)};
constexpr KeyColumns kKeypadEquals{Ch('='), Ch('='), kNone, kNone};

// The modifier parameter of the generic entries: whatever comes.
constexpr int kAnyMod = -2;

using Kind = Token::Kind;
using Shape = KeyTable::Shape;

struct Builtin {
  Kind kind;
  std::uint8_t final_byte;
  int p0;
  const KeyColumns* columns;
  unsigned implied;
};

// Every family's keys; the modifier parameter is open in all of them.
const Builtin kBuiltins[] = {
    {Kind::kCsi, 'A', -1, &kUp, 0},
    {Kind::kCsi, 'B', -1, &kDown, 0},
    {Kind::kCsi, 'C', -1, &kRight, 0},
    {Kind::kCsi, 'D', -1, &kLeft, 0},
    {Kind::kCsi, 'H', -1, &kHome, 0},
    {Kind::kCsi, 'F', -1, &kEnd, 0},
    {Kind::kCsi, 'E', -1, &kKeypad5, 0},
    {Kind::kCsi, 'G', -1, &kKeypad5, 0},
    {Kind::kCsi, 'P', -1, &kF[0], 0},
    {Kind::kCsi, 'Q', -1, &kF[1], 0},
    {Kind::kCsi, 'R', -1, &kF[2], 0},
    {Kind::kCsi, 'S', -1, &kF[3], 0},
    {Kind::kCsi, 'Z', -1, &kTab, kModShift},
    {Kind::kCsi, 'a', -1, &kUp, kModShift},
    {Kind::kCsi, 'b', -1, &kDown, kModShift},
    {Kind::kCsi, 'c', -1, &kRight, kModShift},
    {Kind::kCsi, 'd', -1, &kLeft, kModShift},
    {Kind::kCsi, '~', 1, &kHome, 0},
    {Kind::kCsi, '~', 7, &kHome, 0},
    {Kind::kCsi, '~', 2, &kIns, 0},
    {Kind::kCsi, '~', 3, &kDel, 0},
    {Kind::kCsi, '~', 4, &kEnd, 0},
    {Kind::kCsi, '~', 8, &kEnd, 0},
    {Kind::kCsi, '~', 5, &kPgUp, 0},
    {Kind::kCsi, '~', 6, &kPgDn, 0},
    {Kind::kCsi, '~', 11, &kF[0], 0},
    {Kind::kCsi, '~', 12, &kF[1], 0},
    {Kind::kCsi, '~', 13, &kF[2], 0},
    {Kind::kCsi, '~', 14, &kF[3], 0},
    {Kind::kCsi, '~', 15, &kF[4], 0},
    {Kind::kCsi, '~', 17, &kF[5], 0},
    {Kind::kCsi, '~', 18, &kF[6], 0},
    {Kind::kCsi, '~', 19, &kF[7], 0},
    {Kind::kCsi, '~', 20, &kF[8], 0},
    {Kind::kCsi, '~', 21, &kF[9], 0},
    {Kind::kCsi, '~', 23, &kF[10], 0},
    {Kind::kCsi, '~', 24, &kF[11], 0},
    {Kind::kCsi, '~', 25, &kF[2], kModShift},  // VT220 F13.., rxvt Shift+F3..
    {Kind::kCsi, '~', 26, &kF[3], kModShift},
    {Kind::kCsi, '~', 28, &kF[4], kModShift},
    {Kind::kCsi, '~', 29, &kF[5], kModShift},
    {Kind::kCsi, '~', 31, &kF[6], kModShift},
    {Kind::kCsi, '~', 32, &kF[7], kModShift},
    {Kind::kCsi, '~', 33, &kF[8], kModShift},
    {Kind::kCsi, '~', 34, &kF[9], kModShift},
    {Kind::kSs3, 'A', -1, &kUp, 0},
    {Kind::kSs3, 'B', -1, &kDown, 0},
    {Kind::kSs3, 'C', -1, &kRight, 0},
    {Kind::kSs3, 'D', -1, &kLeft, 0},
    {Kind::kSs3, 'H', -1, &kHome, 0},
    {Kind::kSs3, 'F', -1, &kEnd, 0},
    {Kind::kSs3, 'E', -1, &kKeypad5, 0},
    {Kind::kSs3, 'P', -1, &kF[0], 0},
    {Kind::kSs3, 'Q', -1, &kF[1], 0},
    {Kind::kSs3, 'R', -1, &kF[2], 0},
    {Kind::kSs3, 'S', -1, &kF[3], 0},
    {Kind::kSs3, 'M', -1, &kKeypadEnter, 0},
    {Kind::kSs3, 'I', -1, &kTab, 0},
    {Kind::kSs3, 'a', -1, &kUp, kModCtrl},
    {Kind::kSs3, 'b', -1, &kDown, kModCtrl},
    {Kind::kSs3, 'c', -1, &kRight, kModCtrl},
    {Kind::kSs3, 'd', -1, &kLeft, kModCtrl},
    {Kind::kSs3, 'j', -1, &kKeypadStar, 0},
    {Kind::kSs3, 'k', -1, &kKeypadPlus, 0},
    {Kind::kSs3, 'l', -1, &kKeypadComma, 0},
    {Kind::kSs3, 'm', -1, &kKeypadMinus, 0},
    {Kind::kSs3, 'n', -1, &kKeypadDot, 0},
    {Kind::kSs3, 'o', -1, &kKeypadSlash, 0},
    {Kind::kSs3, 'X', -1, &kKeypadEquals, 0},
    {Kind::kSs3, 'p', -1, &kKeypadDigit[0], 0},
    {Kind::kSs3, 'q', -1, &kKeypadDigit[1], 0},
    {Kind::kSs3, 'r', -1, &kKeypadDigit[2], 0},
    {Kind::kSs3, 's', -1, &kKeypadDigit[3], 0},
    {Kind::kSs3, 't', -1, &kKeypadDigit[4], 0},
    {Kind::kSs3, 'u', -1, &kKeypadDigit[5], 0},  // keypad 5 as terminfo's kb2
    {Kind::kSs3, 'v', -1, &kKeypadDigit[6], 0},
    {Kind::kSs3, 'w', -1, &kKeypadDigit[7], 0},
    {Kind::kSs3, 'x', -1, &kKeypadDigit[8], 0},
    {Kind::kSs3, 'y', -1, &kKeypadDigit[9], 0},
    {Kind::kLinuxKey, 'A', -1, &kF[0], 0},
    {Kind::kLinuxKey, 'B', -1, &kF[1], 0},
    {Kind::kLinuxKey, 'C', -1, &kF[2], 0},
    {Kind::kLinuxKey, 'D', -1, &kF[3], 0},
    {Kind::kLinuxKey, 'E', -1, &kF[4], 0},
};

// rxvt's finals after a key number: the key of CSI n ~ with these
// modifiers.
struct RxvtFinal {
  std::uint8_t final_byte;
  unsigned implied;
};
constexpr RxvtFinal kRxvtFinals[] = {
    {'$', kModShift},
    {'^', kModCtrl},
    {'@', kModCtrl | kModShift},
};

// st outside keypad mode (its keys with the keypad in application mode are
// the ones its terminfo names). Exact: these bytes and no modifier.
struct StKey {
  std::uint8_t final_byte;
  int p0;
  const KeyColumns* columns;
  unsigned mods;
};
constexpr StKey kStKeys[] = {
    {'P', -1, &kDel, 0},         {'M', -1, &kDel, kModCtrl}, {'K', 2, &kDel, kModShift},
    {'h', 4, &kIns, 0},          {'L', -1, &kIns, kModCtrl}, {'l', 4, &kIns, kModShift},
    {'J', 2, &kHome, kModShift}, {'J', -1, &kEnd, kModCtrl}, {'K', -1, &kEnd, kModShift},
};

// The terminfo capabilities taken, and the key each names.
struct Capability {
  const char* name;
  const KeyColumns* columns;
  unsigned mods;
};

constexpr Capability kPlainCapabilities[] = {
    {"kf1", &kF[0], 0},         {"kf2", &kF[1], 0},         {"kf3", &kF[2], 0},
    {"kf4", &kF[3], 0},         {"kf5", &kF[4], 0},         {"kf6", &kF[5], 0},
    {"kf7", &kF[6], 0},         {"kf8", &kF[7], 0},         {"kf9", &kF[8], 0},
    {"kf10", &kF[9], 0},        {"kf11", &kF[10], 0},       {"kf12", &kF[11], 0},
    {"khome", &kHome, 0},       {"kend", &kEnd, 0},         {"kich1", &kIns, 0},
    {"kdch1", &kDel, 0},        {"kpp", &kPgUp, 0},         {"knp", &kPgDn, 0},
    {"kcuu1", &kUp, 0},         {"kcud1", &kDown, 0},       {"kcub1", &kLeft, 0},
    {"kcuf1", &kRight, 0},      {"kcbt", &kTab, kModShift}, {"kb2", &kKeypad5, 0},
    {"kent", &kKeypadEnter, 0},
};

// The modified keys: kDC (Shift), kDC3 .. kDC7 (xterm's modifier numbers).
struct ModifiedFamily {
  const char* stem;
  const KeyColumns* columns;
};
constexpr ModifiedFamily kModifiedFamilies[] = {
    {"kDC", &kDel},    {"kIC", &kIns}, {"kHOM", &kHome}, {"kEND", &kEnd},  {"kLFT", &kLeft},
    {"kRIT", &kRight}, {"kUP", &kUp},  {"kDN", &kDown},  {"kPRV", &kPgUp}, {"kNXT", &kPgDn},
};
// The xterm modifier number's suffix: none is Shift (2), then 3 to 7.
constexpr const char* kModifierSuffixes[] = {"", "3", "4", "5", "6", "7"};

// Alt+byte for bytes below 0x80 (ESC and the byte), 0 for none: letters,
// digits, punctuation and the Ctrl+letters, which Alt outranks.
struct AltPair {
  char32_t byte;
  std::uint8_t scan;
};
constexpr std::uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr AltPair kAltPunctuation[] = {
    {'0', 129}, {')', 129}, {'!', 120},  {'@', 121}, {'#', 122}, {'$', 123},  {'%', 124},
    {'^', 125}, {'&', 126}, {'*', 127},  {'(', 128}, {'-', 130}, {'_', 130},  {'=', 131},
    {'+', 131}, {'[', 26},  {'{', 26},   {']', 27},  {'}', 27},  {';', 39},   {':', 39},
    {'\'', 40}, {'"', 40},  {'`', 41},   {'~', 41},  {'\\', 43}, {'|', 43},   {',', 51},
    {'<', 51},  {'.', 52},  {'>', 52},   {'/', 53},  {'?', 53},  {0x7F, 14},  {0x08, 14},
    {0x0D, 28}, {0x0A, 28}, {0x09, 165}, {0x1C, 43}, {0x1D, 27}, {0x1E, 125}, {0x1F, 130},
};

const std::array<Key, 128>& AltTable() {
  static const std::array<Key, 128> table = [] {
    std::array<Key, 128> t{};
    for (std::size_t i = 0; i < 26; ++i) {
      t['a' + i] = Ex(kAltLetter[i]);
      t['A' + i] = Ex(kAltLetter[i]);
      // Ctrl+Alt+letter: Alt outranks Ctrl. NUL and Ctrl-C are not here.
      if (i != 2) t[1 + i] = Ex(kAltLetter[i]);
    }
    for (int d = 1; d <= 9; ++d) t['0' + d] = Ex(119 + d);
    for (const AltPair& p : kAltPunctuation) t[p.byte] = Ex(p.scan);
    t[' '] = Ch(32);
    return t;
  }();
  return table;
}

Key AltOf(char32_t b) { return b < 128 ? AltTable()[b] : kNone; }

// The code of a control byte read on its own.
Key ControlOf(char32_t b) {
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
      return Ch(static_cast<std::uint8_t>(b));
  }
}

Key Pick(const KeyColumns& c, unsigned mods) {
  if (mods & kModAlt) return c.alt;
  if (mods & kModCtrl) return c.ctrl;
  if (mods & kModShift) return c.shift;
  return c.plain;
}

// A modifier parameter as mods; nullopt for values no terminal sends.
// kModOther: Super or Hyper, which no PC key has.
constexpr unsigned kModOther = 8;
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

void EmitKey(Key key, std::vector<InputEvent>& out) {
  if (key == kNone) return;
  out.push_back(InputEvent{InputEvent::Kind::kKey, key});
}

void EmitBreak(std::vector<InputEvent>& out) {
  out.push_back(InputEvent{InputEvent::Kind::kBreak, {}});
}

void EmitEvent(TerminalEvent::Kind kind, std::vector<TerminalEvent>& events) {
  TerminalEvent e;
  e.kind = kind;
  events.push_back(e);
}

// The tty control character `byte` as what it stands for; false when it is
// none of them.
bool EmitControl(int byte, const TtyControls& controls, std::vector<InputEvent>& keys,
                 std::vector<TerminalEvent>& events) {
  if (byte < 0) return false;
  if (byte == controls.intr) {
    EmitBreak(keys);
  } else if (byte == controls.susp) {
    EmitEvent(TerminalEvent::Kind::kSuspend, events);
  } else if (byte == controls.quit) {
    EmitEvent(TerminalEvent::Kind::kQuit, events);
  } else {
    return false;
  }
  return true;
}

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// What the letter or symbol key gives with Ctrl: its control byte, or -1.
int ControlByteOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 1);
  switch (c) {
    case '@':
    case '2':
      return 0;
    case '[':
      return 0x1B;
    case '\\':
      return 0x1C;
    case ']':
      return 0x1D;
    case '^':
    case '6':
      return 0x1E;
    case '-':
    case '_':
      return 0x1F;
    default:
      return -1;
  }
}

// US layout: what Shift makes of a key's unshifted character.
char32_t ShiftedOf(char32_t c) {
  static constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c < 128) {
    const std::size_t at = kPlain.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kShifted[at]);
  }
  return c;
}

// The key a character typed as text gives.
Key TextKey(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return Ch(static_cast<std::uint8_t>(c));
  const std::uint8_t code = Cp437Of(c);
  return code != 0 ? Ch(code) : kNone;
}

// The protocol's key codes that are not characters.
struct ProtocolKey {
  int code;
  const KeyColumns* columns;  // nullptr: no PC key (F13, Pause, media ...)
};
constexpr ProtocolKey kProtocolKeys[] = {
    {9, &kTab},
    {13, &kEnterKey},
    {27, &kEscKey},
    {127, &kBackspace},
    {57399, &kKeypadDigit[0]},
    {57400, &kKeypadDigit[1]},
    {57401, &kKeypadDigit[2]},
    {57402, &kKeypadDigit[3]},
    {57403, &kKeypadDigit[4]},
    {57404, &kKeypadDigit[5]},
    {57405, &kKeypadDigit[6]},
    {57406, &kKeypadDigit[7]},
    {57407, &kKeypadDigit[8]},
    {57408, &kKeypadDigit[9]},
    {57409, &kKeypadDot},
    {57410, &kKeypadSlash},
    {57411, &kKeypadStar},
    {57412, &kKeypadMinus},
    {57413, &kKeypadPlus},
    {57414, &kKeypadEnter},
    {57415, &kKeypadEquals},
    {57416, &kKeypadComma},
    {57417, &kLeft},
    {57418, &kRight},
    {57419, &kUp},
    {57420, &kDown},
    {57421, &kPgUp},
    {57422, &kPgDn},
    {57423, &kHome},
    {57424, &kEnd},
    {57425, &kIns},
    {57426, &kDel},
    {57427, &kKeypad5},
};
// Ranges of the protocol's own codes: keys without a PC code, and keys that
// give nothing when pressed alone.
struct CodeRange {
  int low, high;
  bool unmapped;  // true: a key of no PC code; false: nothing
};
constexpr CodeRange kProtocolRanges[] = {
    {57358, 57360, false},  // Caps, Scroll and Num Lock
    {57361, 57363, true},   // Print Screen, Pause, Menu
    {57376, 57398, true},   // F13 .. F35
    {57428, 57440, true},   // media and volume keys
    {57441, 57454, false},  // Shift, Ctrl, Alt, Super ... alone
};
constexpr int kPrivateUseFirst = 0xE000;
constexpr int kPrivateUseLast = 0xF8FF;

}  // namespace

Shape KeyTable::ExactShape(const Token& t) {
  Shape s{t.kind, t.final_byte, t.marker, t.intermediate, t.Param(0, -1), t.Param(1, -1)};
  if (t.kind == Kind::kSs3) {
    // SS3 m X and SS3 1 ; m X: the modifier is the last parameter.
    s.p1 = t.count == 1 ? s.p0 : (s.p0 <= 1 ? s.p1 : -3);
    s.p0 = -1;
  } else if (t.kind == Kind::kCsi && t.final_byte != '~' && t.final_byte != 'u' && s.p0 == 1 &&
             IsLetter(t.final_byte)) {
    s.p0 = -1;  // CSI 1 ; m A is CSI A with a modifier
  }
  return s;
}

bool IsStTerminal(const TerminalFacts& facts) {
  const auto is_st = [](std::string_view name) {
    return name == "st" || name.starts_with("st-") || name.starts_with("stterm");
  };
  if (is_st(facts.term)) return true;
  std::string_view names = facts.terminfo_names;
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    if (is_st(names.substr(0, bar))) return true;
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
  return false;
}

KeyTable::KeyTable() {
  for (const Builtin& b : kBuiltins) {
    generic_[Shape{b.kind, b.final_byte, 0, 0, b.p0, kAnyMod}] = Entry{b.columns, b.implied};
  }
}

KeyTable KeyTable::ForTerminal(const TerminalFacts& facts) {
  KeyTable table;
  if (IsStTerminal(facts)) {
    for (const StKey& k : kStKeys) {
      table.exact_[Shape{Kind::kCsi, k.final_byte, 0, 0, k.p0, -1}] = Entry{k.columns, k.mods};
    }
    table.mouse_reports_ = false;
  }
  for (const auto& [name, bytes] : facts.terminfo_keys) table.AddCapability(name, bytes);
  return table;
}

std::vector<std::string_view> KeyTable::CapabilityNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Capability& c : kPlainCapabilities) n.emplace_back(c.name);
    for (const ModifiedFamily& f : kModifiedFamilies) {
      for (const char* suffix : kModifierSuffixes) n.push_back(std::string(f.stem) + suffix);
    }
    return n;
  }();
  return {names.begin(), names.end()};
}

namespace {

// The key a capability name stands for; false when it is none of ours.
bool CapabilityEntry(std::string_view name, KeyTable::Entry& entry, bool& modified) {
  for (const Capability& c : kPlainCapabilities) {
    if (name == c.name) {
      entry = {c.columns, c.mods};
      modified = false;
      return true;
    }
  }
  for (const ModifiedFamily& f : kModifiedFamilies) {
    if (!name.starts_with(f.stem)) continue;
    const std::string_view suffix = name.substr(std::string_view(f.stem).size());
    for (std::size_t i = 0; i < std::size(kModifierSuffixes); ++i) {
      if (suffix != kModifierSuffixes[i]) continue;
      entry = {f.columns, *ModsOf(static_cast<int>(i) + 2, false)};
      modified = true;
      return true;
    }
  }
  return false;
}

}  // namespace

bool KeyTable::AddCapability(std::string_view name, std::string_view bytes) {
  Entry entry;
  bool modified = false;
  if (bytes.empty() || !CapabilityEntry(name, entry, modified)) return false;
  Tokenizer tokenizer;
  tokenizer.set_mouse_reports(mouse_reports_);
  std::vector<Token> tokens;
  tokenizer.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, tokens);
  tokenizer.Tick(Tokenizer::kEscWaitMs, tokens);
  if (tokens.size() != 1) return false;
  const Token& t = tokens.front();
  if (t.kind == Kind::kText || t.kind == Kind::kControl) {
    // One byte after ESC (ESC TAB); a single byte alone stays that byte.
    if (!t.alt) return false;
    alt_bytes_[t.ch] = entry;
    return true;
  }
  if (t.kind == Kind::kEsc || t.alt || t.count > 2 || t.subparams || t.odd) return false;
  const Shape shape = ExactShape(t);
  exact_[shape] = entry;
  if (!modified && shape.p1 == -1) {
    Shape open = shape;
    open.p1 = kAnyMod;
    generic_[open] = entry;
  }
  return true;
}

void KeyTable::Translate(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                         std::vector<TerminalEvent>& events) const {
  switch (token.kind) {
    case Kind::kText:
    case Kind::kControl:
    case Kind::kEsc:
      TranslateByte(token, context, keys, events);
      return;
    case Kind::kCsi:
      if (TranslateReply(token, context, keys, events)) return;
      if (token.final_byte == 'u' && token.marker == 0 && token.intermediate == 0) {
        if (context.protocol()) TranslateProtocol(token, context, keys, events);
        return;
      }
      TranslateSequence(token, context, keys);
      return;
    case Kind::kSs3:
    case Kind::kLinuxKey:
      TranslateSequence(token, context, keys);
      return;
  }
}

void KeyTable::TranslateByte(const Token& token, const Context& context,
                             std::vector<InputEvent>& keys,
                             std::vector<TerminalEvent>& events) const {
  if (token.kind == Kind::kEsc) {
    EmitKey(Ch(27), keys);
    return;
  }
  if (token.alt) {
    const auto it = alt_bytes_.find(token.ch);
    if (it != alt_bytes_.end()) {
      EmitKey(Pick(*it->second.columns, it->second.implied), keys);
      return;
    }
    const Key alt = AltOf(token.ch);
    if (alt != kNone) {
      EmitKey(alt, keys);
      return;
    }
    EmitKey(Ch(27), keys);  // no Alt form: Esc, then the byte on its own
  }
  if (token.kind == Kind::kControl) {
    if (!EmitControl(static_cast<int>(token.ch), context.controls, keys, events)) {
      EmitKey(ControlOf(token.ch), keys);
    }
    return;
  }
  EmitKey(TextKey(token.ch), keys);
}

bool KeyTable::TranslateReply(const Token& token, const Context& context,
                              std::vector<InputEvent>& keys,
                              std::vector<TerminalEvent>& events) const {
  ControlSequence sequence;
  sequence.marker = token.marker;
  sequence.intermediate = token.intermediate;
  sequence.final_byte = token.final_byte;
  sequence.count = token.count;
  std::copy(token.params.begin(), token.params.end(), sequence.params.begin());
  // F3 with a modifier: CSI 1 ; m R.
  const std::optional<unsigned> mods = ModsOf(token.Param(1, 1), context.protocol());
  sequence.key_shaped = token.marker == 0 && token.Param(0, 1) == 1 && mods &&
                        token.Param(1, 1) >= 2 && (context.protocol() || token.Param(1, 1) <= 8);
  static const TerminalRecord kNothingAsked;
  const std::optional<TerminalEvent> answer =
      AnswerOf(sequence, context.record != nullptr ? *context.record : kNothingAsked);
  // Any other sequence with a private marker names no key.
  if (!answer) return token.marker != 0;
  // An Esc typed just before the answer came with it.
  if (token.alt) EmitKey(Ch(27), keys);
  events.push_back(*answer);
  return true;
}

void KeyTable::TranslateSequence(const Token& token, const Context& context,
                                 std::vector<InputEvent>& keys) const {
  if (token.count > 2 || token.subparams || token.odd || token.marker != 0) return;
  const unsigned alt = token.alt ? kModAlt : 0u;
  Shape shape = ExactShape(token);
  if (const auto it = exact_.find(shape); it != exact_.end()) {
    EmitKey(Pick(*it->second.columns, it->second.implied | alt), keys);
    return;
  }
  unsigned implied = 0;
  for (const RxvtFinal& r : kRxvtFinals) {
    if (shape.kind != Kind::kCsi || shape.final_byte != r.final_byte) continue;
    if (token.count != 1 || token.intermediate != 0) return;
    shape.final_byte = '~';
    implied = r.implied;
  }
  const int m = shape.p1 < 0 ? 1 : shape.p1;
  if (shape.p1 == -3) return;  // SS3 n ; m X with n > 1
  shape.p1 = kAnyMod;
  const auto it = generic_.find(shape);
  if (it == generic_.end()) return;
  const std::optional<unsigned> mods = ModsOf(m, context.protocol());
  if (!mods) return;
  if (*mods & kModOther) {
    EmitKey(kUnmapped, keys);
    return;
  }
  const Key key = Pick(*it->second.columns, *mods | it->second.implied | implied | alt);
  EmitKey(key == kNone && context.protocol() ? kUnmapped : key, keys);
}

namespace {

// A text key pressed with modifiers under the protocol.
void ProtocolText(char32_t code, char32_t shifted, unsigned mods, const KeyTable::Context& context,
                  std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events) {
  if (mods & kModOther) {
    EmitKey(kUnmapped, keys);
  } else if (mods & kModAlt) {
    const Key key = AltOf(code);
    EmitKey(key == kNone ? kUnmapped : key, keys);
  } else if (mods & kModCtrl) {
    if (code == ' ') {
      EmitKey(Ch(32), keys);
      return;
    }
    const int control = ControlByteOf(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
    if (control < 0) {
      EmitKey(kUnmapped, keys);
    } else if (!EmitControl(control, context.controls, keys, events)) {
      EmitKey(ControlOf(static_cast<char32_t>(control)), keys);
    }
  } else {
    const char32_t typed = (mods & kModShift) ? (shifted > 0 ? shifted : ShiftedOf(code)) : code;
    EmitKey(TextKey(typed), keys);
  }
}

}  // namespace

void KeyTable::TranslateProtocol(const Token& token, const Context& context,
                                 std::vector<InputEvent>& keys,
                                 std::vector<TerminalEvent>& events) const {
  if (token.count > 3 || token.odd) return;
  const int code = token.Param(0, -1);
  const int event_type = token.Sub(1, 1);
  if (code < 0 || event_type == 3) return;  // no key, or a release
  const std::optional<unsigned> found = ModsOf(token.Param(1, 1), true);
  if (!found) return;
  const unsigned mods = *found | (token.alt ? kModAlt : 0u);
  for (const ProtocolKey& k : kProtocolKeys) {
    if (k.code != code) continue;
    const Key key = (mods & kModOther) ? kUnmapped : Pick(*k.columns, mods);
    EmitKey(key == kNone ? kUnmapped : key, keys);
    return;
  }
  for (const CodeRange& r : kProtocolRanges) {
    if (code < r.low || code > r.high) continue;
    if (r.unmapped) EmitKey(kUnmapped, keys);
    return;
  }
  const bool text =
      code >= 0x20 && code != 0x7F && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
      !(code >= kPrivateUseFirst && code <= kPrivateUseLast) && !(code >= 0x80 && code < 0xA0);
  if (!text) return;  // a code the protocol does not define
  ProtocolText(static_cast<char32_t>(code), static_cast<char32_t>(std::max(token.Sub(0, 0), 0)),
               mods, context, keys, events);
}

}  // namespace kesmir
