// Cuts the bytes a terminal sends into sequences: characters, control
// bytes, a lone ESC, CSI and SS3 sequences with their parameters, the Linux
// console's function keys, device control strings (the terminal's reports
// come so). Other control strings, mouse reports, broken UTF-8 and
// over-long sequences are consumed here and give nothing. Pure: bytes and
// the time they were read go in, tokens come out; what a token means as a
// key is the key table's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "locale_charset.h"

namespace kesmir {

struct Token {
  enum class Kind : std::uint8_t {
    kText,      // a character: `ch` is its code point (ASCII 0x20-0x7E included)
    kControl,   // a C0 control byte or DEL, never ESC: `ch` is the byte
    kEsc,       // ESC with nothing after it in time
    kCsi,       // ESC [ (or the 8-bit CSI) ... final
    kSs3,       // ESC O (or the 8-bit SS3) [digits] final
    kLinuxKey,  // ESC [ [ letter: the Linux console's F1-F5
    kDcs,       // ESC P (or the 8-bit DCS) ... ST: `text` is what stands between
  };
  static constexpr std::size_t kMaxParams = 4;

  Kind kind = Kind::kText;
  bool alt = false;  // an extra ESC came first
  char32_t ch = 0;
  std::uint8_t marker = 0;        // kCsi: a private marker (< = > ?) before the parameters
  std::uint8_t intermediate = 0;  // kCsi: an intermediate byte (0x20-0x2F) before the final
  std::uint8_t final_byte = 0;    // kCsi, kSs3, kLinuxKey
  std::uint8_t count = 0;         // parameters given (kept or not)
  // Parameters; -1 where one was left empty. Of a parameter with
  // sub-parameters (1:2:3) the first part is in `params` and the second in
  // `subs` (the keyboard protocol's shifted key and event type stand there);
  // values are capped at kMaxValue so that none overflows.
  std::array<int, kMaxParams> params{-1, -1, -1, -1};
  std::array<int, kMaxParams> subs{-1, -1, -1, -1};
  bool subparams = false;  // some parameter had sub-parameters
  bool odd = false;        // beyond the usual form: two intermediates, a marker inside
  std::string text;        // kDcs

  static constexpr int kMaxValue = 1'000'000;
  int Param(std::size_t i, int fallback) const {
    return i < kMaxParams && i < count && params[i] >= 0 ? params[i] : fallback;
  }
  int Sub(std::size_t i, int fallback) const {
    return i < kMaxParams && i < count && subs[i] >= 0 ? subs[i] : fallback;
  }
};

class Tokenizer {
 public:
  // How long an ESC waits for the rest of a sequence. The wait runs from
  // the latest byte, so pieces arriving less than this apart stay one.
  static constexpr int kEscWaitMs = 25;
  // How long a sequence that can only be a reply (CSI and a private marker:
  // no key sends one), or that began while a reply was still to come, waits
  // for its next byte: as long as a terminal has to answer at all. A reply
  // that a slow link splits or stalls is still read whole; one that stops
  // is dropped after this.
  static constexpr int kReplyWaitMs = 1000;
  // The most bytes of one escape sequence that are looked at; a longer one
  // is read to its end and dropped.
  static constexpr std::size_t kMaxSequenceBytes = 64;
  // The most bytes of a device control string that are kept; a longer one
  // is read to its end and dropped.
  static constexpr std::size_t kMaxStringBytes = 512;

  // Bytes 0x80-0xFF as the locale's single-byte character set reads them
  // (0 for none); without one the input is UTF-8.
  void set_single_byte(const std::optional<HighByteTable>& table) { single_byte_ = table; }

  // Bytes that end whatever is being read and stand on their own, as the
  // tty's signal characters did before raw mode (intr, susp, quit; -1 none).
  void set_urgent(std::array<int, 3> bytes) { urgent_ = bytes; }

  // Whether CSI M opens an X10 mouse report (three more bytes). Where the
  // terminal sends CSI M as a key of its own (st's Ctrl+Delete), it is a
  // complete sequence at once.
  void set_mouse_reports(bool on) { mouse_reports_ = on; }

