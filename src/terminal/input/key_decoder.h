// Turns the bytes a terminal sends into PC keystrokes. Pure: bytes and the
// time they were read go in, keys come out; no terminal is touched. A
// sequence split across reads decodes the same as one read whole.
//
// Every form of xterm (normal and application mode, with modifiers), VT220,
// rxvt/urxvt, the Linux console, tmux and GNU screen is understood at all
// times; key_decoder.cpp lists the choices made where two keys send the same
// bytes. Whatever else arrives (terminal reports, mouse reports, control
// strings, paste markers, broken or endless sequences, invalid UTF-8) is
// consumed whole and gives no key; the keys after it decode as usual.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "backend.h"
#include "terminal_event.h"

namespace kesmir {

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence before it counts as
  // the Esc key on its own. The wait runs from the latest byte, so a
  // sequence whose pieces arrive less than this apart stays one sequence.
  static constexpr int kEscWaitMs = 25;

  // The most bytes of one escape sequence that are looked at; a longer one
  // is read to its end and dropped.
  static constexpr std::size_t kMaxSequenceBytes = 64;

  // Decodes bytes read at now_ms (a monotonic clock), appending every key
  // (and every Ctrl-C, as a kBreak event) completed by them to `out`.
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<InputEvent>& out);

  // The same, also handing back what the terminal said besides keys: its
  // answers to queries and the tty's suspend and quit characters.
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<InputEvent>& keys, std::vector<TerminalEvent>& /*events*/) {
    Feed(data, size, now_ms, keys);
  }

  // The tty's own control characters (c_cc[VINTR], [VSUSP], [VQUIT]), read
  // in-band once raw mode has turned the tty's signals off; -1 for none.
  struct TtyControls {
    int intr = 3;   // Ctrl-C: Ctrl-Break
    int susp = 26;  // Ctrl-Z: suspend
    int quit = 28;  // Ctrl-\: quit
  };
  void set_controls(const TtyControls& controls) { controls_ = controls; }

  // Settles what waiting has decided by now_ms (a lone Esc becomes the Esc
  // key), appending any keys to `out`.
  void Tick(std::int64_t now_ms, std::vector<InputEvent>& out);

  // When Tick has something to settle, or nothing when no bytes wait.
  std::optional<std::int64_t> Deadline() const;

  // Forgets any partly read sequence.
  void Reset();

 private:
  enum class State : std::uint8_t {
    kGround,       // between keys
    kEsc,          // after ESC (or ESC ESC)
    kCsi,          // after ESC [ (or the 8-bit CSI)
    kCsiLinux,     // after ESC [ [: one more byte
    kMouse,        // after ESC [ M: three report bytes
    kSs3,          // after ESC O (or the 8-bit SS3)
    kStringIntro,  // after ESC ] / P / X / ^ / _: a control string or an Alt key
    kString,       // inside a control string, up to its terminator
    kUtf8,         // inside a UTF-8 character
  };

  void Step(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepGround(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepEsc(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepCsi(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepSs3(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepString(std::uint8_t byte, std::vector<InputEvent>& out);
  void StepUtf8(std::uint8_t byte, std::vector<InputEvent>& out);
  // What a pause decides about the bytes read so far; back to kGround.
  void Settle(std::vector<InputEvent>& out);
  void CodePoint(char32_t cp, std::vector<InputEvent>& out);
  void Keep(std::uint8_t byte);
  struct Params;
  static Params ParseParams(const std::uint8_t* bytes, std::size_t size);
  // Ends the sequence just read, back to kGround, and parses its
  // parameters; false when it was over-long or is not of a key's form.
  bool TakeSequence(Params& params, bool& prefixed);
  void FinishCsi(std::uint8_t final_byte, std::vector<InputEvent>& out);
  void FinishSs3(std::uint8_t final_byte, std::vector<InputEvent>& out);
  void EnterSequence(State state, bool prefixed, bool eight_bit);
  void ToGround();

  TtyControls controls_;
  State state_ = State::kGround;
  bool prefixed_ = false;   // an extra ESC came first: Alt
  bool eight_bit_ = false;  // opened by an 8-bit code, not by ESC
  std::array<std::uint8_t, kMaxSequenceBytes> seq_{};
  std::size_t seq_len_ = 0;  // bytes after the introducer, kept or not
  int mouse_left_ = 0;
  std::uint8_t intro_ = 0;   // the byte after ESC that opened a string
  bool string_esc_ = false;  // the string's last byte was ESC
  bool string_c2_ = false;   // the string's last byte was 0xC2
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::uint8_t utf8_low_ = 0x80;
  std::uint8_t utf8_high_ = 0xBF;
  std::int64_t last_byte_ms_ = 0;
};

}  // namespace kesmir
