// The byte-level grammar of terminal input: ECMA-48 CSI (parameters
// 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E), SS3 with an optional
// modifier, UTF-8, and the exceptions real terminals need:
//   - rxvt's CSI n $ (Shift+key): '$' ends the sequence when only digits
//     came before it; elsewhere it is an intermediate (CSI ? n ; m $ y).
//   - the Linux console's CSI [ A..E: '[' right after CSI takes one more byte.
//   - CSI M opens an X10 mouse report of three bytes of 0x20 and above (one
//     cut short is dropped like any broken sequence), except where the
//     terminal sends CSI M as a key (st's Ctrl+Delete): then it is complete.
//   - ESC then nothing in time: kEsc. ESC [ / ESC O / ESC ] P X ^ _ then
//     nothing: the Alt form of that byte. ESC ESC then nothing: two kEsc.
//   - ESC and a byte from 0x80 on: kEsc, then the character on its own.
//   - a byte 0x80-0x9F that is no character (not inside a UTF-8 one, nor a
//     letter of the single-byte set) is a C1 control: CSI, SS3 and the
//     string openers start what their ESC forms start, ST ends a string,
//     the rest are dropped.
// Control strings (OSC, DCS, SOS, PM, APC) are read up to BEL, ST, CAN or
// SUB; a device control string ended by ST is kept (up to kMaxStringBytes),
// the others give nothing. One that never ends stops at the first pause, at
// an ESC that starts another sequence, or at an urgent byte.
// A byte that cannot continue a sequence settles it as a pause would and is
// then read on its own, so Enter or Ctrl-C after a broken sequence count.
#include "tokenizer.h"

#include <algorithm>

namespace kesmir {

namespace {

constexpr std::uint8_t kEscByte = 0x1B;

bool IsStringIntro(std::uint8_t b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

Token Simple(Token::Kind kind, char32_t ch, bool alt) {
  Token t;
  t.kind = kind;
  t.ch = ch;
  t.alt = alt;
  return t;
}

// How many continuation bytes follow a UTF-8 lead byte; 0 for a byte that
// starts no character.
int Utf8Continuations(std::uint8_t lead) {
  if (lead < 0xC2 || lead > 0xF4) return 0;
  return lead <= 0xDF ? 1 : lead <= 0xEF ? 2 : 3;
}

Token ByteToken(std::uint8_t b, bool alt) {
  const bool control = b < 0x20 || b == 0x7F;
  return Simple(control ? Token::Kind::kControl : Token::Kind::kText, b, alt);
}

}  // namespace

void ParseParameters(const std::uint8_t* p, std::size_t n, Token& t) {
  std::size_t i = 0;
  if (n > 0 && p[0] >= '<' && p[0] <= '?') t.marker = p[i++];
  if (i == n) return;
  int count = 1;
  int part = 0;  // 0 the parameter, 1 its first sub-parameter, 2 beyond
  for (; i < n; ++i) {
    const std::uint8_t b = p[i];
    if (b == ';') {
      count = std::min(count + 1, 255);
      part = 0;
    } else if (b == ':') {
      part = std::min(part + 1, 2);
      t.subparams = true;
    } else if (b >= '0' && b <= '9') {
      const auto at = static_cast<std::size_t>(count - 1);
      if (part > 1 || at >= Token::kMaxParams) continue;
      int& v = part == 0 ? t.params[at] : t.subs[at];
      v = std::min((v < 0 ? 0 : v) * 10 + (b - '0'), Token::kMaxValue);
    } else {
      t.odd = true;  // a marker byte inside the parameters
    }
  }
  t.count = static_cast<std::uint8_t>(count);
}

void Tokenizer::Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
                     std::vector<Token>& out) {
  // Bytes that come after the wait has run out do not continue what came
  // before them, whether or not Tick was called in time.
  Tick(now_ms, out);
  for (std::size_t i = 0; i < size; ++i) Step(data[i], out);
  if (size > 0) last_byte_ms_ = now_ms;
}

void Tokenizer::Tick(std::int64_t now_ms, std::vector<Token>& out) {
  if (state_ != State::kGround && now_ms >= last_byte_ms_ + WaitMs()) Settle(out);
}

std::optional<std::int64_t> Tokenizer::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ms_ + WaitMs();
}

