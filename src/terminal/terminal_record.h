// The record of what the terminal is and what it said: the environment and
// terminfo read at start, the output profile chosen from them, and the
// terminal's answers to the questions the conversation asked. Every choice
// about the terminal is made from this one record; each answer is held here
// once, and only the conversation writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal_event.h"
#include "terminal_profile.h"

namespace kesmir {

// The name the notice and the error lines give where the program gives
// none of its own.
inline constexpr std::string_view kDefaultProgramName = "kesmir";

// What stays on the terminal once the program has ended.
enum class EndScreen : std::uint8_t {
  kLastPicture,   // the last picture, the cursor below it
  kScreenBefore,  // the screen before, kept apart on the terminal's second screen
  kEmpty,         // an empty one: the screen before was asked for, and there is no second
};

// Where a question stands: not asked, asked and awaited, answered yes, or
// known to be no (the device attributes, asked last, came back first, or
// nothing came back in time).
enum class Answer : std::uint8_t { kNotAsked, kAwaited, kYes, kNo };

struct TerminalRecord {
  TerminalFacts facts;
  TerminalProfile profile;

  // What the program asked for when it took the terminal over: its name,
  // for the notice of a terminal too small, and what stays at the end.
  std::string program_name{kDefaultProgramName};
  EndScreen end_screen = EndScreen::kLastPicture;

  // The progressive keyboard protocol: `CSI ? flags u` came back before the
  // primary device attributes.
  Answer keyboard_protocol = Answer::kNotAsked;
  // The REP probe: the cursor report showed that REP repeated a UTF-8
  // glyph.
  Answer rep_after_utf8 = Answer::kNotAsked;
  // The last-column probe: a REP that stops one short of the last column
  // left the cursor there, so that REP may run up to the last column.
  Answer rep_to_last_column = Answer::kNotAsked;
  // Synchronized output (mode 2026): the mode report says the terminal
  // knows the mode.
  Answer synchronized_output = Answer::kNotAsked;
  // The tab probe: from column 1, an HT and a plain cursor report, ten times
  // over. Yes where each HT went to the next eighth column (9 to 73) and the
  // last one past 79: the terminal's own stops serve the picture as they
  // stand.
  Answer tab_probe = Answer::kNotAsked;
  // The tab-stop report (DECTABSR) came, with the terminal's own stops in
  // the picture's columns: the program may set its own and put these back.
  Answer tab_report = Answer::kNotAsked;
  TabStops tab_stops_found;
  // The primary device attributes, asked last in every batch: every
  // terminal answers them, after everything asked before them.
  Answer device_attributes = Answer::kNotAsked;
  // metaSendsEscape (mode 1036) as the terminal had it before the program
  // set it, from the mode report asked for with it: 1 set, 2 reset, 0 not
  // known. The way out clears it again only when it was known to be reset.
  int meta_sends_escape_found = 0;
  // Autowrap (DECAWM, mode 7) and insert mode (IRM, mode 4) as the mode
  // reports found them before the program set them, with the same values.
  int autowrap_found = 0;
  int insert_mode_found = 0;
  // Nothing answered the device attributes by the deadline for silence: an
  // answer may still come late (Conversation::kLateAnswers), and what the
  // terminal begins meanwhile is read as an answer may be.
  bool late_answers = false;

  // While one of the probes' cursor reports is awaited, CSI r ; c R is that
  // report even where it could be F3 with a modifier.
  bool CursorReportAwaited() const {
    return tab_probe == Answer::kAwaited || rep_after_utf8 == Answer::kAwaited ||
           rep_to_last_column == Answer::kAwaited;
  }
  // Some answer is still to come: an ESC the terminal sends may open it.
  bool ReplyOutstanding() const {
    return CursorReportAwaited() || keyboard_protocol == Answer::kAwaited ||
           synchronized_output == Answer::kAwaited || tab_report == Answer::kAwaited ||
           device_attributes == Answer::kAwaited;
  }
  // An answer may still come, awaited or late: a sequence the terminal
  // begins now waits as long as a reply.
  bool AnswerMayCome() const { return ReplyOutstanding() || late_answers; }

  // What the picture may use, from the answers above: only a yes counts.
  bool UsesRepAfterUtf8() const { return rep_after_utf8 == Answer::kYes; }
  bool UsesRepToLastColumn() const { return rep_to_last_column == Answer::kYes; }
  bool UsesSynchronizedOutput() const { return synchronized_output == Answer::kYes; }
  // HT moves to stops every 8 columns: terminfo says HT is the tab, and the
  // probe showed the terminal's own stops so, or the report told them and
  // the program set its own where they differ.
  bool UsesTabs() const {
    return profile.tabs && (tab_probe == Answer::kYes || tab_report == Answer::kYes);
  }
  // Autowrap is known on: found set, or found reset and turned on where the
  // picture takes a wrap pending to the next row.
  bool AutowrapOn() const {
    return autowrap_found == kModeSet || autowrap_found == kModePermanentlySet ||
           (autowrap_found == kModeReset && profile.wraps);
  }
  // Autowrap is known off, and left so: a glyph in the last column leaves
  // the cursor there.
  bool AutowrapOff() const {
    return autowrap_found == kModePermanentlyReset ||
           (autowrap_found == kModeReset && !profile.wraps);
  }

  // What a mode report's value says.
  static constexpr int kModeUnknown = 0;
  static constexpr int kModeSet = 1;
  static constexpr int kModeReset = 2;
  static constexpr int kModePermanentlySet = 3;
  static constexpr int kModePermanentlyReset = 4;
};

}  // namespace kesmir
