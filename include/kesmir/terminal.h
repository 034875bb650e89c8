// The console on the Linux terminal the program runs in: OpenTerminal takes
// the terminal over and gives the backend a Console draws on, or says why
// it cannot.
//
// What the terminal is, it is asked (terminfo for TERM, its answers to a
// few questions before the first picture); the picture is drawn cell for
// cell in whatever colours and glyphs it has, and its keys are read as the
// PC's, whichever family of terminals it belongs to. The terminal is the
// program's only in the foreground: started in the background, Open waits,
// stopped, until `fg`. Every mode set is handed back on every way out: the
// end of the program, Ctrl-Z (and `fg` takes it again), the signals that
// end a process (then ended by the same signal), a crash. Only one
// terminal is open at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kesmir/backend.h"
#include "kesmir/export.h"

namespace kesmir {

// What Ctrl-Break does (Ctrl-C, or SIGINT from elsewhere).
enum class BreakAction : std::uint8_t {
  // The console writes ^C and a new line, and the program ends with 255.
  kEndProgram,
  // The type-ahead is emptied and Ctrl-Break comes as a key,
  // pc::kCtrlBreak (ReadKey gives 0, then scan::kCtrlBreak).
  kKey,
};

// What the terminal shows once the program has ended.
enum class ScreenAtEnd : std::uint8_t {
  // The last picture, the cursor below it.
  kLastPicture,
  // The screen the user had before, where the terminal keeps it apart
  // (terminfo smcup and rmcup); elsewhere an empty screen.
  kScreenBefore,
};

// Where the character set the glyphs are drawn in, and typed letters read
// in, comes from.
enum class LocaleSource : std::uint8_t {
  // The locale the environment names (LC_ALL, LC_CTYPE, LANG), whether or
  // not the program called setlocale; the process's locale is not changed.
  kEnvironment,
  // The process's locale as the program set it with setlocale(LC_CTYPE,
  // ...): a program that never did is in the C locale, ASCII.
  kProcess,
};

struct TerminalOptions {
  // The name the notice of a terminal too small and every error line give;
  // empty: the name the program was started by.
  std::string program_name = {};
  BreakAction on_break = BreakAction::kEndProgram;
  ScreenAtEnd at_end = ScreenAtEnd::kLastPicture;
  LocaleSource locale = LocaleSource::kEnvironment;
};

// The terminal as the console's backend.
class KESMIR_EXPORT Terminal : public Backend {
 public:
  // Hands the terminal back, if it was not already.
  ~Terminal() override;

  // Hands the terminal back now, as End does before it ends the program
  // and the destructor does: the last picture given time to go out, every
  // mode as found, the cursor visible. Nothing more is drawn afterwards.
  // For a program that goes on without the terminal, or writes an error
  // line to it after a failure of its own.
  virtual void HandBack() = 0;
};

// Takes over the terminal of standard input and output, or gives nothing
// and says why in `why_not` (one line, no newline, without the program's
// name): not a terminal, one that cannot place the cursor by CSI row ;
// column H (TERM=dumb, vt52, tty33), too little memory to start, a
// terminal gone, a system call that failed, a terminal already open.
KESMIR_EXPORT std::unique_ptr<Terminal> OpenTerminal(const TerminalOptions& options,
                                                     std::string& why_not);

}  // namespace kesmir