  // While an answer to a question may still come, everything begun waits
  // as long as a reply, to its end: a lone ESC, ESC [, a report split by a
  // slow link. The reply that follows is then read whole, not as Esc,
  // Alt+[ and digits typed, even where the answer stopped being awaited
  // meanwhile; a key's sequence comes whole and loses nothing by it, and an
  // Esc typed meanwhile counts once the wait is over.
  void set_reply_outstanding(bool outstanding) { reply_outstanding_ = outstanding; }

  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
            std::vector<Token>& out);
  // Settles what the wait has decided by now_ms (a lone ESC becomes kEsc).
  void Tick(std::int64_t now_ms, std::vector<Token>& out);
  std::optional<std::int64_t> Deadline() const;
  void Reset();

 private:
  enum class State : std::uint8_t {
    kGround,       // between sequences
    kEsc,          // after ESC (or ESC ESC)
    kCsi,          // after ESC [ (or the 8-bit CSI)
    kCsiLinux,     // after ESC [ [: one more byte
    kMouse,        // after ESC [ M: three report bytes
    kSs3,          // after ESC O (or the 8-bit SS3)
    kStringIntro,  // after ESC ] / P / X / ^ / _: a control string or an Alt key
    kString,       // inside a control string, up to its terminator
    kUtf8,         // inside a UTF-8 character
  };

  bool Urgent(std::uint8_t byte) const;
  int WaitMs() const;
  void Step(std::uint8_t byte, std::vector<Token>& out);
  void StepGround(std::uint8_t byte, std::vector<Token>& out);
  void StepHighByte(std::uint8_t byte, std::vector<Token>& out);
  void StartUtf8(std::uint8_t byte);
  void StepEsc(std::uint8_t byte, std::vector<Token>& out);
  void StepCsi(std::uint8_t byte, std::vector<Token>& out);
  void StepCsiLinux(std::uint8_t byte, std::vector<Token>& out);
  void StepMouse(std::uint8_t byte, std::vector<Token>& out);
  void StepSs3(std::uint8_t byte, std::vector<Token>& out);
  void StepStringIntro(std::uint8_t byte, std::vector<Token>& out);
  void StepString(std::uint8_t byte, std::vector<Token>& out);
  void KeepString(std::uint8_t byte);
  void EndString(std::vector<Token>& out);
  void StepUtf8(std::uint8_t byte, std::vector<Token>& out);
  void Settle(std::vector<Token>& out);
  void CodePoint(char32_t cp, std::vector<Token>& out);
  bool C1Introducer(char32_t cp);
  void Keep(std::uint8_t byte);
  bool RxvtDollarFinal() const;
  void Finish(Token::Kind kind, std::uint8_t final_byte, std::vector<Token>& out);
  void EnterSequence(State state, bool prefixed, bool eight_bit);
  void ToGround();

  std::optional<HighByteTable> single_byte_;
  std::array<int, 3> urgent_{3, 26, 28};
  bool mouse_reports_ = true;
  bool reply_outstanding_ = false;
  bool sequence_reply_ = false;  // what is being read began while a reply was to come
  State state_ = State::kGround;
  bool prefixed_ = false;   // an extra ESC came first: Alt
  bool eight_bit_ = false;  // opened by an 8-bit code, not by ESC
  std::array<std::uint8_t, kMaxSequenceBytes> seq_{};
  std::size_t seq_len_ = 0;  // bytes after the introducer, kept or not
  int mouse_len_ = 0;
  std::uint8_t intro_ = 0;    // the byte after ESC that opened a string
  std::string string_;        // a device control string's bytes so far
  bool string_esc_ = false;   // the string's last byte was ESC
  bool string_c2_ = false;    // the string's last byte was 0xC2
  int string_utf8_left_ = 0;  // continuation bytes the string's UTF-8 character still needs
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::uint8_t utf8_low_ = 0x80;
  std::uint8_t utf8_high_ = 0xBF;
  std::int64_t last_byte_ms_ = 0;
};

// Parses the parameter bytes of a CSI or SS3 sequence (after the
// introducer, before the final) into `token`.
void ParseParameters(const std::uint8_t* bytes, std::size_t size, Token& token);

}  // namespace kesmir
