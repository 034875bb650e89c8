// The PC text palette: each colour by name, as SetColors and the console's
// setters take it, and as the display shows it; and a cell's colours as
// types of their own, a text colour on a background, for the calls that
// take both.
#pragma once

#include <array>
#include <cstdint>

namespace kesmir {

// The sixteen colours; 8 to 15 are the bright forms of 0 to 7. A background
// takes a colour mod 8, so a bright one there acts as its dark form.
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kGreen = 2;
inline constexpr std::uint8_t kCyan = 3;
inline constexpr std::uint8_t kRed = 4;
inline constexpr std::uint8_t kMagenta = 5;
inline constexpr std::uint8_t kBrown = 6;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kLightGreen = 10;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kLightMagenta = 13;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;

// The blinking colours the screens use: a foreground above 15 blinks in its
// colour mod 16. As a background the same value gives its colour mod 8,
// magenta and green, without blink.
inline constexpr std::uint8_t kBlinkingMagenta = 7 * 16 + kMagenta;        // 117
inline constexpr std::uint8_t kBlinkingLightGreen = 7 * 16 + kLightGreen;  // 122

// A text's colour, a cell's foreground, as SetTextColor takes it: c mod
// 16, blinking when c is above 15 (kBlinkingMagenta) or made Blinking. A
// type of its own: a plain number does not turn into one.
struct TextColour {
  constexpr explicit TextColour(std::uint8_t c) : colour(c & 0x0F), blinks(c > 15) {}
  static constexpr TextColour Blinking(std::uint8_t c) {
    TextColour blinking(c);
    blinking.blinks = true;
    return blinking;
  }
  std::uint8_t colour;  // 0 to 15
  bool blinks;
  friend constexpr bool operator==(const TextColour&, const TextColour&) = default;
};

// A text's background, as SetTextBackground takes it: c mod 8, the display
// having only the eight dark colours there (kWhite shows as kLightGrey).
struct TextBackground {
  constexpr explicit TextBackground(std::uint8_t c) : colour(c & 0x07) {}
  std::uint8_t colour;  // 0 to 7
  friend constexpr bool operator==(const TextBackground&, const TextBackground&) = default;
};

// The colours of a cell, a text colour on a background, each by its own
// type: Colours{TextBackground(kBlue), TextColour(kWhite)} does not
// compile, nor does a plain number for either, so the two cannot change
// places unnoticed.
struct Colours {
  TextColour foreground;
  TextBackground background;

  // The attribute byte (as TextAttr holds it): bits 0-3 the text colour,
  // 4-6 the background, 7 the blink.
  constexpr std::uint8_t Attr() const {
    return static_cast<std::uint8_t>(foreground.colour | (background.colour << 4) |
                                     (foreground.blinks ? 0x80 : 0));
  }
  // The colours an attribute byte stands for.
  static constexpr Colours OfAttr(std::uint8_t attr) {
    const auto text = static_cast<std::uint8_t>(attr & 0x0F);
    return Colours{(attr & 0x80) != 0 ? TextColour::Blinking(text) : TextColour(text),
                   TextBackground(static_cast<std::uint8_t>(attr >> 4))};
  }
  friend constexpr bool operator==(const Colours&, const Colours&) = default;
};

// A colour as red, green and blue, 0 to 255 each.
struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The sixteen colours as the PC's display shows them, by colour number.
inline constexpr std::array<Rgb, 16> kPcRgb = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

}  // namespace kesmir
