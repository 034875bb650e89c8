// What each token of terminal input means: a PC key (code and scan code),
// a Ctrl-Break, or a terminal event (an answer to a query, the tty's
// suspend or quit character). The table is data: the built-in families of
// every common terminal (xterm in both cursor modes and with modifiers,
// VT220, rxvt/urxvt, the Linux console, tmux, GNU screen), overlaid with
// what the running terminal's terminfo names, and the progressive keyboard
// protocol's keys once the terminal has been switched into it.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend.h"
#include "terminal_event.h"
#include "terminal_profile.h"
#include "terminal_record.h"
#include "tokenizer.h"
#include "tty_controls.h"

namespace kesmir {

// The scan code of a key without a character that has no PC code (Ctrl+1,
// Super+x, F13 ...): it still counts as such a key, so the menu drops it
// and what follows it as it drops any other, and no screen reads it as a
// letter.
inline constexpr std::uint8_t kUnmappedScan = 0xFF;

// A key's codes in the four columns of the PC keyboard tables.
struct KeyColumns {
  Key plain, shift, ctrl, alt;
};

// Modifier bits as the tables use them.
enum KeyMods : unsigned { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

class KeyTable {
 public:
  // The built-in families only.
  KeyTable();
  // The built-in families, overlaid with the keys the terminal's terminfo
  // entry names (facts.terminfo_keys) and, for st, what it sends outside
  // keypad mode.
  static KeyTable ForTerminal(const TerminalFacts& facts);

  // Takes the key a terminfo capability names, as the bytes terminfo gives
  // it; false when the name is no key of this table or the bytes are not
  // one sequence. Later calls win over earlier ones and over the built-in
  // families.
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
  static std::vector<std::string_view> CapabilityNames();

  // An entry: the key's columns and the modifiers its bytes carry by
  // themselves.
  struct Entry {
    const KeyColumns* columns = nullptr;
    unsigned implied = 0;
  };

  // A sequence's shape: its kind, final, marker, intermediate and
  // parameters. In the generic entries the modifier parameter is open.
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
  static Shape ExactShape(const Token& token);

 private:
  bool TranslateReply(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                      std::vector<TerminalEvent>& events) const;
  void TranslateSequence(const Token& token, const Context& context,
                         std::vector<InputEvent>& keys) const;
  void TranslateByte(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                     std::vector<TerminalEvent>& events) const;
  void TranslateProtocol(const Token& token, const Context& context, std::vector<InputEvent>& keys,
                         std::vector<TerminalEvent>& events) const;

  // Sequences by their exact shape (parameters included), and by their
  // shape with the modifier parameter left open.
  std::map<Shape, Entry> exact_;
  std::map<Shape, Entry> generic_;
  std::map<char32_t, Entry> alt_bytes_;  // ESC and one byte (linux: ESC TAB is Shift+Tab)
  bool mouse_reports_ = true;
};

// What terminfo names st by: the entry's names (st-256color|stterm-256color|
// simpleterm ...) or TERM itself.
bool IsStTerminal(const TerminalFacts& facts);

}  // namespace kesmir
