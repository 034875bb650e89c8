// The layers of the key table and which wins where two give the same bytes
// a meaning; and the layers a terminal adds on top of the families every
// terminal shares (key_families.h): what st sends outside keypad mode, and
// the keys the terminal's terminfo entry names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kesmir/pc_keyboard.h"
#include "terminal_record.h"

namespace kesmir {

enum class Layer : std::uint8_t {
  kXterm,
  kVt220,
  kRxvt,
  kLinuxConsole,
  kKeypad,
  kEscPrefix,  // Alt as ESC before the key's byte
  kSt,         // st outside keypad mode
  kTerminfo,   // the running terminal's terminfo entry
};

// Where two layers give the same bytes a meaning, the one later in this
// list wins; within one layer, the entry taken last. The terminal's own
// layers come last, its terminfo entry over what st is known to send. Of
// the families, xterm's F11 and F12 (CSI 23 ~, CSI 24 ~) win over what
// rxvt and the Linux console send for Shift+F1 and Shift+F2; no other two
// families give one sequence two keys.
inline constexpr Layer kPrecedence[] = {
    Layer::kRxvt,      Layer::kLinuxConsole, Layer::kVt220, Layer::kKeypad,
    Layer::kEscPrefix, Layer::kXterm,        Layer::kSt,    Layer::kTerminfo,
};

// A layer's place in kPrecedence: the higher wins.
constexpr int Rank(Layer layer) {
  int rank = 0;
  while (kPrecedence[rank] != layer) ++rank;
  return rank;
}

// What terminfo names st by: the entry's names (st-256color|stterm-256color|
// simpleterm ...) or TERM itself.
bool IsStTerminal(const TerminalFacts& facts);

// A CSI sequence that st sends outside keypad mode: its final byte and first
// parameter (-1 for none), exactly so, with no modifier parameter; and the
// key with its modifiers.
struct StKey {
  std::uint8_t final_byte;
  int p0;
  const PcKey* key;
  unsigned mods;
};
std::span<const StKey> StKeys();

// The key a terminfo capability names, with the modifiers the name carries;
// `modified`: the name is one of the modified keys (kDC5, kUP3 ...), whose
// bytes hold their modifier. Nothing when the name is no key of ours.
struct CapabilityKey {
  const PcKey* key;
  unsigned mods;
  bool modified;
};
std::optional<CapabilityKey> CapabilityKeyOf(std::string_view name);

// The terminfo capability names taken, for the facts reader.
std::vector<std::string_view> CapabilityNames();

}  // namespace kesmir
