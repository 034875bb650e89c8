// What each token of terminal input means: a PC key (code and scan code),
// a Ctrl-Break, or a terminal event (an answer to a query, the tty's
// suspend or quit character). The table is built from data in layers: the
// families every common terminal speaks (key_families.h), and on top what
// the running terminal adds (key_layers.h: st outside keypad mode, the keys
// its terminfo entry names), the higher layer winning where two give the
// same bytes a meaning (kPrecedence). The progressive keyboard protocol's
// keys count once the terminal has been switched into it.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "kesmir/backend.h"
#include "kesmir/pc_keyboard.h"
#include "key_layers.h"
#include "terminal_event.h"
#include "terminal_profile.h"
#include "terminal_record.h"
#include "tokenizer.h"
#include "tty_controls.h"

namespace kesmir {

class KeyTable {
 public:
  // The families only.
  KeyTable();
  // The families, with the layers the terminal adds: st's keys outside
  // keypad mode, for st, and the keys its terminfo entry names
  // (facts.terminfo_keys).
  static KeyTable ForTerminal(const TerminalFacts& facts);

  // Takes the key a terminfo capability names, as the bytes terminfo gives
  // it, into the terminfo layer; false when the name is no key of this
  // table or the bytes are not one sequence of a key. Within the layer a
  // later call wins over an earlier one.
  bool AddCapability(std::string_view name, std::string_view bytes);

  // False when CSI M is a key of this terminal (st's Ctrl+Delete) rather
  // than the start of an X10 mouse report.
  bool MouseReports() const { return mouse_reports_; }

  // What the meaning of a token depends on besides the table: the tty's
  // control characters, and what the terminal has answered so far (the
  // keyboard protocol pushed, a probe's report awaited).
  struct Context {
    TtyControls controls;
    const TerminalRecord* record = nullptr;  // none: nothing asked, nothing answered
    bool protocol() const { return record != nullptr && record->keyboard_protocol == Answer::kYes; }
  };
  // Appends what one token means.
  void Translate(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                 std::vector<TerminalEvent>& events) const;

  // The terminfo capability names this table takes, for the facts reader.
  static std::vector<std::string_view> CapabilityNames() { return kesmir::CapabilityNames(); }

 private:
  // A sequence's shape: its kind, final, marker, intermediate and
  // parameters, the modifier parameter last. In the open entries the
  // modifier parameter is kAnyMod.
  struct Shape {
    Token::Kind kind = Token::Kind::kCsi;
    std::uint8_t final_byte = 0;
    std::uint8_t marker = 0;
    std::uint8_t intermediate = 0;
    int p0 = -1;
    int p1 = -1;
    // clang-tidy 14 reads the defaulted comparison's 0 as a null pointer.
    friend auto operator<=>(const Shape&, const Shape&) = default;  // NOLINT(modernize-use-nullptr)
  };
  // What a sequence means in one layer: the key and the modifiers its
  // bytes carry by themselves.
  struct Entry {
    const PcKey* key = nullptr;
    unsigned implied = 0;
    Layer layer = Layer::kXterm;
  };
  // The shape of a token's bytes, parameters included; nothing when no key
  // sends that shape.
  static std::optional<Shape> ExactShape(const Token& token);
  // Takes `entry` at `at` unless a higher layer has given those bytes a
  // meaning already.
  template <typename Map>
  static void Put(Map& map, const typename Map::key_type& at, const Entry& entry);

  bool TranslateReply(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                      std::vector<TerminalEvent>& events) const;
  void TranslateSequence(const Token& token, const Context& context,
                         std::vector<InputEvent>& keys) const;
  // The key a CSI, SS3 or Linux console sequence stands for; pc::kNoKey
  // where it names none.
  Key KeyOf(const Token& token, const Context& context) const;
  void TranslateByte(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                     std::vector<TerminalEvent>& events) const;
  void TranslateProtocol(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                         std::vector<TerminalEvent>& events) const;

  // Sequences by their exact shape (these bytes, this modifier), and by
  // their shape with the modifier parameter open; an exact entry wins over
  // an open one.
  std::map<Shape, Entry> exact_;
  std::map<Shape, Entry> open_;
  std::map<char32_t, Entry> alt_bytes_;  // ESC and one byte (linux: ESC TAB is Shift+Tab)
  bool mouse_reports_ = true;
};

}  // namespace kesmir
