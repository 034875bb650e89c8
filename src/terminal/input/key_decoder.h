// Turns the bytes a terminal sends into PC keystrokes and terminal events.
// Pure: bytes and the time they were read go in, keys and events come out;
// no terminal is touched. A sequence split across reads decodes the same as
// one read whole.
//
// Two parts: the tokenizer cuts the bytes into sequences, and the key table
// says what each means (key_families.cpp lists every form understood,
// key_layers.h which wins where two give the same bytes a meaning, and
// key_table.cpp the rules of translation). Every form of xterm,
// VT220, rxvt/urxvt, the Linux console, tmux and GNU screen is understood at
// all times; the running terminal's terminfo and the answers it gave (the
// progressive keyboard protocol) decide the rest. Whatever else arrives
// (terminal reports, mouse reports, control strings, paste markers, broken
// or endless sequences, invalid UTF-8) is consumed whole and gives no key;
// the keys after it decode as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kesmir/backend.h"
#include "key_table.h"
#include "terminal_event.h"
#include "terminal_record.h"
#include "tokenizer.h"

namespace kesmir {

class KeyDecoder {
 public:
  // The built-in families only, input read as UTF-8, no protocol.
  KeyDecoder() = default;
  // Reads what `record` says of the terminal; see Attach.
  explicit KeyDecoder(const TerminalRecord& record) { Attach(record); }

  // Builds the key table from record.facts (terminfo keys, st's keys, the
  // locale's character set) and keeps the record to read, at each read,
  // what the terminal has answered: CSI u keys count once the keyboard
  // protocol is pushed, the conversation says which sequences are answers,
  // and everything begun waits longer while an answer is still to come.
  // The record must outlive the decoder; call again if the facts change.
  void Attach(const TerminalRecord& record);

  // Decodes bytes read at now_ms (a monotonic clock), appending every key
  // (and every Ctrl-Break, as a kBreak event) completed by them to `keys`,
  // and what the terminal said besides keys to `events`: its answers to
  // queries and the tty's suspend and quit characters.
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events);
  // The same, dropping the terminal events.
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<InputEvent>& keys);

  // The tty's own control characters (c_cc[VINTR], [VSUSP], [VQUIT]), read
  // in-band once raw mode has turned the tty's signals off; -1 for none.
  // Each ends whatever sequence was being read and stands on its own.
  void set_controls(const TtyControls& controls);

  // Settles what waiting has decided by now_ms (a lone Esc becomes the Esc
  // key), appending any keys and events.
  void Tick(std::int64_t now_ms, std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events);
  void Tick(std::int64_t now_ms, std::vector<InputEvent>& keys);

  // When Tick has something to settle, or nothing when no bytes wait.
  std::optional<std::int64_t> Deadline();

  // Forgets any partly read sequence.
  void Reset() { tokenizer_.Reset(); }

 private:
  void Translate(std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events);
  // The tokenizer's waits as the record stands now.
  void ReadRecord();

  Tokenizer tokenizer_;
  KeyTable table_;
  TtyControls controls_;
  const TerminalRecord* record_ = nullptr;
  std::vector<Token> tokens_;
};

}  // namespace kesmir