int Tokenizer::WaitMs() const {
  // A CSI with a private marker can only be a reply: no key sends one.
  const bool private_csi =
      state_ == State::kCsi && seq_len_ > 0 && seq_[0] >= '<' && seq_[0] <= '?';
  return reply_outstanding_ || sequence_reply_ || private_csi ? kReplyWaitMs : kEscWaitMs;
}

void Tokenizer::Reset() { ToGround(); }

void Tokenizer::ToGround() {
  state_ = State::kGround;
  prefixed_ = false;
  eight_bit_ = false;
  seq_len_ = 0;
  mouse_len_ = 0;
  intro_ = 0;
  string_esc_ = false;
  string_c2_ = false;
  string_utf8_left_ = 0;
  utf8_cp_ = 0;
  utf8_left_ = 0;
}

void Tokenizer::EnterSequence(State state, bool prefixed, bool eight_bit) {
  state_ = state;
  prefixed_ = prefixed;
  eight_bit_ = eight_bit;
  seq_len_ = 0;
}

void Tokenizer::Keep(std::uint8_t byte) {
  if (seq_len_ < seq_.size()) seq_[seq_len_] = byte;
  ++seq_len_;
}

bool Tokenizer::Urgent(std::uint8_t byte) const {
  return std::find(urgent_.begin(), urgent_.end(), static_cast<int>(byte)) != urgent_.end();
}

void Tokenizer::Settle(std::vector<Token>& out) {
  switch (state_) {
    case State::kEsc:
      out.push_back(Simple(Token::Kind::kEsc, kEscByte, false));
      if (prefixed_) out.push_back(Simple(Token::Kind::kEsc, kEscByte, false));
      break;
    case State::kCsi:
    case State::kSs3:
      // ESC [ or ESC O with nothing after it was Alt+[ or Alt+O.
      if (seq_len_ == 0 && !eight_bit_) {
        if (prefixed_) out.push_back(Simple(Token::Kind::kEsc, kEscByte, false));
        out.push_back(Simple(Token::Kind::kText, state_ == State::kCsi ? '[' : 'O', true));
      }
      break;
    case State::kStringIntro:
      out.push_back(Simple(Token::Kind::kText, intro_, true));
      break;
    default:
      break;  // a partial sequence, string or character: dropped
  }
  ToGround();
}

void Tokenizer::Step(std::uint8_t byte, std::vector<Token>& out) {
  if (state_ != State::kGround && Urgent(byte)) Settle(out);
  switch (state_) {
    case State::kGround:
      return StepGround(byte, out);
    case State::kEsc:
      return StepEsc(byte, out);
    case State::kCsi:
      return StepCsi(byte, out);
    case State::kCsiLinux:
      return StepCsiLinux(byte, out);
    case State::kMouse:
      return StepMouse(byte, out);
    case State::kSs3:
      return StepSs3(byte, out);
    case State::kStringIntro:
      return StepStringIntro(byte, out);
    case State::kString:
      return StepString(byte, out);
    case State::kUtf8:
      return StepUtf8(byte, out);
  }
}

void Tokenizer::StepGround(std::uint8_t b, std::vector<Token>& out) {
  // Every sequence starts here: it keeps the wait it began with.
  sequence_reply_ = reply_outstanding_;
  if (b == kEscByte) {
    EnterSequence(State::kEsc, false, false);
  } else if (b < 0x80) {
    out.push_back(ByteToken(b, false));
  } else {
    StepHighByte(b, out);
  }
}

void Tokenizer::StepHighByte(std::uint8_t b, std::vector<Token>& out) {
  // A letter of a single-byte set, 0x80-0x9F among them where the set
  // has letters there (KOI8-R, the Windows code pages).
  if (single_byte_ && (*single_byte_)[b - 0x80u] >= 0xA0) {
    out.push_back(Simple(Token::Kind::kText, (*single_byte_)[b - 0x80u], false));
    return;
  }
  // A byte 0x80-0x9F that no character holds is a C1 control, in UTF-8 as
  // in ISO-8859-1: a terminal that sends 8-bit controls (xterm's
  // eightBitControl) sends CSI as 9B and SS3 as 8F even in UTF-8.
  if (b <= 0x9F) {
    C1Introducer(b);
    return;
  }
  if (!single_byte_) StartUtf8(b);  // a byte the set has no character for is dropped
}

