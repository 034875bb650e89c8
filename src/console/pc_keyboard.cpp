// The PC keyboard's vocabulary: the lists of its keys and the names of
// their codes.
#include "kesmir/pc_keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "kesmir/cp437.h"

namespace kesmir {

namespace {

// The names of the modifiers as they stand before a key's name.
constexpr std::pair<unsigned, std::string_view> kPrefixes[] = {
    {kModShift, "Shift+"}, {kModCtrl, "Ctrl+"}, {kModAlt, "Alt+"}};

}  // namespace

namespace pc {

namespace {

constexpr const PcKey* kSymbols[] = {&kMinus,     &kEquals, &kLeftBracket, &kRightBracket,
                                     &kSemicolon, &kQuote,  &kBackquote,   &kBackslash,
                                     &kComma,     &kPeriod, &kSlash,       &kSpace};

// Built at compile time in the order letters, digits, symbols; the size is summed from the three
// lists, so a key added to one of them needs no count changed here.
constexpr auto kTextKeys = [] {
  std::array<const PcKey*, std::size(kLetters) + std::size(kDigits) + std::size(kSymbols)> keys{};
  std::size_t n = 0;
  for (const PcKey& k : kLetters) keys[n++] = &k;
  for (const PcKey& k : kDigits) keys[n++] = &k;
  for (const PcKey* k : kSymbols) keys[n++] = k;
  return keys;
}();

// Every key; where two give the same code in the same column, the earlier
// in this list names it (Enter before keypad Enter, Ctrl+Enter before
// Ctrl+J).
constexpr auto kAllKeys = [] {
  constexpr const PcKey* kOthers[] = {
      &kF1,           &kF2,         &kF3,          &kF4,          &kF5,          &kF6,
      &kF7,           &kF8,         &kF9,          &kF10,         &kF11,         &kF12,
      &kHome,         &kUp,         &kPgUp,        &kLeft,        &kRight,       &kEnd,
      &kDown,         &kPgDn,       &kIns,         &kDel,         &kKeypad5,     &kKeypadEnter,
      &kKeypadStar,   &kKeypadPlus, &kKeypadMinus, &kKeypadSlash, &kKeypadComma, &kKeypadDot,
      &kKeypadEquals, &kKeypad0,    &kKeypad1,     &kKeypad2,     &kKeypad3,     &kKeypad4,
      &kKeypad6,      &kKeypad7,    &kKeypad8,     &kKeypad9,
  };
  // The 4 counts the keys named in the first loop below and must change with it: too small fails
  // to compile, too large leaves null pointers at the end that KeyGiving would follow.
  std::array<const PcKey*, 4 + kTextKeys.size() + std::size(kOthers)> keys{};
  std::size_t n = 0;
  for (const PcKey* k : {&kEsc, &kEnter, &kBackspace, &kTab}) keys[n++] = k;
  for (const PcKey* k : kTextKeys) keys[n++] = k;
  for (const PcKey* k : kOthers) keys[n++] = k;
  return keys;
}();

}  // namespace

std::span<const PcKey* const> TextKeys() { return kTextKeys; }

std::span<const PcKey* const> AllKeys() { return kAllKeys; }

// Searches one column for all keys before trying the next, so a key that gives the code plain wins
// over one that needs a modifier, wherever they stand in the list. mods is written only on a
// match.
const PcKey* KeyGiving(Key key, unsigned& mods) {
  struct Column {
    Key PcKey::*codes;
    unsigned mods;
  };
  static constexpr Column kColumns[] = {{&PcKey::plain, 0},
                                        {&PcKey::shift, kModShift},
                                        {&PcKey::ctrl, kModCtrl},
                                        {&PcKey::alt, kModAlt}};
  // Without this test, kNoKey would match the first key that holds it in some column.
  if (key == kNoKey) return nullptr;
  for (const Column& column : kColumns) {
    for (const PcKey* k : kAllKeys) {
      if (k->*column.codes != key) continue;
      mods = column.mods;
      return k;
    }
  }
  return nullptr;
}

}  // namespace pc

std::string KeyName(Key key) {
  if (key == pc::kUnmapped) return "Unmapped";
  if (key == pc::kCtrlBreak) return "Ctrl+Break";
  const std::uint8_t code = key.code;
  // A printable character stands for itself, in the glyph code page 437
  // gives it; Space by name.
  if (code > ' ' && code != 0x7F && code != 0xFF) {
    std::string glyph;
    AppendUtf8(glyph, kCp437ToUnicode[code]);
    return glyph;
  }
  // Space, control codes, 0x7F, 0xFF and keys without a character get this far and are named by
  // the key that gives them.
  unsigned mods = 0;
  const PcKey* named = pc::KeyGiving(key, mods);
  if (named == nullptr) {
    // A code that no key gives is named by number: scan code 200 would read E200.
    return code != 0 ? "C" + std::to_string(code) : "E" + std::to_string(key.scan);
  }
  std::string name;
  for (const auto& [mod, prefix] : kPrefixes) {
    // KeyGiving reports at most one modifier, so at most one prefix is added.
    if (mods & mod) name += prefix;
  }
  return name += named->name;
}

bool SameKeyName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts keep negative char values away from tolower, which does not accept them.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<Key> KeyNamed(std::string_view name) {
  unsigned mods = 0;
  // Goes round until a pass strips nothing, so prefixes may come in any order and case:
  // "alt+shift+x" loses "alt+" in the first pass and "shift+" in the second, leaving "x" with both
  // modifiers set.
  for (bool more = true; more;) {
    more = false;
    for (const auto& [mod, prefix] : kPrefixes) {
      // A name that is only a prefix is not stripped, so something is left to look up.
      if (name.size() <= prefix.size() || !SameKeyName(name.substr(0, prefix.size()), prefix))
        continue;
      mods |= mod;
      name.remove_prefix(prefix.size());
      more = true;
    }
  }
  const auto keys = pc::AllKeys();
  const auto named = std::find_if(keys.begin(), keys.end(),
                                  [&](const PcKey* key) { return SameKeyName(key->name, name); });
  if (named == keys.end()) return std::nullopt;
  const Key key = Pick(**named, mods);
  // The key exists but gives nothing with these modifiers, which counts the same as an unknown
  // name.
  if (key == pc::kNoKey) return std::nullopt;
  return key;
}

}  // namespace kesmir
