// A terminal emulator (libvterm) fed with the bytes a renderer sent, to check
// that what it shows is the picture that was meant: the same glyph in every
// cell, the same colours and blinking where they can be seen.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cp437.h"
#include "screen.h"

namespace kesmir::bench {

class TerminalModel {
 public:
  TerminalModel() : vt_(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~TerminalModel() { vterm_free(vt_); }
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  // libvterm 0.1.4 loses the glyph after a repeat (REP, CSI n b) that ends
  // just short of the last column, so repeats are spelt out before they
  // reach it; everything else goes through as sent.
  void Feed(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
      const auto byte = static_cast<unsigned char>(ch);
      if (!pending_.empty()) {
        pending_ += ch;
        if (pending_.size() == 2 && byte != '[') {
          out += pending_;
          pending_.clear();
        } else if (pending_.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
          const std::string_view params = std::string_view(pending_).substr(2, pending_.size() - 3);
          if (byte == 'b' && params.find_first_not_of("0123456789") == std::string_view::npos) {
            const int count = params.empty() ? 1 : std::stoi(std::string(params));
            for (int i = 0; i < count; ++i) out += last_glyph_;
          } else {
            out += pending_;
          }
          pending_.clear();
        }
        continue;
      }
      if (byte == 0x1B) {
        pending_ = ch;
      } else if (byte >= 0x80 && byte < 0xC0) {
        out += ch;
        last_glyph_ += ch;  // a continuation of the glyph just begun
      } else {
        out += ch;
        if (byte >= 0x20 && byte != 0x7F) last_glyph_.assign(1, ch);
      }
    }
    if (!out.empty()) vterm_input_write(vt_, out.data(), out.size());
  }

  // True when every cell shows as `screen` means it. Otherwise `why` names
  // the first cell that differs.
  bool Shows(const Screen& screen, std::string* why = nullptr) const {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell want = screen.at(column, row);
        VTermScreenCell got;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &got);
        const char32_t glyph = Blank(want.code) ? U' ' : kCp437ToUnicode[want.code];
        const char32_t shown = got.chars[0] == 0 || got.chars[0] == 0xA0 ? U' ' : got.chars[0];
        const VTermColor& back = got.attrs.reverse ? got.fg : got.bg;
        const VTermColor& fore = got.attrs.reverse ? got.bg : got.fg;
        const int bg = PcColour(back, VTERM_COLOR_IS_DEFAULT_BG(&back) ? 0 : -1);
        const int fg = PcColour(fore, VTERM_COLOR_IS_DEFAULT_FG(&fore) ? 7 : -1);
        // A blank cell shows no foreground, but its blinking (a bright
        // background on some terminals); a full block that does not blink
        // is the same to the eye as a blank in its colour.
        const bool solid = want.code == 219 && !Blinks(want.attr) && shown == U' ';
        bool same = solid ? bg == Foreground(want.attr) && !got.attrs.blink
                          : shown == glyph && bg == Background(want.attr) &&
                                got.attrs.blink == Blinks(want.attr);
        if (!solid && glyph != U' ') same = same && fg == Foreground(want.attr);
        if (!same) {
          if (why) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "cell (%d, %d): want U+%04X fg %d bg %d blink %d, shows U+%04X fg %d bg "
                          "%d blink %d",
                          column, row, static_cast<unsigned>(glyph), Foreground(want.attr),
                          Background(want.attr), Blinks(want.attr), static_cast<unsigned>(shown),
                          fg, bg, static_cast<int>(got.attrs.blink));
            *why = text;
          }
          return false;
        }
      }
    }
    return true;
  }

 private:
  static bool Blank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

  // The PC colour (0-15) nearest to what the emulator shows; a terminal's
  // default colour counts as `default_colour` (light grey on black) when
  // that is given.
  int PcColour(VTermColor colour, int default_colour) const {
    if (default_colour >= 0) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
      const int ansi = colour.indexed.idx;
      // ANSI counts red as bit 0 and blue as bit 2; the PC the other way.
      return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
    }
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    static constexpr std::array<std::array<int, 3>, 16> kPcRgb = {{
        {0, 0, 0},
        {0, 0, 170},
        {0, 170, 0},
        {0, 170, 170},
        {170, 0, 0},
        {170, 0, 170},
        {170, 85, 0},
        {170, 170, 170},
        {85, 85, 85},
        {85, 85, 255},
        {85, 255, 85},
        {85, 255, 255},
        {255, 85, 85},
        {255, 85, 255},
        {255, 255, 85},
        {255, 255, 255},
    }};
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
      const long dr = colour.rgb.red - kPcRgb[i][0];
      const long dg = colour.rgb.green - kPcRgb[i][1];
      const long db = colour.rgb.blue - kPcRgb[i][2];
      const long d = dr * dr + dg * dg + db * db;
      if (best_distance < 0 || d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
    return best;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  std::string pending_;     // an escape sequence not yet complete
  std::string last_glyph_;  // the UTF-8 bytes of the last glyph printed
};

}  // namespace kesmir::bench
