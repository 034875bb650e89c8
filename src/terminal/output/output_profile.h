// How the terminal shows each PC glyph and colour, built once from its
// profile: the glyph table (UTF-8; outside it the locale's own character
// set, then the DEC line-drawing set, then ASCII stand-ins) and the colour
// table (24-bit, 256, 16, 8 with bold brights as the Linux console and
// plain VT100 kin have it). Pure: the character set is read by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kesmir/screen.h"
#include "look.h"
#include "terminal_profile.h"

namespace kesmir {

// The bytes a glyph goes out as, and whether they need the DEC
// line-drawing set in force (else the usual set: ASCII, or UTF-8).
struct Glyph {
  char bytes[4] = {' '};
  std::uint8_t size = 1;
  bool lines = false;
  std::string_view text() const { return {bytes, size}; }
};

// What the SGR in force must hold to draw a look: its colours as the
// profile sends them (0-7 and bold for a bright foreground in 8 colours),
// and blink. A blank needs only its background and blink.
struct SgrNeed {
  bool blank;
  int fg, bg;
  bool blink, bold;
};

class OutputProfile {
 public:
  explicit OutputProfile(const TerminalProfile& profile = {});

  const TerminalProfile& terminal() const { return profile_; }
  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }
  const Glyph& glyph_of(Look look) const { return glyphs_[CodeOf(look)]; }
  // SGR parameters for a PC colour: foreground 0-15 (0-7 in 8 colours,
  // brightness then comes from bold), background 0-7, or 0-15 where
  // bright_backgrounds().
  std::string_view fg(int pc) const { return fg_[pc]; }
  std::string_view bg(int pc) const { return bg_[pc]; }
  bool eight_colours() const { return profile_.colors == ColorMode::k8; }
  bool bright_backgrounds() const { return !eight_colours(); }
  // Full blocks kept as blanks in their colour: outside UTF-8 that blank is
  // the only exact form a full block has; in UTF-8, where erasing takes the
  // background, a run of them is an erase.
  bool solid_blocks() const { return profile_.erase || profile_.glyphs != GlyphMode::kUnicode; }
  // Whether glyphs come from two character sets that must be switched, and
  // how: G0 designated (ESC ( 0 / ESC ( B) or G1 shifted in (SO / SI).
  bool switches_sets() const { return switches_sets_; }
  bool sets_by_g0() const { return profile_.glyphs == GlyphMode::kDecGraphics; }
  // The bytes one switch between the sets costs.
  int switch_cost() const { return sets_by_g0() ? 3 : 1; }

  // How a console cell goes out, blink and all, in one place.
  // Its look: a blank keeps its background and its blink (a blinking blank
  // shows where a terminal draws blink as a bright background) but drops
  // its foreground, which no one sees; a full block that does not blink is
  // the same to the eye as a blank in its colour, and is kept as one where
  // solid_blocks() and the colour is a background the terminal has.
  Look LookOf(Cell cell) const {
    const int fg = Foreground(cell.attr);
    const int bg = Background(cell.attr);
    const bool blink = Blinks(cell.attr);
    if (IsBlankCode(cell.code)) return BlankLook(bg, blink);
    if (solid_blocks() && cell.code == kFullBlockCode && !blink && (fg < 8 || bright_backgrounds()))
      return BlankLook(fg);
    return MakeLook(cell.code, fg, bg, blink);
  }
  // The SGR that draws a look; blink goes out as SGR 5 (25 ends it), a
  // bright foreground in 8 colours as bold (SGR 1, 22 ends it).
  SgrNeed NeedOf(Look look) const {
    const bool blank = IsBlank(look);
    const int fg = FgOf(look);
    return SgrNeed{.blank = blank,
                   .fg = eight_colours() ? (fg & 7) : fg,
                   .bg = BgOf(look),
                   .blink = BlinkOf(look),
                   .bold = !blank && eight_colours() && fg >= 8};
  }
  static std::string_view BlinkParam(bool on) { return on ? "5" : "25"; }
  static std::string_view BoldParam(bool on) { return on ? "1" : "22"; }
  // Whether erasing (ECH, EL, ED) draws a look: a blank that does not
  // blink, where erased cells take the background. An erase never blinks.
  bool Erases(Look look) const { return profile_.erase && IsBlank(look) && !BlinkOf(look); }
  // The blanks that one SGR draws alike, numbered: a key for each
  // background and blink, below kBlankKeys. Any SGR with that background
  // and blink draws the blank, whatever its foreground.
  static constexpr int kBlankKeys = 0x20;
  static int BlankKey(Look look) { return BgOf(look) | (BlinkOf(look) ? 0x10 : 0); }
  static Look BlankOfKey(int key) { return BlankLook(key & 15, (key & 0x10) != 0); }

 private:
  TerminalProfile profile_;
  bool switches_sets_ = false;
  std::array<Glyph, 256> glyphs_{};
  std::array<std::string, 16> fg_;
  std::array<std::string, 16> bg_;
};

// The character of the DEC line-drawing set that stands for a code outside
// UTF-8 (double lines as single, shades as the checkerboard), or 0.
char DecLineStandIn(std::uint8_t code);
// The character of the DEC line-drawing set that shows exactly the Unicode
// glyph `u`, or 0.
char DecGlyphOf(char32_t u);
// A printable ASCII character standing in for a code.
char AsciiStandIn(std::uint8_t code);
// The 256-colour entry nearest to a PC colour (cube or grey ramp).
int Nearest256(int pc);

}  // namespace kesmir
