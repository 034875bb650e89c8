// The conversation's opening held with an emulator, as the shell holds it
// with a terminal: the questions fed to it, its answers decoded and taken
// into the record, and the modes set in reply fed to it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversation.h"
#include "key_decoder.h"

namespace kesmir::testing {

// What the conversation sent, and the modes it set, in order.
struct Conversed {
  std::string sent;
  std::vector<TerminalMode> modes;
  // The bytes that undo the modes, the last set first, as the hand-back
  // sends them after the picture's part.
  std::string Undo(const Conversation& conversation) const {
    std::string out;
    for (std::size_t i = modes.size(); i-- > 0;) out += conversation.Undo(modes[i]);
    return out;
  }
};

// The opening held with `terminal` (an Emulator, or another terminal with
// Feed, TakeOutput and columns), which answers at once or not at all; once
// it has answered, every question still open is no.
template <typename Terminal>
Conversed Converse(Terminal& terminal, Conversation& conversation, const TerminalRecord& record) {
  KeyDecoder decoder(record);
  Conversed done;
  const auto say = [&](const Utterance& said) {
    terminal.Feed(said.bytes);
    done.sent += said.bytes;
    if (said.kind == Utterance::Kind::kMode) done.modes.push_back(said.mode);
  };
  for (const Utterance& said : conversation.Opening(terminal.columns())) say(said);
  conversation.Asked(Conversation::Clock::time_point{});
  // A reply sent may bring answers of its own; a few rounds see them all.
  for (int round = 0; round < 3; ++round) {
    const std::string answers = terminal.TakeOutput();
    if (answers.empty()) break;
    std::vector<InputEvent> keys;
    std::vector<TerminalEvent> events;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(answers.data()), answers.size(), 0, keys,
                 events);
    for (const TerminalEvent& event : events)
      if (const std::optional<Utterance> reply = conversation.Take(event)) say(*reply);
  }
  conversation.Expire(Conversation::Clock::time_point{} + Conversation::kSilence);
  return done;
}

}  // namespace kesmir::testing
