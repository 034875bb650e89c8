#include "key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "kesmir/pc_keyboard.h"

namespace kesmir::shot {

namespace {

// Other names people write for keys, each as the keyboard names it.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"PageUp", "PgUp"}, {"PageDown", "PgDn"}, {"Insert", "Ins"},         {"Delete", "Del"},
    {"Escape", "Esc"},  {"Return", "Enter"},  {"ShiftTab", "Shift+Tab"},
};

// Ctrl-Break, which the console reads as no key.
constexpr std::string_view kBreak = "Break";

// The key a word of more than one character names: Break, a key of the
// PC keyboard by its name (with Shift+, Ctrl+ or Alt+ before it), or one
// of the other names.
std::optional<ScriptKey> NamedKey(std::string_view word) {
  if (SameKeyName(word, kBreak)) return ScriptKey{.is_break = true};
  for (const auto& [alias, name] : kAliases) {
    if (SameKeyName(word, alias)) word = name;
  }
  if (const std::optional<Key> key = KeyNamed(word)) return ScriptKey{.key = *key};
  return std::nullopt;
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
    } else if (const std::optional<ScriptKey> named = NamedKey(parts.key)) {
      key = *named;
    } else {
      script.error = "unknown key \"" + std::string(parts.key) +
                     "\": write one character or one of these names: " + KeyNamesHelp();
      return script;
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
  // The text keys are written as the characters they type.
  for (const PcKey* key : pc::AllKeys()) {
    if (key->name.size() > 1) out.append(key->name) += ' ';
  }
  for (const auto& [alias, name] : kAliases) out.append(alias) += ' ';
  return out.append(kBreak) += ", each with Shift+, Ctrl+ or Alt+ before it as held";
}

}  // namespace kesmir::shot
