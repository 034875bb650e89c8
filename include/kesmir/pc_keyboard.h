// The PC keyboard's vocabulary: every key named once, with what it gives
// alone and with Shift, Ctrl or Alt (the four columns of the PC keyboard
// tables), on top of the console's key and scan-code names (keys.h). The
// byte-sequence families and the terminals' layers name their keys from
// here, never by number; and every code has a name ("Shift+F3", "Ctrl+Home",
// "Alt+X", "é") for the messages that show keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kesmir/export.h"
#include "kesmir/keys.h"

namespace kesmir {

// The scan code of a key without a character that has no PC code (Ctrl+1,
// Super+x, F13 ...): it still counts as such a key, so the menu drops it
// and what follows it as it drops any other, and no screen reads it as a
// letter.
inline constexpr std::uint8_t kUnmappedScan = 0xFF;

// A key of the PC keyboard: its name and its codes alone and with Shift,
// Ctrl or Alt; pc::kNoKey where a column has no code.
struct PcKey {
  std::string_view name;
  Key plain, shift, ctrl, alt;
};

// Modifiers. kModOther stands for any the PC keyboard has not (Super,
// Hyper): a key held with one has no PC code.
enum KeyMods : unsigned { kModShift = 1, kModAlt = 2, kModCtrl = 4, kModOther = 8 };

// The column that modifiers pick when several are held: Alt, else Ctrl,
// else Shift.
constexpr Key Pick(const PcKey& key, unsigned mods) {
  if (mods & kModAlt) return key.alt;
  if (mods & kModCtrl) return key.ctrl;
  if (mods & kModShift) return key.shift;
  return key.plain;
}

// What a key gives, by name: "F1", "Shift+F3", "Ctrl+A", "Alt+X", "Esc",
// "Space"; a character by itself ("a", ";", "é"); "Unmapped" for a key of
// no PC code; "Ctrl+Break" for Ctrl-Break taken as a key. A code that no key gives is written as it
// stands: "C255", "E200".
KESMIR_EXPORT std::string KeyName(Key key);

// The code a key's name gives, the other way round from KeyName: a key's
// name ("F1", "PgDn", "Keypad5", "Space"; a letter's name gives what it
// types alone) with "Shift+", "Ctrl+" or "Alt+" before it as held, letters'
// case aside ("shift+f3", "Ctrl+Home", "ALT+X"). Nothing for a name no key
// has, or a key that gives no code so held.
KESMIR_EXPORT std::optional<Key> KeyNamed(std::string_view name);

// Whether two names are one, letters' case aside, as names of keys are read.
KESMIR_EXPORT bool SameKeyName(std::string_view a, std::string_view b);

namespace pc {

// The rows' shorthands. A scan code is written here and nowhere else: the
// rest of the terminal names keys by their rows.
constexpr Key Ch(std::uint8_t code) { return Key::Char(code); }
constexpr Key Ex(std::uint8_t scan) { return Key::Extended(scan); }

inline constexpr Key kNoKey{};  // the column has no code
inline constexpr Key kUnmapped = Ex(kUnmappedScan);
// Ctrl-Break taken as a key: no column of the tables gives it (its value is
// kNoKey's), only a break does.
inline constexpr Key kCtrlBreak = Ex(scan::kCtrlBreak);

// The keys with a control character of their own.
inline constexpr PcKey kEsc{"Esc", Ch(keycode::kEsc), Ch(keycode::kEsc), Ch(keycode::kEsc), Ex(1)};
inline constexpr PcKey kEnter{"Enter", Ch(keycode::kEnter), Ch(keycode::kEnter), Ch(10), Ex(28)};
inline constexpr PcKey kBackspace{"Backspace", Ch(keycode::kBackspace), Ch(keycode::kBackspace),
                                  Ch(127), Ex(14)};
inline constexpr PcKey kTab{"Tab", Ch(keycode::kTab), Ex(scan::kShiftTab), Ex(148), Ex(165)};

// The function keys.
inline constexpr PcKey kF1{"F1", Ex(scan::kF1), Ex(84), Ex(94), Ex(104)};
inline constexpr PcKey kF2{"F2", Ex(scan::kF2), Ex(85), Ex(95), Ex(105)};
inline constexpr PcKey kF3{"F3", Ex(scan::kF3), Ex(86), Ex(96), Ex(106)};
inline constexpr PcKey kF4{"F4", Ex(scan::kF4), Ex(87), Ex(97), Ex(107)};
inline constexpr PcKey kF5{"F5", Ex(scan::kF5), Ex(88), Ex(98), Ex(108)};
inline constexpr PcKey kF6{"F6", Ex(scan::kF6), Ex(89), Ex(99), Ex(109)};
inline constexpr PcKey kF7{"F7", Ex(scan::kF7), Ex(90), Ex(100), Ex(110)};
inline constexpr PcKey kF8{"F8", Ex(scan::kF8), Ex(91), Ex(101), Ex(111)};
inline constexpr PcKey kF9{"F9", Ex(scan::kF9), Ex(92), Ex(102), Ex(112)};
inline constexpr PcKey kF10{"F10", Ex(scan::kF10), Ex(93), Ex(103), Ex(113)};
inline constexpr PcKey kF11{"F11", Ex(scan::kF11), Ex(135), Ex(137), Ex(139)};
inline constexpr PcKey kF12{"F12", Ex(scan::kF12), Ex(136), Ex(138), Ex(140)};

// The grey cursor and edit keys: Shift gives their plain codes.
inline constexpr PcKey kHome{"Home", Ex(scan::kHome), Ex(scan::kHome), Ex(119), Ex(151)};
inline constexpr PcKey kUp{"Up", Ex(scan::kUp), Ex(scan::kUp), Ex(141), Ex(152)};
inline constexpr PcKey kPgUp{"PgUp", Ex(scan::kPgUp), Ex(scan::kPgUp), Ex(132), Ex(153)};
inline constexpr PcKey kLeft{"Left", Ex(scan::kLeft), Ex(scan::kLeft), Ex(115), Ex(155)};
inline constexpr PcKey kRight{"Right", Ex(scan::kRight), Ex(scan::kRight), Ex(116), Ex(157)};
inline constexpr PcKey kEnd{"End", Ex(scan::kEnd), Ex(scan::kEnd), Ex(117), Ex(159)};
inline constexpr PcKey kDown{"Down", Ex(scan::kDown), Ex(scan::kDown), Ex(145), Ex(160)};
inline constexpr PcKey kPgDn{"PgDn", Ex(scan::kPgDn), Ex(scan::kPgDn), Ex(118), Ex(161)};
inline constexpr PcKey kIns{"Ins", Ex(scan::kIns), Ex(scan::kIns), Ex(146), Ex(162)};
inline constexpr PcKey kDel{"Del", Ex(scan::kDel), Ex(scan::kDel), Ex(147), Ex(163)};

// The keypad with Num Lock off as far as its keys differ from the main
// ones: 5 (Shift gives the digit), Enter and the operators; the digits
// type themselves.
inline constexpr PcKey kKeypad5{"Keypad5", Ex(scan::kKeypad5), Ch('5'), Ex(143), kNoKey};
inline constexpr PcKey kKeypadEnter{"KeypadEnter", Ch(keycode::kEnter), Ch(keycode::kEnter), Ch(10),
                                    Ex(166)};
inline constexpr PcKey kKeypadStar{"Keypad*", Ch('*'), Ch('*'), Ex(150), Ex(55)};
inline constexpr PcKey kKeypadPlus{"Keypad+", Ch('+'), Ch('+'), Ex(144), Ex(78)};
inline constexpr PcKey kKeypadMinus{"Keypad-", Ch('-'), Ch('-'), Ex(142), Ex(74)};
inline constexpr PcKey kKeypadSlash{"Keypad/", Ch('/'), Ch('/'), Ex(149), Ex(164)};
inline constexpr PcKey kKeypadComma{"Keypad,", Ch(','), Ch(','), kNoKey, kNoKey};
inline constexpr PcKey kKeypadDot{"Keypad.", Ch('.'), Ch('.'), kNoKey, kNoKey};
inline constexpr PcKey kKeypadEquals{"Keypad=", Ch('='), Ch('='), kNoKey, kNoKey};
inline constexpr PcKey kKeypad0{"Keypad0", Ch('0'), Ch('0'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad1{"Keypad1", Ch('1'), Ch('1'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad2{"Keypad2", Ch('2'), Ch('2'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad3{"Keypad3", Ch('3'), Ch('3'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad4{"Keypad4", Ch('4'), Ch('4'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad6{"Keypad6", Ch('6'), Ch('6'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad7{"Keypad7", Ch('7'), Ch('7'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad8{"Keypad8", Ch('8'), Ch('8'), kNoKey, kNoKey};
inline constexpr PcKey kKeypad9{"Keypad9", Ch('9'), Ch('9'), kNoKey, kNoKey};

// The text keys of the US layout: what each types alone and with Shift,
// its control character with Ctrl where it has one (Ctrl+2 is a key of
// its own, the NUL byte's), and its Alt code.
inline constexpr PcKey kLetters[26] = {
    {"A", Ch('a'), Ch('A'), Ch(1), Ex(30)},  {"B", Ch('b'), Ch('B'), Ch(2), Ex(48)},
    {"C", Ch('c'), Ch('C'), Ch(3), Ex(46)},  {"D", Ch('d'), Ch('D'), Ch(4), Ex(32)},
    {"E", Ch('e'), Ch('E'), Ch(5), Ex(18)},  {"F", Ch('f'), Ch('F'), Ch(6), Ex(33)},
    {"G", Ch('g'), Ch('G'), Ch(7), Ex(34)},  {"H", Ch('h'), Ch('H'), Ch(8), Ex(35)},
    {"I", Ch('i'), Ch('I'), Ch(9), Ex(23)},  {"J", Ch('j'), Ch('J'), Ch(10), Ex(36)},
    {"K", Ch('k'), Ch('K'), Ch(11), Ex(37)}, {"L", Ch('l'), Ch('L'), Ch(12), Ex(38)},
    {"M", Ch('m'), Ch('M'), Ch(13), Ex(50)}, {"N", Ch('n'), Ch('N'), Ch(14), Ex(49)},
    {"O", Ch('o'), Ch('O'), Ch(15), Ex(24)}, {"P", Ch('p'), Ch('P'), Ch(16), Ex(25)},
    {"Q", Ch('q'), Ch('Q'), Ch(17), Ex(16)}, {"R", Ch('r'), Ch('R'), Ch(18), Ex(19)},
    {"S", Ch('s'), Ch('S'), Ch(19), Ex(31)}, {"T", Ch('t'), Ch('T'), Ch(20), Ex(20)},
    {"U", Ch('u'), Ch('U'), Ch(21), Ex(22)}, {"V", Ch('v'), Ch('V'), Ch(22), Ex(47)},
    {"W", Ch('w'), Ch('W'), Ch(23), Ex(17)}, {"X", Ch('x'), Ch('X'), Ch(24), Ex(45)},
    {"Y", Ch('y'), Ch('Y'), Ch(25), Ex(21)}, {"Z", Ch('z'), Ch('Z'), Ch(26), Ex(44)},
};
inline constexpr PcKey kDigits[10] = {
    {"0", Ch('0'), Ch(')'), kNoKey, Ex(129)}, {"1", Ch('1'), Ch('!'), kNoKey, Ex(120)},
    {"2", Ch('2'), Ch('@'), Ex(3), Ex(121)},  {"3", Ch('3'), Ch('#'), kNoKey, Ex(122)},
    {"4", Ch('4'), Ch('$'), kNoKey, Ex(123)}, {"5", Ch('5'), Ch('%'), kNoKey, Ex(124)},
    {"6", Ch('6'), Ch('^'), Ch(30), Ex(125)}, {"7", Ch('7'), Ch('&'), kNoKey, Ex(126)},
    {"8", Ch('8'), Ch('*'), kNoKey, Ex(127)}, {"9", Ch('9'), Ch('('), kNoKey, Ex(128)},
};
inline constexpr PcKey kMinus{"-", Ch('-'), Ch('_'), Ch(31), Ex(130)};
inline constexpr PcKey kEquals{"=", Ch('='), Ch('+'), kNoKey, Ex(131)};
inline constexpr PcKey kLeftBracket{"[", Ch('['), Ch('{'), Ch(27), Ex(26)};
inline constexpr PcKey kRightBracket{"]", Ch(']'), Ch('}'), Ch(29), Ex(27)};
inline constexpr PcKey kSemicolon{";", Ch(';'), Ch(':'), kNoKey, Ex(39)};
inline constexpr PcKey kQuote{"'", Ch('\''), Ch('"'), kNoKey, Ex(40)};
inline constexpr PcKey kBackquote{"`", Ch('`'), Ch('~'), kNoKey, Ex(41)};
inline constexpr PcKey kBackslash{"\\", Ch('\\'), Ch('|'), Ch(28), Ex(43)};
inline constexpr PcKey kComma{",", Ch(','), Ch('<'), kNoKey, Ex(51)};
inline constexpr PcKey kPeriod{".", Ch('.'), Ch('>'), kNoKey, Ex(52)};
inline constexpr PcKey kSlash{"/", Ch('/'), Ch('?'), kNoKey, Ex(53)};
// Space is 32 with every modifier: Alt+Space has no code of its own.
inline constexpr PcKey kSpace{"Space", Ch(' '), Ch(' '), Ch(' '), Ch(' ')};

// The text keys, each once.
KESMIR_EXPORT std::span<const PcKey* const> TextKeys();

// Every key, each once.
KESMIR_EXPORT std::span<const PcKey* const> AllKeys();

// The key and the modifiers whose column gives `key`, the plainest first
// (Up, not Shift+Up; Enter, not Ctrl+M; Backspace, not Ctrl+H); nullptr
// when no key gives it.
KESMIR_EXPORT const PcKey* KeyGiving(Key key, unsigned& mods);

}  // namespace pc

}  // namespace kesmir
