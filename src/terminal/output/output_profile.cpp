// The glyph and colour tables of the output profile.
#include "output_profile.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>

#include "kesmir/colours.h"
#include "kesmir/cp437.h"
#include "locale_charset.h"

namespace kesmir {

namespace {

// PC colour numbers as ANSI colour numbers: PC 1 is blue, ANSI 1 is red.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

long Distance(Rgb a, Rgb b) {
  const auto square = [](int d) { return long(d) * d; };
  return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue);
}

// Codes outside UTF-8 drawn from the DEC line-drawing set.
struct LineStandIn {
  std::uint8_t code;
  char dec;
};
constexpr LineStandIn kLineStandIns[] = {
    {179, 'x'}, {186, 'x'}, {196, 'q'}, {205, 'q'}, {218, 'l'}, {201, 'l'}, {213, 'l'}, {214, 'l'},
    {191, 'k'}, {187, 'k'}, {184, 'k'}, {183, 'k'}, {192, 'm'}, {200, 'm'}, {212, 'm'}, {211, 'm'},
    {217, 'j'}, {188, 'j'}, {190, 'j'}, {189, 'j'}, {195, 't'}, {204, 't'}, {198, 't'}, {199, 't'},
    {180, 'u'}, {185, 'u'}, {181, 'u'}, {182, 'u'}, {194, 'w'}, {203, 'w'}, {209, 'w'}, {210, 'w'},
    {193, 'v'}, {202, 'v'}, {207, 'v'}, {208, 'v'}, {197, 'n'}, {206, 'n'}, {215, 'n'}, {216, 'n'},
    {176, 'a'}, {177, 'a'}, {178, 'a'}, {4, '`'},   {248, 'f'}, {241, 'g'}, {243, 'y'}, {242, 'z'},
    {227, '{'}, {156, '}'}, {249, '~'}, {250, '~'}, {7, '~'},
};

// The glyphs the DEC line-drawing set holds exactly, as xterm and its kin
// draw that set. <= and >= are left out: some terminals (libvterm) draw
// them slanted.
struct ExactLine {
  char32_t unicode;
  char dec;
};
constexpr ExactLine kExactLines[] = {
    {0x25C6, '`'}, {0x2592, 'a'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2518, 'j'},
    {0x2510, 'k'}, {0x250C, 'l'}, {0x2514, 'm'}, {0x253C, 'n'}, {0x2500, 'q'},
    {0x251C, 't'}, {0x2524, 'u'}, {0x2534, 'v'}, {0x252C, 'w'}, {0x2502, 'x'},
    {0x03C0, '{'}, {0x2260, '|'}, {0x00A3, '}'}, {0x00B7, '~'},
};

// ASCII stand-ins for codes below 128 and 176-255 that have a plain look.
struct AsciiEntry {
  std::uint8_t code;
  char ascii;
};
constexpr AsciiEntry kAsciiStandIns[] = {
    {179, '|'}, {186, '|'}, {244, '|'}, {245, '|'}, {196, '-'}, {205, '='}, {176, '.'},
    {177, ':'}, {178, '#'}, {219, '#'}, {220, '#'}, {221, '#'}, {222, '#'}, {223, '#'},
    {254, '#'}, {24, '^'},  {30, '^'},  {127, '^'}, {25, 'v'},  {31, 'v'},  {26, '>'},
    {16, '>'},  {27, '<'},  {17, '<'},  {18, '|'},  {29, '-'},
};
// Letters with marks and other symbols: their nearest plain character.
constexpr char kHighStandIns[] =
    "CueaaaaceeeiiiAA"  // 128-143
    "EaAooouuyOUcLYPf"  // 144-159
    "aiounNao?--?"
    "?!<>"               // 160-175
    "aBGpSsutFOOd8fen"   // 224-239
    "=+><||/~o..vn2# ";  // 240-255

constexpr int kFrameFirst = 180, kFrameLast = 218, kShadeFirst = 176, kSymbolsFirst = 224;

Glyph Utf8Glyph(char32_t u) {
  std::string bytes;
  AppendUtf8(bytes, u);
  Glyph g;
  std::copy(bytes.begin(), bytes.end(), std::begin(g.bytes));
  g.size = static_cast<std::uint8_t>(bytes.size());
  return g;
}

Glyph OneByte(char c, bool lines) {
  Glyph g;
  g.bytes[0] = c;
  g.size = 1;
  g.lines = lines;
  return g;
}

Glyph UnicodeGlyph(int code, bool dec_in_utf8) {
  const char32_t u = IsBlankCode(static_cast<std::uint8_t>(code)) ? U' ' : kCp437ToUnicode[code];
  const char line = dec_in_utf8 ? DecGlyphOf(u) : '\0';
  return line != 0 ? OneByte(line, true) : Utf8Glyph(u);
}

// The byte of a single-byte character set that shows each code's glyph as
// itself, 0 where the set has none. Bytes 0x80-0x9F are never used: a
// terminal that reads eight bits takes them as C1 controls (0x9B starts a
// CSI), whatever the set puts there.
using OwnBytes = std::array<std::uint8_t, 256>;
constexpr std::size_t kFirstGraphic = 0xA0 - 0x80;

OwnBytes OwnBytesOf(const std::string& charset) {
  OwnBytes own{};
  const std::optional<HighByteTable> table = SingleByteCharset(charset);
  if (!table) return own;
  for (int code = 0; code < 256; ++code) {
    if (IsBlankCode(static_cast<std::uint8_t>(code))) continue;
    const auto first = table->begin() + kFirstGraphic;
    const auto at = std::find(first, table->end(), kCp437ToUnicode[code]);
    if (at != table->end()) own[code] = static_cast<std::uint8_t>(0x80 + (at - table->begin()));
  }
  return own;
}

Glyph NarrowGlyph(int code, bool dec, std::uint8_t own) {
  const auto c = static_cast<std::uint8_t>(code);
  if (own != 0) return OneByte(static_cast<char>(own), false);
  const char line = dec ? DecLineStandIn(c) : '\0';
  return line != 0 ? OneByte(line, true) : OneByte(AsciiStandIn(c), false);
}

// SGR parameters of each PC colour in each colour mode.
struct ColourParams {
  std::string fg, bg;
};
// Joins SGR parameter parts (built by appending: GCC 12 warns wrongly on
// chains of operator+ here).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

ColourParams ParamsOf(int pc, ColorMode mode) {
  const std::string ansi = std::to_string(kPcToAnsi[pc & 7]);
  switch (mode) {
    case ColorMode::kTrueColor: {
      const Rgb c = kPcRgb[pc];
      const std::string r = std::to_string(c.red), g = std::to_string(c.green),
                        b = std::to_string(c.blue);
      return {Join({"38;2;", r, ";", g, ";", b}), Join({"48;2;", r, ";", g, ";", b})};
    }
    case ColorMode::k256: {
      const std::string n = std::to_string(Nearest256(pc));
      return {Join({"38;5;", n}), Join({"48;5;", n})};
    }
    case ColorMode::k16:
      return {Join({pc < 8 ? "3" : "9", ansi}), Join({pc < 8 ? "4" : "10", ansi})};
    case ColorMode::k8:
      break;
  }
  // Brightness comes from bold; there are no bright backgrounds.
  return {Join({"3", ansi}), pc < 8 ? Join({"4", ansi}) : std::string()};
}

}  // namespace

