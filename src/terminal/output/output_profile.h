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

  Look LookOf(Cell cell) const {
    return kesmir::LookOf(cell, solid_blocks(), bright_backgrounds());
  }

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
