// Key scripts: the keys a user types, written as one line of words.
//
//   Down Down Enter        three keys, typed before the program starts
//   F1 Enter               a key without a character, then Enter
//   q                      one character stands for itself: q, Q, 7, ;, <
//   Space  Down*3          a named key; a word may end in *COUNT to repeat
//   Enter@9000             @MS: typed at 9000 ms of the program's clock
//   Break@2000             Ctrl-Break (Ctrl-C) at 2000 ms; it acts at the
//                          program's next output or key read once its time
//                          has come, so a Break without @MS ends the
//                          program at its first output
//
// Names, in any case: Up Down Left Right Home End PgUp PgDn (PageUp
// PageDown) Ins Del (Insert Delete) F1-F12 Keypad5 ShiftTab, and the keys
// with a character Enter (Return) Esc (Escape) Tab Space Backspace (BS).
// A key typed at a time is never earlier than the key before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"

namespace kesmir::shot {

struct ScriptKey {
  bool is_break = false;
  Key key{};
  std::int64_t at_ms = 0;
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  std::string error;  // empty when the whole script was understood
  bool ok() const { return error.empty(); }
};

KeyScript ParseKeyScript(std::string_view text);

// The names a script understands, for messages and --help.
std::string KeyNamesHelp();

}  // namespace kesmir::shot
