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
//   Shift+F3 Alt+X         a key held with Shift, Ctrl or Alt
//
// Names, in any case, are the PC keyboard's (pc_keyboard.h): Up Down Left
// Right Home End PgUp PgDn Ins Del F1-F12 Keypad5 Enter Esc Tab Space
// Backspace ..., and the other names PageUp PageDown Insert Delete Return
// Escape ShiftTab.
// A key typed at a time is never earlier than the key before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kesmir/keys.h"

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
