// The key table: tokens to PC keys, replies and tty control characters.
//
// Single bytes are the keys key_families.h reads them as; the tty's
// interrupt character (Ctrl-C) is Ctrl-Break, its suspend and quit
// characters are events. A character from U+0080 on gives its code page
// 437 code, or nothing when it has none; the glyphs of codes 1-31 and 127
// (☺ ← ♪ ⌂ ...) typed or pasted as UTF-8 are dropped, as their codes would
// act as Esc, Enter or Backspace.
//
// A sequence's modifiers (its modifier parameter, the modifiers its bytes
// carry, an ESC before it for Alt) pick the key's column: Alt, else Ctrl,
// else Shift. A key that has no code in the picked column (Alt+keypad 5,
// say) gives nothing.
//
// With the progressive keyboard protocol pushed (and only then):
//   CSI code ; mods u   the key `code` with the protocol's modifiers: Esc,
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
// Replies, never keys: the conversation (conversation.h) says which
// sequences answer a question; an ESC typed just before one gives the Esc
// key and the answer. So CSI r ; c R is a cursor position report while one
// is awaited, and F3 with a modifier (CSI 1 ; m R, m = 2..8, any modifier
// with the protocol) when none is. Every other sequence with a private
// marker or an intermediate byte, unknown finals and keys, more parameters
// than a key has and sub-parameters outside the protocol give nothing.
#include "key_table.h"

#include <algorithm>

#include "conversation.h"
#include "key_families.h"

