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
  // that REP repeated a UTF-8 glyph. The probe's is the only cursor report
  // the program asks for: while it is awaited, CSI r ; c R is that report
  // even where it could be F3 with a modifier.
  Answer rep_after_utf8 = Answer::kNotAsked;
  // The primary device attributes came back: every query before them has
  // had its answer.
  bool attributes_answered = false;
  // Whether REP may carry a run into the terminal's last column without
  // moving on to the next row: the answer to a probe of its own.
  Answer rep_to_last_column = Answer::kNotAsked;
  // Synchronized output (mode 2026): the terminal's answer to the mode
  // report asked for it.
  Answer synchronized_output = Answer::kNotAsked;
  // metaSendsEscape (mode 1036) as the terminal had it before the program
  // set it, from the mode report asked for with it: 1 set, 2 reset, 0 not
  // known. The way out clears it again only when it was known to be reset.
  int meta_sends_escape_found = 0;

  // What the picture may use, from the answers above: only a yes counts.
  bool UsesRepAfterUtf8() const { return rep_after_utf8 == Answer::kYes; }
  bool UsesRepToLastColumn() const { return rep_to_last_column == Answer::kYes; }
  bool UsesSynchronizedOutput() const { return synchronized_output == Answer::kYes; }
};

}  // namespace kesmir
