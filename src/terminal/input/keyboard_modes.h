// The keyboard modes the program sets on the terminal and hands back: the
// keypad's application mode (terminfo smkx / rmkx), metaSendsEscape (Alt as
// an ESC prefix) and the progressive keyboard protocol, pushed only when the
// terminal answered that it speaks it. Pure: the record goes in, bytes come
// out; the shell writes them.
#pragma once

#include <string>

#include "terminal_event.h"
#include "terminal_record.h"

namespace kesmir {

class KeyboardModes {
 public:
  explicit KeyboardModes(TerminalRecord& record) : record_(record) {}

  // Sent once raw mode is on, before the first picture.
  std::string Enter() const;
  // Sent right after the first picture: the queries whose answers the
  // decoder hands back as TerminalEvents.
  std::string Queries();
  // Takes an answer into the record; returns what to send in reply (the
  // protocol's push), often nothing.
  std::string OnAnswer(const TerminalEvent& event);
  // What hands the modes back as they were found: at every way out and
  // before a suspend. It changes after OnAnswer; the shell keeps the latest
  // copy where a signal handler can reach it.
  std::string Leave() const;
  // Sent after a suspend, when the terminal is taken again.
  std::string Resume() const;

 private:
  TerminalRecord& record_;
};

}  // namespace kesmir
