#include "key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace kesmir::shot {

namespace {

struct NamedKey {
  std::string_view name;
  bool is_break;
  Key key;
};

constexpr std::array<NamedKey, 36> kNames = {{
    {"Up", false, Key::Extended(scan::kUp)},
    {"Down", false, Key::Extended(scan::kDown)},
    {"Left", false, Key::Extended(scan::kLeft)},
    {"Right", false, Key::Extended(scan::kRight)},
    {"Home", false, Key::Extended(scan::kHome)},
    {"End", false, Key::Extended(scan::kEnd)},
    {"PgUp", false, Key::Extended(scan::kPgUp)},
    {"PageUp", false, Key::Extended(scan::kPgUp)},
    {"PgDn", false, Key::Extended(scan::kPgDn)},
    {"PageDown", false, Key::Extended(scan::kPgDn)},
    {"Ins", false, Key::Extended(scan::kIns)},
    {"Insert", false, Key::Extended(scan::kIns)},
    {"Del", false, Key::Extended(scan::kDel)},
    {"Delete", false, Key::Extended(scan::kDel)},
    {"F1", false, Key::Extended(scan::kF1)},
    {"F2", false, Key::Extended(scan::kF2)},
    {"F3", false, Key::Extended(scan::kF3)},
    {"F4", false, Key::Extended(scan::kF4)},
    {"F5", false, Key::Extended(scan::kF5)},
    {"F6", false, Key::Extended(scan::kF6)},
    {"F7", false, Key::Extended(scan::kF7)},
    {"F8", false, Key::Extended(scan::kF8)},
    {"F9", false, Key::Extended(scan::kF9)},
    {"F10", false, Key::Extended(scan::kF10)},
    {"F11", false, Key::Extended(scan::kF11)},
    {"F12", false, Key::Extended(scan::kF12)},
    {"Keypad5", false, Key::Extended(scan::kKeypad5)},
    {"ShiftTab", false, Key::Extended(scan::kShiftTab)},
    {"Enter", false, Key::Char(keycode::kEnter)},
    {"Return", false, Key::Char(keycode::kEnter)},
    {"Esc", false, Key::Char(keycode::kEsc)},
    {"Escape", false, Key::Char(keycode::kEsc)},
    {"Tab", false, Key::Char(keycode::kTab)},
    {"Space", false, Key::Char(' ')},
    {"Backspace", false, Key::Char(keycode::kBackspace)},
    {"Break", true, Key{}},
}};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A whole word of digits as a number within [0, limit]; false otherwise.
bool ParseNumber(std::string_view digits, std::int64_t limit, std::int64_t& value) {
  if (digits.empty()) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc{} && end == digits.data() + digits.size() && value >= 0 && value <= limit;
}

constexpr std::int64_t kMaxCount = 100000;
constexpr std::int64_t kMaxTimeMs = 24LL * 3600 * 1000;

// Splits "NAME*COUNT@MS" at the last '@' and then the last '*', as long as
// the word before them is not empty (so "@" and "*" alone are characters).
struct Word {
  std::string_view key;
  std::string_view count;  // empty: once
  std::string_view time;   // empty: before the program starts
  bool has_count = false;
  bool has_time = false;
};
Word SplitWord(std::string_view word) {
  Word out;
  if (const auto at = word.rfind('@'); at != std::string_view::npos && at > 0) {
    out.time = word.substr(at + 1);
    out.has_time = true;
    word = word.substr(0, at);
  }
  if (const auto star = word.rfind('*'); star != std::string_view::npos && star > 0) {
    out.count = word.substr(star + 1);
    out.has_count = true;
    word = word.substr(0, star);
  }
  out.key = word;
  return out;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[pos]))) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view word = text.substr(pos, end - pos);
    pos = end;

    const Word parts = SplitWord(word);
    ScriptKey key;
    if (parts.key.size() == 1) {
      key.key = Key::Char(static_cast<std::uint8_t>(parts.key[0]));
    } else {
      const auto named = std::find_if(kNames.begin(), kNames.end(), [&](const NamedKey& n) {
        return SameName(n.name, parts.key);
      });
      if (named == kNames.end()) {
        script.error = "unknown key \"" + std::string(parts.key) +
                       "\": write one character or one of these names: " + KeyNamesHelp();
        return script;
      }
      key.is_break = named->is_break;
      key.key = named->key;
    }
    std::int64_t count = 1;
    if (parts.has_count && (!ParseNumber(parts.count, kMaxCount, count) || count < 1)) {
      script.error = "bad repeat count in \"" + std::string(word) + "\": want *1 to *" +
                     std::to_string(kMaxCount);
      return script;
    }
    if (parts.has_time && !ParseNumber(parts.time, kMaxTimeMs, key.at_ms)) {
      script.error = "bad time in \"" + std::string(word) +
                     "\": want @MS, a whole number of milliseconds up to " +
                     std::to_string(kMaxTimeMs);
      return script;
    }
    // Keys are typed in order: none before the one typed last.
    if (!script.keys.empty()) key.at_ms = std::max(key.at_ms, script.keys.back().at_ms);
    script.keys.insert(script.keys.end(), static_cast<std::size_t>(count), key);
  }
  return script;
}

std::string KeyNamesHelp() {
  std::string out;
  for (const NamedKey& named : kNames) {
    if (!out.empty()) out += ' ';
    out += named.name;
  }
  return out;
}

}  // namespace kesmir::shot
