// The byte-sequence families every common terminal speaks, as data: what
// xterm (in both cursor modes; tmux and GNU screen send the same), VT220,
// rxvt/urxvt and the Linux console send for each key, the keypad in
// application mode, Alt as ESC before a key's byte, single control bytes,
// the modifier parameter, and the codes of the progressive keyboard
// protocol. Each names its PC key from the vocabulary (pc_keyboard.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kesmir/pc_keyboard.h"
#include "key_layers.h"
#include "tokenizer.h"

namespace kesmir {

// A key's sequence in a family: its kind, final byte and first parameter
// (-1 for none), the key, and the modifiers its bytes carry by themselves.
// The modifier parameter is open: CSI 1 ; m A, CSI n ; m ~ and SS3 m P give
// the key with the modifiers m stands for.
struct SequenceKey {
  Token::Kind kind;
  std::uint8_t final_byte;
  int p0;
  const PcKey* key;
  unsigned implied;
};

struct Family {
  Layer layer;
  std::span<const SequenceKey> keys;
};
std::span<const Family> Families();

// rxvt's finals after a key number in place of `~` ($ Shift, ^ Ctrl,
// @ Ctrl+Shift): the modifiers they add; nothing for any other final.
std::optional<unsigned> RxvtFinal(std::uint8_t final_byte);

// The modifier parameter m as modifiers (xterm's 1 + Shift 1 + Alt 2 +
// Ctrl 4, Meta 8 taken as Alt; under the keyboard protocol also Super 8
// and Hyper 16 as kModOther, Meta 32 as Alt, Caps Lock 64 and Num Lock 128
// ignored); nothing for values no terminal sends.
std::optional<unsigned> ModsOf(int m, bool protocol);

// ESC and one byte: the key that is Alt with it; nullptr where there is
// none (Esc, then the byte on its own).
const PcKey* AltKeyOf(char32_t byte);
// The same key's Alt code; pc::kNoKey for none.
Key AltOf(char32_t byte);

// The key a control byte gives read on its own.
Key ControlOf(char32_t byte);
// The key a character typed as text gives: its code page 437 code;
// pc::kNoKey when it has none, or only one of a control (codes 1-31, 127).
Key TextKey(char32_t c);

// What the keyboard protocol's key code stands for.
struct ProtocolCode {
  enum class Kind : std::uint8_t {
    kKey,      // `key`
    kNoPcKey,  // a key of no PC code (F13, Pause, media keys)
    kNothing,  // no key on its own: lock and modifier keys, codes not defined
    kText,     // a text key: the character it types
  };
  Kind kind = Kind::kNothing;
  const PcKey* key = nullptr;
};
ProtocolCode ProtocolCodeOf(int code);

// Under the protocol, what Shift makes of a text key's character (the US
// layout), and the control byte Ctrl gives with it (-1 for none).
char32_t ShiftedOf(char32_t c);
int ControlByteOf(char32_t c);

}  // namespace kesmir