void Tokenizer::StartUtf8(std::uint8_t b) {
  utf8_left_ = Utf8Continuations(b);
  if (utf8_left_ == 0) return;  // cannot start a character: dropped
  state_ = State::kUtf8;
  utf8_cp_ = b & (0x3Fu >> utf8_left_);
  utf8_low_ = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;   // no over-long forms
  utf8_high_ = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;  // no surrogates, nothing past U+10FFFF
}

void Tokenizer::StepUtf8(std::uint8_t b, std::vector<Token>& out) {
  if (b < utf8_low_ || b > utf8_high_) {
    Settle(out);  // the cut-off character is dropped
    StepGround(b, out);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
  utf8_low_ = 0x80;
  utf8_high_ = 0xBF;
  if (--utf8_left_ == 0) {
    const char32_t cp = utf8_cp_;
    ToGround();
    CodePoint(cp, out);
  }
}

// The 8-bit controls CSI, SS3 and the string openers start what their ESC
// forms start; the other C1 controls are dropped.
bool Tokenizer::C1Introducer(char32_t cp) {
  switch (cp) {
    case 0x9B:
      EnterSequence(State::kCsi, false, true);
      return true;
    case 0x8F:
      EnterSequence(State::kSs3, false, true);
      return true;
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      state_ = State::kString;
      intro_ = cp == 0x90 ? 'P' : 0;  // only a device control string is kept
      string_.clear();
      return true;
    default:
      return cp < 0xA0;
  }
}

void Tokenizer::CodePoint(char32_t cp, std::vector<Token>& out) {
  if (C1Introducer(cp)) return;
  out.push_back(Simple(Token::Kind::kText, cp, false));
}

void Tokenizer::StepEsc(std::uint8_t b, std::vector<Token>& out) {
  if (b == '[' || b == 'O') {
    EnterSequence(b == '[' ? State::kCsi : State::kSs3, prefixed_, false);
    return;
  }
  if (prefixed_) {
    // ESC ESC and no key sequence: the first ESC was the Esc key, and the
    // second starts again with this byte.
    out.push_back(Simple(Token::Kind::kEsc, kEscByte, false));
    prefixed_ = false;
    StepEsc(b, out);
    return;
  }
  if (b == kEscByte) {
    prefixed_ = true;
  } else if (IsStringIntro(b)) {
    state_ = State::kStringIntro;
    intro_ = b;
    string_.clear();
  } else if (b < 0x80) {
    ToGround();
    out.push_back(ByteToken(b, true));
  } else {
    ToGround();
    out.push_back(Simple(Token::Kind::kEsc, kEscByte, false));
    StepGround(b, out);
  }
}

bool Tokenizer::RxvtDollarFinal() const {
  return seq_len_ > 0 && seq_len_ <= seq_.size() &&
         std::all_of(seq_.begin(), seq_.begin() + static_cast<std::ptrdiff_t>(seq_len_),
                     [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

void Tokenizer::StepCsi(std::uint8_t b, std::vector<Token>& out) {
  if (seq_len_ == 0 && b == '[') {
    state_ = State::kCsiLinux;
  } else if (seq_len_ == 0 && b == 'M' && mouse_reports_) {
    state_ = State::kMouse;
    mouse_len_ = 0;
  } else if ((b >= 0x40 && b <= 0x7E) || (b == '$' && RxvtDollarFinal())) {
    // rxvt's '$' after the digits ends a shifted key; elsewhere it is an
    // intermediate byte, kept with the parameters below.
    Finish(Token::Kind::kCsi, b, out);
  } else if (b >= 0x20 && b <= 0x3F) {
    Keep(b);
  } else {
    Settle(out);
    StepGround(b, out);
  }
}

void Tokenizer::StepCsiLinux(std::uint8_t b, std::vector<Token>& out) {
  if (b < 0x20 || b > 0x7E) {
    Settle(out);
    StepGround(b, out);
    return;
  }
  Token t;
  t.kind = Token::Kind::kLinuxKey;
  t.alt = prefixed_;
  t.final_byte = b;
  ToGround();
  out.push_back(t);
}

void Tokenizer::StepMouse(std::uint8_t b, std::vector<Token>& out) {
  if (b < 0x20) {
    Settle(out);  // not a mouse report after all: dropped
    StepGround(b, out);
    return;
  }
  ++mouse_len_;
  if (mouse_len_ == 3) ToGround();  // a mouse report: dropped
}

void Tokenizer::StepSs3(std::uint8_t b, std::vector<Token>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    Keep(b);  // SS3 m P: a modifier before the final byte
  } else if (b >= 0x40 && b <= 0x7E) {
    Finish(Token::Kind::kSs3, b, out);
  } else {
    Settle(out);
    StepGround(b, out);
  }
}

void Tokenizer::Finish(Token::Kind kind, std::uint8_t final_byte, std::vector<Token>& out) {
  Token t;
  t.kind = kind;
  t.alt = prefixed_;
  t.final_byte = final_byte;
  const std::size_t n = seq_len_;
  const bool overlong = n > seq_.size();
  std::size_t params_end = overlong ? 0 : n;
  // Intermediates stand between the parameters and the final byte.
  while (params_end > 0 && seq_[params_end - 1] >= 0x20 && seq_[params_end - 1] <= 0x2F) {
    --params_end;
  }
  if (!overlong && params_end < n) {
    t.intermediate = seq_[n - 1];
    if (n - params_end > 1) t.odd = true;
  }
  ParseParameters(seq_.data(), params_end, t);
  ToGround();
  if (!overlong) out.push_back(t);  // an over-long sequence is dropped whole
}

void Tokenizer::StepStringIntro(std::uint8_t b, std::vector<Token>& out) {
  if (b >= 0x20 && b <= 0x7E) {
    state_ = State::kString;
    StepString(b, out);
  } else {
    Settle(out);  // the Alt key of the introducer
    StepGround(b, out);
  }
}

void Tokenizer::KeepString(std::uint8_t b) {
  if (intro_ != 'P') return;
  // One byte past the most kept marks the string as too long to keep.
  if (string_.size() <= kMaxStringBytes) string_.push_back(static_cast<char>(b));
}

// ST: a device control string kept whole is a token.
void Tokenizer::EndString(std::vector<Token>& out) {
  if (intro_ == 'P' && string_.size() <= kMaxStringBytes) {
    Token t;
    t.kind = Token::Kind::kDcs;
    t.text = std::move(string_);
    out.push_back(std::move(t));
  }
  string_.clear();
  ToGround();
}

void Tokenizer::StepString(std::uint8_t b, std::vector<Token>& out) {
  if (string_esc_) {
    string_esc_ = false;
    if (b == '\\') return EndString(out);  // ST
    ToGround();
    // An ESC inside a string ends it and starts a sequence of its own.
    EnterSequence(State::kEsc, false, false);
    StepEsc(b, out);
    return;
  }
  // ST is 0x9C in a single-byte set; in UTF-8 it is C2 9C, or 0x9C alone
  // where it continues no character (an 8-bit terminal's), but not the
  // 0x9C inside another character (Ü is C3 9C).
  const bool after_c2 = string_c2_;
  const bool continues = string_utf8_left_ > 0 && b >= 0x80 && b <= 0xBF;
  const bool ends = single_byte_ || !continues || after_c2;
  string_utf8_left_ = continues ? string_utf8_left_ - 1 : Utf8Continuations(b);
  string_c2_ = (b == 0xC2);
  switch (b) {
    case kEscByte:
      string_esc_ = true;
      return;
    case 0x07:  // BEL
    case 0x18:  // CAN
    case 0x1A:  // SUB
      ToGround();
      return;
    case 0x9C:
      if (!ends) {
        KeepString(b);  // inside another UTF-8 character
        return;
      }
      // As U+009C its first byte was kept already.
      if (after_c2 && !string_.empty()) string_.pop_back();
      return EndString(out);
    default:
      KeepString(b);
      return;
  }
}

}  // namespace kesmir
