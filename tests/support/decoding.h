// Helpers of the decoder tests: keys and events written compactly, bytes
// made readable, and decoding read whole, byte by byte and split in two.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kesmir/pc_keyboard.h"
#include "key_decoder.h"
#include "terminal_profile.h"
#include "terminal_record.h"

namespace kesmir::testing {

// A reply to a query: "FLAGS1", "DA", "CPR12;40", "MODE1036;2" (a DEC
// mode), "ANSIMODE4;2" (one of ECMA-48's), "TABS1/9/17" (the stops).
inline std::string DescribeReply(const TerminalEvent& e) {
  switch (e.kind) {
    case TerminalEvent::Kind::kKeyboardFlags:
      return "FLAGS" + std::to_string(e.flags);
    case TerminalEvent::Kind::kDeviceAttributes:
      return "DA";
    case TerminalEvent::Kind::kCursorReport:
      return "CPR" + std::to_string(e.row) + ";" + std::to_string(e.column);
    case TerminalEvent::Kind::kModeReport:
      return std::string(e.ansi_mode ? "ANSIMODE" : "MODE") + std::to_string(e.mode) + ";" +
             std::to_string(e.value);
    case TerminalEvent::Kind::kTabStops: {
      std::string stops;
      for (std::size_t column = 1; column < e.stops.size(); ++column)
        if (e.stops[column]) stops += (stops.empty() ? "" : "/") + std::to_string(column);
      return "TABS" + stops;
    }
    default:
      return "?";
  }
}

// Whether a description holds the terminal's replies to queries (FLAGS, DA,
// CPR, MODE), or only the keys and the tty's own characters (SUSP, QUIT).
enum class Replies { kShown, kLeftOut };

// The keys by name ("Enter", "Shift+F3", "Alt+X", "q": KeyName), "BRK"
// Ctrl-Break; then the events: "SUSP", "QUIT", "FLAGS1", "DA", "CPR12;40",
// "MODE1036;2"; separated by spaces.
inline std::string Describe(const std::vector<InputEvent>& keys,
                            const std::vector<TerminalEvent>& events,
                            Replies replies = Replies::kShown) {
  std::string s;
  const auto add = [&s](const std::string& word) {
    if (!s.empty()) s += ' ';
    s += word;
  };
  for (const InputEvent& e : keys) {
    if (e.kind == InputEvent::Kind::kBreak) {
      add("BRK");
    } else if (e.kind == InputEvent::Kind::kEndOfInput) {
      add("EOF");
    } else {
      add(KeyName(e.key));
    }
  }
  for (const TerminalEvent& e : events) {
    switch (e.kind) {
      case TerminalEvent::Kind::kSuspend:
        add("SUSP");
        break;
      case TerminalEvent::Kind::kQuit:
        add("QUIT");
        break;
      default:
        if (replies == Replies::kShown) add(DescribeReply(e));
        break;
    }
  }
  return s;
}

inline std::string Printable(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char* hex = "0123456789abcdef";
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// Letters and digits of `text` only, for test names.
inline std::string NameOf(std::string_view text) {
  std::string s;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) s += c;
  }
  return s.empty() ? "Empty" : s;
}

using DecoderFactory = std::function<KeyDecoder()>;

// Feeds the pieces one after another at time 0, then lets every wait run
// out. `settled_at_once`: nothing waited when the last piece was in.
inline std::string DecodePieces(const DecoderFactory& make,
                                const std::vector<std::string_view>& pieces,
                                bool* settled_at_once = nullptr,
                                Replies replies = Replies::kShown) {
  KeyDecoder d = make();
  std::vector<InputEvent> keys;
  std::vector<TerminalEvent> events;
  for (std::string_view p : pieces) {
    d.Feed(reinterpret_cast<const std::uint8_t*>(p.data()), p.size(), 0, keys, events);
  }
  if (settled_at_once) *settled_at_once = !d.Deadline().has_value();
  d.Tick(1000, keys, events);
  EXPECT_FALSE(d.Deadline().has_value());
  return Describe(keys, events, replies);
}

// Checks that bytes decode to `expected` read whole, byte by byte, and split
// in two at every point.
inline void ExpectEverySplit(const DecoderFactory& make, std::string_view bytes,
                             const std::string& expected, Replies replies = Replies::kShown) {
  SCOPED_TRACE("bytes: " + Printable(bytes));
  EXPECT_EQ(DecodePieces(make, {bytes}, nullptr, replies), expected) << "read whole";
  std::vector<std::string_view> single;
  for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  EXPECT_EQ(DecodePieces(make, single, nullptr, replies), expected) << "read byte by byte";
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_EQ(DecodePieces(make, {bytes.substr(0, cut), bytes.substr(cut)}, nullptr, replies),
              expected)
        << "split after byte " << cut;
  }
}

// The facts of a terminal as this machine's terminfo describes it, read the
// way the program reads them at start; nothing when there is no entry.
inline std::optional<TerminalFacts> FactsOf(const char* term) {
  const char* old = std::getenv("TERM");
  const std::string saved = old ? old : "";
  setenv("TERM", term, 1);
  TerminalFacts facts = GatherTerminalFacts(KeyTable::CapabilityNames());
  if (old) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
  if (!facts.terminfo_found) return std::nullopt;
  return facts;
}

}  // namespace kesmir::testing