namespace kesmir {

namespace {

using Kind = Token::Kind;

constexpr int kNoParam = -1;
// The modifier parameter of the open entries: whatever comes.
constexpr int kAnyMod = -2;

void EmitKey(Key key, std::vector<InputEvent>& out) {
  if (key == pc::kNoKey) return;
  out.push_back(InputEvent{InputEvent::Kind::kKey, key});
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
    keys.push_back(InputEvent{InputEvent::Kind::kBreak, {}});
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

}  // namespace

std::optional<KeyTable::Shape> KeyTable::ExactShape(const Token& t) {
  Shape s{t.kind,         t.final_byte,         t.marker,
          t.intermediate, t.Param(0, kNoParam), t.Param(1, kNoParam)};
  if (t.kind == Kind::kSs3) {
    // SS3 m X and SS3 1 ; m X: the modifier is the last parameter. No key
    // sends SS3 n ; m X with n > 1.
    if (t.count == 2 && s.p0 > 1) return std::nullopt;
    if (t.count == 1) s.p1 = s.p0;
    s.p0 = kNoParam;
  } else if (t.kind == Kind::kCsi && t.final_byte != '~' && t.final_byte != 'u' && s.p0 == 1 &&
             IsLetter(t.final_byte)) {
    s.p0 = kNoParam;  // CSI 1 ; m A is CSI A with a modifier
  }
  return s;
}

template <typename Map>
void KeyTable::Put(Map& map, const typename Map::key_type& at, const Entry& entry) {
  const auto [it, added] = map.try_emplace(at, entry);
  if (!added && Rank(entry.layer) >= Rank(it->second.layer)) it->second = entry;
}

KeyTable::KeyTable() {
  for (const Family& family : Families()) {
    for (const SequenceKey& k : family.keys) {
      Put(open_, Shape{k.kind, k.final_byte, 0, 0, k.p0, kAnyMod},
          Entry{k.key, k.implied, family.layer});
    }
  }
  for (char32_t byte = 0; byte < 0x80; ++byte) {
    if (const PcKey* key = AltKeyOf(byte)) {
      Put(alt_bytes_, byte, Entry{key, kModAlt, Layer::kEscPrefix});
    }
  }
}

KeyTable KeyTable::ForTerminal(const TerminalFacts& facts) {
  KeyTable table;
  if (IsStTerminal(facts)) {
    for (const StKey& k : StKeys()) {
      Put(table.exact_, Shape{Kind::kCsi, k.final_byte, 0, 0, k.p0, kNoParam},
          Entry{k.key, k.mods, Layer::kSt});
    }
    table.mouse_reports_ = false;
  }
  for (const auto& [name, bytes] : facts.terminfo_keys) table.AddCapability(name, bytes);
  return table;
}

bool KeyTable::AddCapability(std::string_view name, std::string_view bytes) {
  const std::optional<CapabilityKey> named = CapabilityKeyOf(name);
  if (bytes.empty() || !named) return false;
  const Entry entry{named->key, named->mods, Layer::kTerminfo};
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
    Put(alt_bytes_, t.ch, entry);
    return true;
  }
  if (t.kind == Kind::kEsc || t.alt || t.count > 2 || t.subparams || t.odd) return false;
  const std::optional<Shape> shape = ExactShape(t);
  if (!shape) return false;
  Put(exact_, *shape, entry);
  if (!named->modified && shape->p1 == kNoParam) {
    Shape open = *shape;
    open.p1 = kAnyMod;
    Put(open_, open, entry);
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
    case Kind::kDcs:
      // No key sends one: a report, or nothing.
      if (const std::optional<TerminalEvent> answer = AnswerOfControlString(token.text))
        events.push_back(*answer);
      return;
  }
}

void KeyTable::TranslateByte(const Token& token, const Context& context,
                             std::vector<InputEvent>& keys,
                             std::vector<TerminalEvent>& events) const {
  if (token.kind == Kind::kEsc) {
    EmitKey(pc::kEsc.plain, keys);
    return;
  }
  if (token.alt) {
    if (const auto it = alt_bytes_.find(token.ch); it != alt_bytes_.end()) {
      EmitKey(Pick(*it->second.key, it->second.implied), keys);
      return;
    }
    EmitKey(pc::kEsc.plain, keys);  // no Alt form: Esc, then the byte on its own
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
  // A key held with a modifier sends the same bytes where the table makes
  // a key of them (CSI 1 ; m R is F3 so); a key alone never sends "1 ; 1".
  sequence.key_shaped = token.Param(1, 1) >= 2 && KeyOf(token, context) != pc::kNoKey;
  static const TerminalRecord kNothingAsked;
  const std::optional<TerminalEvent> answer =
      AnswerOf(sequence, context.record != nullptr ? *context.record : kNothingAsked);
  // Any other sequence with a private marker names no key.
  if (!answer) return token.marker != 0;
  // An Esc typed just before the answer came with it.
  if (token.alt) EmitKey(pc::kEsc.plain, keys);
  events.push_back(*answer);
  return true;
}

Key KeyTable::KeyOf(const Token& token, const Context& context) const {
  if (token.count > 2 || token.subparams || token.odd || token.marker != 0) return pc::kNoKey;
  const std::optional<Shape> exact = ExactShape(token);
  if (!exact) return pc::kNoKey;
  const unsigned alt = token.alt ? kModAlt : 0u;
  // The exact entries come from the terminal's own layers, which outrank
  // every family.
  if (const auto it = exact_.find(*exact); it != exact_.end()) {
    return Pick(*it->second.key, it->second.implied | alt);
  }
  Shape open = *exact;
  unsigned implied = 0;
  if (const std::optional<unsigned> rxvt = RxvtFinal(open.final_byte);
      rxvt && open.kind == Kind::kCsi) {
    if (token.count != 1 || token.intermediate != 0) return pc::kNoKey;
    open.final_byte = '~';
    implied = *rxvt;
  }
  const int m = open.p1 < 0 ? 1 : open.p1;
  open.p1 = kAnyMod;
  const auto it = open_.find(open);
  if (it == open_.end()) return pc::kNoKey;
  const std::optional<unsigned> mods = ModsOf(m, context.protocol());
  if (!mods) return pc::kNoKey;
  if (*mods & kModOther) return pc::kUnmapped;
  const Key key = Pick(*it->second.key, *mods | it->second.implied | implied | alt);
  return key == pc::kNoKey && context.protocol() ? pc::kUnmapped : key;
}

void KeyTable::TranslateSequence(const Token& token, const Context& context,
                                 std::vector<InputEvent>& keys) const {
  EmitKey(KeyOf(token, context), keys);
}

namespace {

// A text key pressed with modifiers under the protocol.
void ProtocolText(char32_t code, char32_t shifted, unsigned mods, const KeyTable::Context& context,
                  std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events) {
  if (mods & kModOther) {
    EmitKey(pc::kUnmapped, keys);
  } else if (mods & kModAlt) {
    const Key key = AltOf(code);
    EmitKey(key == pc::kNoKey ? pc::kUnmapped : key, keys);
  } else if (mods & kModCtrl) {
    if (code == ' ') {
      EmitKey(pc::kSpace.ctrl, keys);
      return;
    }
    const int control = ControlByteOf(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
    if (control < 0) {
      EmitKey(pc::kUnmapped, keys);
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
  const ProtocolCode meaning = ProtocolCodeOf(code);
  switch (meaning.kind) {
    case ProtocolCode::Kind::kKey: {
      const Key key = (mods & kModOther) ? pc::kUnmapped : Pick(*meaning.key, mods);
      EmitKey(key == pc::kNoKey ? pc::kUnmapped : key, keys);
      return;
    }
    case ProtocolCode::Kind::kNoPcKey:
      EmitKey(pc::kUnmapped, keys);
      return;
    case ProtocolCode::Kind::kText:
      ProtocolText(static_cast<char32_t>(code), static_cast<char32_t>(std::max(token.Sub(0, 0), 0)),
                   mods, context, keys, events);
      return;
    case ProtocolCode::Kind::kNothing:
      return;
  }
}

}  // namespace kesmir
