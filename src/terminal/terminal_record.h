// The record of what the terminal is and what it said: the environment and
// terminfo read at start, the output profile chosen from them, and the
// terminal's answers to the queries sent after the first picture. Every
// choice about the terminal is made from this one record.
#pragma once

#include <cstdint>

#include "terminal_profile.h"

namespace kesmir {

// Where a query stands: not sent, sent and awaited, answered yes, or known
// to be no (the device attributes, asked last, came back first, or nothing
// came back at all).
enum class Answer : std::uint8_t { kNotAsked, kAwaited, kYes, kNo };

struct TerminalRecord {
  TerminalFacts facts;
  TerminalProfile profile;

  // The progressive keyboard protocol: `CSI ? flags u` came back before the
  // primary device attributes.
  Answer keyboard_protocol = Answer::kNotAsked;
  int keyboard_flags = 0;
  // The REP probe sent with the first picture: the cursor report showed
  // that REP repeated a UTF-8 glyph.
  Answer rep_after_utf8 = Answer::kNotAsked;
  // The primary device attributes came back: every query before them has
  // had its answer.
  bool attributes_answered = false;
};

}  // namespace kesmir
