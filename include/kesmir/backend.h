// What a platform gives the console: keystrokes, sleeping, a place to show
// the screen, and a way to end the program. The console model holds all
// state; a backend only carries it to and from the outside world.
#pragma once

#include <cstdint>
#include <optional>

#include "kesmir/export.h"
#include "kesmir/keys.h"
#include "kesmir/screen.h"

namespace kesmir {

struct InputEvent {
  enum class Kind {
    kKey,         // `key` holds the keystroke
    kBreak,       // the user pressed Ctrl-Break (Ctrl-C on a terminal)
    kEndOfInput,  // no key will ever come again (the terminal is gone)
  };
  Kind kind = Kind::kKey;
  Key key{};
};

class KESMIR_EXPORT Backend {
 public:
  virtual ~Backend() = default;

  // Blocks until a keystroke, a Ctrl-Break or the end of input; keys typed
  // earlier come out first, in the order they were typed.
  virtual InputEvent NextInput() = 0;
  // The same, waiting at most ms milliseconds (none when ms <= 0): nothing
  // when no keystroke, Ctrl-Break or end of input came by then.
  virtual std::optional<InputEvent> NextInputWithin(int ms) = 0;

  // True once Ctrl-Break has been pressed and not yet taken by NextInput
  // or TakeBreak. Cheap: the console asks after every text output.
  virtual bool BreakPending() = 0;
  // Clears a pending Ctrl-Break and every keystroke still waiting.
  virtual void TakeBreak() = 0;

  // Waits ms milliseconds (ms > 0); keys typed meanwhile stay queued.
  virtual void Sleep(int ms) = 0;

  // Brings the visible screen up to date. The console calls it before each
  // blocking point with everything written since the last call.
  virtual void Present(const Screen& screen, const CursorState& cursor) = 0;

  // Sounds the bell with the next Present.
  virtual void Bell() = 0;

  // Ends the program with this exit status. A terminal hands itself back
  // first and ends the process by std::exit: functions registered with
  // std::atexit and the destructors of static objects run, those of the
  // objects on the stack do not. (The scripted backend throws instead.)
  [[noreturn]] virtual void End(int status) = 0;
};

}  // namespace kesmir