char DecLineStandIn(std::uint8_t code) {
  for (const LineStandIn& entry : kLineStandIns)
    if (entry.code == code) return entry.dec;
  return 0;
}

char DecGlyphOf(char32_t u) {
  for (const ExactLine& entry : kExactLines)
    if (entry.unicode == u) return entry.dec;
  return 0;
}

char AsciiStandIn(std::uint8_t code) {
  if (IsBlankCode(code)) return ' ';
  if (code > 32 && code < 127) return static_cast<char>(code);
  for (const AsciiEntry& entry : kAsciiStandIns)
    if (entry.code == code) return entry.ascii;
  if (code >= kFrameFirst && code <= kFrameLast) return '+';
  if (code >= 128 && code < kShadeFirst) return kHighStandIns[code - 128];
  if (code >= kSymbolsFirst) return kHighStandIns[48 + code - kSymbolsFirst];
  return '*';  // the pictures of codes 1-31
}

// The 256-colour entry nearest to a colour: the 6x6x6 cube (16-231) or the
// grey ramp (232-255). Entries 0-15 are left out: each terminal has its own.
int Nearest256(int pc) {
  static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  const Rgb want = kPcRgb[pc];
  int best = 16;
  long best_distance = LONG_MAX;
  const auto consider = [&](int index, Rgb e) {
    const long d = Distance(e, want);
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  };
  for (int i = 0; i < 216; ++i)
    consider(16 + i, {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]});
  for (int i = 0; i < 24; ++i) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * i);
    consider(232 + i, {grey, grey, grey});
  }
  return best;
}

OutputProfile::OutputProfile(const TerminalProfile& profile) : profile_(profile) {
  const bool unicode = profile.glyphs == GlyphMode::kUnicode;
  switches_sets_ = profile.glyphs == GlyphMode::kDecGraphics || (unicode && profile.dec_in_utf8);
  const OwnBytes own = unicode ? OwnBytes{} : OwnBytesOf(profile.charset);
  for (int code = 0; code < 256; ++code) {
    glyphs_[code] = unicode
                        ? UnicodeGlyph(code, profile.dec_in_utf8)
                        : NarrowGlyph(code, profile.glyphs == GlyphMode::kDecGraphics, own[code]);
  }
  for (int pc = 0; pc < 16; ++pc) {
    ColourParams params = ParamsOf(pc, profile.colors);
    fg_[pc] = std::move(params.fg);
    bg_[pc] = std::move(params.bg);
  }
}

}  // namespace kesmir
