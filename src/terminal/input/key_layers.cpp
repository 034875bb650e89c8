// The layers a terminal adds to the families: st's keys outside keypad mode
// and the keys terminfo names.
#include "key_layers.h"

#include <iterator>
#include <string>

namespace kesmir {

namespace {

// st outside keypad mode; with the keypad in application mode its keys are
// the ones its terminfo names. These win over the families: CSI P is
// Delete here, not F1.
constexpr StKey kStKeys[] = {
    {'P', -1, &pc::kDel, 0},          // CSI P
    {'M', -1, &pc::kDel, kModCtrl},   // CSI M
    {'K', 2, &pc::kDel, kModShift},   // CSI 2 K
    {'h', 4, &pc::kIns, 0},           // CSI 4 h
    {'L', -1, &pc::kIns, kModCtrl},   // CSI L
    {'l', 4, &pc::kIns, kModShift},   // CSI 4 l
    {'J', 2, &pc::kHome, kModShift},  // CSI 2 J
    {'J', -1, &pc::kEnd, kModCtrl},   // CSI J
    {'K', -1, &pc::kEnd, kModShift},  // CSI K
};

// The terminfo capabilities of unmodified keys.
struct Capability {
  const char* name;
  const PcKey* key;
  unsigned mods;
};
constexpr Capability kPlainCapabilities[] = {
    {"kf1", &pc::kF1, 0},           {"kf2", &pc::kF2, 0},           {"kf3", &pc::kF3, 0},
    {"kf4", &pc::kF4, 0},           {"kf5", &pc::kF5, 0},           {"kf6", &pc::kF6, 0},
    {"kf7", &pc::kF7, 0},           {"kf8", &pc::kF8, 0},           {"kf9", &pc::kF9, 0},
    {"kf10", &pc::kF10, 0},         {"kf11", &pc::kF11, 0},         {"kf12", &pc::kF12, 0},
    {"khome", &pc::kHome, 0},       {"kend", &pc::kEnd, 0},         {"kich1", &pc::kIns, 0},
    {"kdch1", &pc::kDel, 0},        {"kpp", &pc::kPgUp, 0},         {"knp", &pc::kPgDn, 0},
    {"kcuu1", &pc::kUp, 0},         {"kcud1", &pc::kDown, 0},       {"kcub1", &pc::kLeft, 0},
    {"kcuf1", &pc::kRight, 0},      {"kcbt", &pc::kTab, kModShift}, {"kb2", &pc::kKeypad5, 0},
    {"kent", &pc::kKeypadEnter, 0},
};

// The modified keys: kDC (Shift), kDC3 .. kDC7 (xterm's modifier numbers).
struct ModifiedFamily {
  const char* stem;
  const PcKey* key;
};
constexpr ModifiedFamily kModifiedFamilies[] = {
    {"kDC", &pc::kDel},   {"kIC", &pc::kIns},    {"kHOM", &pc::kHome}, {"kEND", &pc::kEnd},
    {"kLFT", &pc::kLeft}, {"kRIT", &pc::kRight}, {"kUP", &pc::kUp},    {"kDN", &pc::kDown},
    {"kPRV", &pc::kPgUp}, {"kNXT", &pc::kPgDn},
};
// The suffixes and the modifiers they stand for, as xterm numbers them:
// none is Shift (2), then 3 to 7.
struct Suffix {
  const char* text;
  unsigned mods;
};
constexpr Suffix kModifierSuffixes[] = {
    {"", kModShift},
    {"3", kModAlt},
    {"4", kModShift | kModAlt},
    {"5", kModCtrl},
    {"6", kModShift | kModCtrl},
    {"7", kModAlt | kModCtrl},
};

}  // namespace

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

std::span<const StKey> StKeys() { return kStKeys; }

std::optional<CapabilityKey> CapabilityKeyOf(std::string_view name) {
  for (const Capability& c : kPlainCapabilities) {
    if (name == c.name) return CapabilityKey{c.key, c.mods, false};
  }
  for (const ModifiedFamily& f : kModifiedFamilies) {
    if (!name.starts_with(f.stem)) continue;
    const std::string_view suffix = name.substr(std::string_view(f.stem).size());
    for (const Suffix& s : kModifierSuffixes) {
      if (suffix == s.text) return CapabilityKey{f.key, s.mods, true};
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> CapabilityNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Capability& c : kPlainCapabilities) n.emplace_back(c.name);
    for (const ModifiedFamily& f : kModifiedFamilies) {
      for (const Suffix& s : kModifierSuffixes) n.push_back(std::string(f.stem) + s.text);
    }
    return n;
  }();
  return {names.begin(), names.end()};
}

}  // namespace kesmir
