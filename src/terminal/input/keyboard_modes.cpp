// The keyboard modes: what is sent on the way in, the queries, and what
// hands everything back on the way out.
#include "keyboard_modes.h"

namespace kesmir {

namespace {

// metaSendsEscape: saved (XTSAVE), its state asked for (DECRQM, so that a
// terminal without XTSAVE can still be handed it back), then set.
constexpr const char* kSaveMeta = "\x1b[?1036s";
constexpr const char* kAskMeta = "\x1b[?1036$p";
constexpr const char* kSetMeta = "\x1b[?1036h";
constexpr const char* kRestoreMeta = "\x1b[?1036r";
constexpr const char* kResetMeta = "\x1b[?1036l";
constexpr int kMetaSendsEscape = 1036;
constexpr int kModeReset = 2;

// The progressive keyboard protocol: its flags asked for, then the primary
// device attributes, which every terminal answers, so that an answer to the
// first arriving after the second means it has no protocol. Some terminals
// (st) read any CSI u, the question too, as "restore the saved cursor" and
// CSI s as "save it": the cursor, its colours and character sets are saved
// (DECSC) just before, so that such a restore changes nothing.
constexpr const char* kSaveCursor =
    "\x1b"
    "7";
constexpr const char* kAskProtocol = "\x1b[?u";
constexpr const char* kAskAttributes = "\x1b[c";
// Pushed: disambiguate escape codes (flag 1) only. Popped: one entry.
constexpr const char* kPushProtocol = "\x1b[>1u";
constexpr const char* kPopProtocol = "\x1b[<u";

}  // namespace

std::string KeyboardModes::Enter() const {
  std::string out = record_.facts.smkx;
  out += kSaveMeta;
  out += kAskMeta;
  out += kSetMeta;
  return out;
}

std::string KeyboardModes::Queries() {
  record_.keyboard_protocol = Answer::kAwaited;
  return std::string(kSaveCursor) + kAskProtocol + kAskAttributes;
}

std::string KeyboardModes::OnAnswer(const TerminalEvent& event) {
  switch (event.kind) {
    case TerminalEvent::Kind::kKeyboardFlags:
      // Only an answer to our own question, and only once: a repeated or
      // unasked one pushes nothing more.
      if (record_.keyboard_protocol != Answer::kAwaited) return {};
      record_.keyboard_protocol = Answer::kYes;
      record_.keyboard_flags = event.flags;
      return kPushProtocol;
    case TerminalEvent::Kind::kDeviceAttributes:
      record_.attributes_answered = true;
      if (record_.keyboard_protocol == Answer::kAwaited) record_.keyboard_protocol = Answer::kNo;
      return {};
    case TerminalEvent::Kind::kModeReport:
      // The first report only: it tells the state before the program set it.
      if (event.mode == kMetaSendsEscape && record_.meta_sends_escape_found == 0) {
        record_.meta_sends_escape_found = event.value;
      }
      return {};
    default:
      return {};
  }
}

std::string KeyboardModes::Leave() const {
  // The protocol is popped first: the pop reaches only a terminal that has
  // it, and the bytes after it are then read as they were found.
  std::string out;
  if (record_.keyboard_protocol == Answer::kYes) out += kPopProtocol;
  out += kRestoreMeta;
  if (record_.meta_sends_escape_found == kModeReset) out += kResetMeta;
  out += record_.facts.rmkx;
  return out;
}

std::string KeyboardModes::Resume() const {
  std::string out = Enter();
  if (record_.keyboard_protocol == Answer::kYes) out += kPushProtocol;
  return out;
}

}  // namespace kesmir
