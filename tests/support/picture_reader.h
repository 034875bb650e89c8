// Reads a picture made by ScreenToSvg back into cells, following the layout
// its header promises: background runs, text with one x a character, line
// glyphs as <use>, blocks and shades as rects over runs of cells.
#pragma once

#include <array>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "svg_picture.h"

namespace kesmir::testing {

struct ReadCell {
  std::string background;  // "#RRGGBB"; empty if no rect covered the cell
  int backgrounds = 0;     // how many background rects covered it
  char32_t glyph = 0;      // 0: no glyph drawn
  std::string foreground;  // of the glyph
  int glyphs = 0;          // how many glyph elements drew in it
};

struct ReadPicture {
  std::array<ReadCell, kCellCount> cells{};
  std::map<std::string, int> element_counts;  // "rect.bg", "use", "text", "rect.g2588", ...
  std::vector<std::map<std::string, std::string>> cursors;
  const ReadCell& at(int column, int row) const { return cells[Screen::Index(column, row)]; }
};

inline std::map<std::string, std::string> Attributes(const std::string& text) {
  static const std::regex attribute(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)="([^"]*)")re");
  std::map<std::string, std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    out[(*it)[1]] = (*it)[2];
  }
  return out;
}

// UTF-8 to code points, with the five entities XML predefines.
inline std::u32string DecodeText(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      const std::string name = text.substr(i + 1, end - i - 1);
      plain += name == "amp"    ? "&"
               : name == "lt"   ? "<"
               : name == "gt"   ? ">"
               : name == "quot" ? "\""
               : name == "apos" ? "'"
                                : "?";
      i = end + 1;
    } else {
      plain += text[i++];
    }
  }
  std::u32string out;
  for (std::size_t i = 0; i < plain.size();) {
    const auto b = static_cast<unsigned char>(plain[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (plain[i + k] & 0x3F);
    out += cp;
    i += length;
  }
  return out;
}

inline ReadPicture ReadSvg(const std::string& svg) {
  ReadPicture picture;
  const int w = shot::kCellWidth;
  const int h = shot::kCellHeight;
  auto put_glyph = [&](int x0, int x1, int y0, int y1, char32_t glyph, const std::string& fg) {
    // Every cell the element's area reaches into.
    for (int row = y0 / h; row * h < y1 && row < kRows; ++row) {
      for (int column = x0 / w; column * w < x1 && column < kColumns; ++column) {
        ReadCell& cell = picture.cells[Screen::Index(column + 1, row + 1)];
        cell.glyph = glyph;
        cell.foreground = fg;
        ++cell.glyphs;
      }
    }
  };
  static const std::regex element(R"re(<(rect|use|text)\b([^>]*?)/?>(?:([^<]*)</text>)?)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[1];
    auto attrs = Attributes((*it)[2]);
    const std::string cls = attrs["class"];
    std::string kind = tag;  // "rect", or "rect.bg" with its class
    if (!cls.empty()) kind.append(".").append(cls);
    ++picture.element_counts[kind];
    if (tag == "rect") {
      const int x = std::stoi(attrs["x"]), y = std::stoi(attrs["y"]);
      const int width = std::stoi(attrs["width"]), height = std::stoi(attrs["height"]);
      if (cls == "bg") {
        for (int column = x / w; column < (x + width) / w; ++column) {
          ReadCell& cell = picture.cells[Screen::Index(column + 1, y / h + 1)];
          cell.background = attrs["fill"];
          ++cell.backgrounds;
        }
      } else if (cls == "cursor") {
        picture.cursors.push_back(attrs);
      } else if (cls.size() > 1 && cls[0] == 'g') {
        std::string fill = attrs["fill"];
        // A shade's pattern names its colour: url(#pXXXX-RRGGBB).
        if (fill.rfind("url(", 0) == 0) fill = "#" + fill.substr(fill.find('-') + 1, 6);
        put_glyph(x, x + width, y, y + height,
                  static_cast<char32_t>(std::stoul(cls.substr(1), nullptr, 16)), fill);
      }
    } else if (tag == "use") {
      const std::string href = attrs["xlink:href"];
      const int x = std::stoi(attrs["x"]), y = std::stoi(attrs["y"]);
      put_glyph(x, x + w, y, y + h, static_cast<char32_t>(std::stoul(href.substr(2), nullptr, 16)),
                attrs["fill"]);
    } else {
      const std::u32string chars = DecodeText((*it)[3]);
      std::vector<int> xs;
      const std::string list = attrs["x"];
      for (std::size_t p = 0; p < list.size();) {
        std::size_t used = 0;
        xs.push_back(std::stoi(list.substr(p), &used));
        p += used;
        while (p < list.size() && list[p] == ' ') ++p;
      }
      const int y = std::stoi(attrs["y"]);
      for (std::size_t k = 0; k < chars.size() && k < xs.size(); ++k) {
        put_glyph(xs[k], xs[k] + 1, y - 1, y, chars[k], attrs["fill"]);
      }
      if (xs.size() != chars.size()) ++picture.element_counts["text.mismatched"];
    }
  }
  return picture;
}

}  // namespace kesmir::testing
