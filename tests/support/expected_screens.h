// The console model's screens for a key script, as kesmir_expected prints
// them (tests/e2e/expected_screen.cpp): what a real terminal must show.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kesmir/screen.h"
#include "processes.h"

namespace kesmir::e2e {

// The console model's screen, from kesmir_expected.
struct Expected {
  Screen screen;
  CursorState cursor;
};

// Reads `count` screens as kesmir_expected prints them.
inline std::optional<std::vector<Expected>> ParseScreens(const std::string& output,
                                                         std::size_t count) {
  std::istringstream in(output);
  std::vector<Expected> screens(count);
  for (Expected& expected : screens) {
    for (int row = 1; row <= kRows; ++row) {
      std::string line;
      std::getline(in, line);
      if (line.size() != std::size_t{4} * kColumns ||
          line.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
      for (int column = 1; column <= kColumns; ++column) {
        const std::string hex = line.substr(std::size_t{4} * (column - 1), 4);
        const auto value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
        expected.screen.at(column, row) =
            Cell{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
      }
    }
    std::string word;
    int visible = 0;
    if (!(in >> word >> expected.cursor.column >> expected.cursor.row >> visible) ||
        word != "cursor")
      return std::nullopt;
    expected.cursor.visible = visible != 0;
    in.ignore(1);  // the line's end
  }
  return screens;
}

// The model's screen after a key script.
inline std::optional<Expected> ExpectedAfter(const std::string& keys) {
  const CommandResult run = RunCommand(std::string(KESMIR_EXPECTED_BIN) + " " + keys);
  if (run.status != 0) return std::nullopt;
  const auto screens = ParseScreens(run.output, 1);
  if (!screens) return std::nullopt;
  return screens->front();
}

// The pictures the model had put up at the given virtual times (ms from the
// program's start) for a key script.
inline std::optional<std::vector<Expected>> ExpectedAt(const std::string& keys,
                                                       const std::vector<int>& times_ms) {
  std::string command = KESMIR_EXPECTED_BIN;
  for (const int ms : times_ms) command += " --at=" + std::to_string(ms);
  const CommandResult run = RunCommand(command + " " + keys);
  if (run.status != 0) return std::nullopt;
  return ParseScreens(run.output, times_ms.size());
}

}  // namespace kesmir::e2e
