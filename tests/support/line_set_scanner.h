// Follows the character sets through a byte stream and finds the
// characters sent while the DEC line-drawing set is in force that it does
// not map (outside 0x5F-0x7E): some terminals (mlterm) show a box for each.
// Controls and escape sequences are not drawn through any set and do not
// count; REP under the set repeats a line glyph, as it should.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kesmir::testing {

class LineSetScanner {
 public:
  void Feed(std::string_view bytes) {
    for (char ch : bytes) Step(static_cast<unsigned char>(ch));
  }
  int stray() const { return static_cast<int>(offsets_.size()); }
  // Where each stray byte was, counted over everything fed.
  const std::vector<std::size_t>& offsets() const { return offsets_; }
  std::size_t first_stray() const { return offsets_.empty() ? 0 : offsets_.front(); }
  // Of the stray bytes, ASCII text (0x20-0x5E, 0x7F) and bytes of UTF-8
  // characters.
  std::size_t ascii() const { return ascii_; }
  std::size_t high() const { return high_; }

 private:
  enum class State { kText, kEscape, kCsi, kDesignate };

  bool LinesInForce() const { return shifted_ ? g1_lines_ : g0_lines_; }

  void Step(unsigned char byte) {
    const std::size_t at = offset_++;
    switch (state_) {
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kCsi;
        } else if (byte == '(' || byte == ')') {
          designating_g1_ = byte == ')';
          state_ = State::kDesignate;
        } else {
          state_ = State::kText;
        }
        return;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) state_ = State::kText;
        return;
      case State::kDesignate:
        (designating_g1_ ? g1_lines_ : g0_lines_) = byte == '0';
        state_ = State::kText;
        return;
      case State::kText:
        break;
    }
    if (byte == 0x1B) {
      state_ = State::kEscape;
    } else if (byte == 0x0E || byte == 0x0F) {
      shifted_ = byte == 0x0E;
    } else if (byte >= 0x20 && LinesInForce() && (byte < 0x5F || byte > 0x7E)) {
      offsets_.push_back(at);
      ++(byte >= 0x80 ? high_ : ascii_);
    }
  }

  State state_ = State::kText;
  bool designating_g1_ = false;
  bool g0_lines_ = false, g1_lines_ = false, shifted_ = false;
  std::vector<std::size_t> offsets_;
  std::size_t offset_ = 0, ascii_ = 0, high_ = 0;
};

}  // namespace kesmir::testing
