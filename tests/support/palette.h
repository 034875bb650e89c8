// The PC palette as terminals are given it: the ANSI number of each colour,
// xterm's 256-colour entries, and the colour nearest to what a terminal shows.
#pragma once

#include <array>
#include <cstdlib>

#include "kesmir/colours.h"

namespace kesmir::testing {

// The ANSI number of a PC colour, and the PC colour of an ANSI number: the
// PC counts blue as bit 0 and red as bit 2, ANSI the other way round; bit 3,
// bright, is the same in both.
constexpr int AnsiOfPc(int colour) {
  return (colour & 0b1010) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}
constexpr int PcOfAnsi(int colour) { return AnsiOfPc(colour); }

// 0xRRGGBB.
constexpr long Packed(const Rgb& colour) {
  return (long{colour.red} << 16) | (long{colour.green} << 8) | long{colour.blue};
}

// The colour an xterm-compatible 256-colour palette gives an index >= 16:
// the 6x6x6 cube, then the grey ramp.
inline Rgb XtermRgb(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  static constexpr std::array<std::uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

// Whether two colours differ by at most `tolerance` in each of red, green
// and blue.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The PC colour (0-15) nearest to `colour`.
inline int NearestPc(const Rgb& colour) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb& pc = kPcRgb[static_cast<std::size_t>(i)];
    const long dr = colour.red - pc.red, dg = colour.green - pc.green, db = colour.blue - pc.blue;
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace kesmir::testing
