#include "keyboard_modes.h"

namespace kesmir {

// Nothing is asked or set yet: every terminal is read as it comes.
std::string KeyboardModes::Enter() const { return {}; }
std::string KeyboardModes::Queries() { return {}; }
std::string KeyboardModes::OnAnswer(const TerminalEvent&) { return {}; }
std::string KeyboardModes::Leave() const { return {}; }
std::string KeyboardModes::Resume() const { return {}; }

}  // namespace kesmir
