// Everything the program asks of the terminal and every mode it sets there,
// in one place: what is sent, in what order and when (the opening before
// the first picture, the return after a stop), which sequences are answers
// and what each answer means, how long silence may last, and what undoes
// each mode. Pure: answers and the time go in, the record and the bytes to
// send come out; the shell does the reading and writing.
//
// The opening, in the order it is sent:
//   smcup                   the second screen (terminfo), where the program
//                           asked for the screen before to stay at the end
//   smkx                    the keypad's application mode (terminfo)
//   the questions, from the top-left cell, concealed (SGR 8):
//     CSI ? 1036 $ p        metaSendsEscape's state (DECRQM), so that a
//                           terminal without XTSAVE can still be handed it
//                           back
//     CSI ? 2026 $ p        is synchronized output known?
//     CSI ? 7 $ p           autowrap's state
//     CSI 4 $ p             insert mode's state
//     CSI 2 $ w             the tab-stop report (where HT may be used)
//     ESC 7, CSI ? u        the keyboard protocol's flags (the cursor saved
//                           first: st takes any CSI u, this one too, as
//                           "restore the cursor")
//     the tab probe         from column 1, HT and CSI 6 n, ten times: are the
//                           stops every 8 columns? (where HT may be used;
//                           the plain report, which every terminal answers)
//     the REP probe         CSI H, a UTF-8 glyph, REP, CSI ? 6 n: does REP
//                           repeat a UTF-8 glyph? (where REP is used and
//                           UTF-8 glyphs are drawn)
//     the last-column probe x and REP stopping one short of the last column,
//                           then y, CSI ? 6 n: is y in the last column?
//                           (where REP is used)
//     the erase             whatever the questions drew (the probes' glyphs,
//                           the last byte of a question a terminal printed
//                           as text), erased in the same write
//     CSI c                 the primary device attributes
//   CSI ? 1036 s / h        metaSendsEscape saved, then set
//   CSI 4 l                 insert mode off
// Every terminal answers the device attributes, and after everything asked
// before them: a question still open when they come got no answer, and is
// no. A terminal that answers nothing at all has kSilence; past it every
// open question is no, and CSI r ; c R is a key again.
//
// In reply to an answer: the keyboard protocol pushed where it is spoken;
// autowrap turned on where it was found off and the picture takes a wrap
// pending; the tab stops set every 8 columns across the picture where the
// report showed others. Each is undone as it was found.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_event.h"
#include "terminal_record.h"

namespace kesmir {

// A mode the program sets on the terminal; each is undone by bytes of its
// own.
enum class TerminalMode : std::uint8_t {
  kSecondScreen,
  kKeypad,
  kMetaSendsEscape,
  kKeyboardProtocol,
  kInsertMode,
  kAutowrap,
  kTabStops,
};

// Bytes for the terminal: a mode set, or a batch of questions.
struct Utterance {
  enum class Kind : std::uint8_t { kMode, kQuestions };
  Kind kind = Kind::kMode;
  TerminalMode mode = TerminalMode::kKeypad;  // kMode: which
  std::string bytes;
  // The bytes write on the screen and move the cursor (the probes): the
  // hand-back puts the cursor right after them as after a picture.
  bool draws = false;
};

// A control sequence the terminal sent, by its parts: CSI, a private
// marker, parameters (-1 where one was left empty), an intermediate byte,
// the final byte.
struct ControlSequence {
  std::uint8_t marker = 0;
  std::uint8_t intermediate = 0;
  std::uint8_t final_byte = 0;
  int count = 0;  // parameters given
  std::array<int, 4> params{-1, -1, -1, -1};
  // A key sends these bytes too (CSI 1 ; m R is F3 with a modifier): the
  // key decoder knows which.
  bool key_shaped = false;
  int Param(std::size_t i, int fallback) const {
    return i < params.size() && static_cast<int>(i) < count && params[i] >= 0 ? params[i]
                                                                              : fallback;
  }
};

// What the sequence answers, as the record stands: the protocol's flags,
// the device attributes, a mode report, or a cursor report (one that a key
// sends too only while a probe's report is awaited). Nothing when it
// answers nothing; a sequence with a private marker is never a key all the
// same.
std::optional<TerminalEvent> AnswerOf(const ControlSequence& sequence,
                                      const TerminalRecord& record);
// What a device control string (what stands between DCS and ST) answers:
// the tab-stop report, `2 $ u` and the columns of the stops parted by `/`.
std::optional<TerminalEvent> AnswerOfControlString(std::string_view content);

// The REP probe's bytes: the cursor home, one UTF-8 glyph, REP once, then
// the cursor report `CSI ? 6 n` (whose answer, `CSI ? row ; column R`,
// xterm's with a page after it, cannot be taken for a key).
std::string RepProbe();
// The same, or nothing where the profile rules REP after UTF-8 out anyway.
std::string RepProbe(const TerminalProfile& profile);
// Whether the cursor report that answered the REP probe shows REP working:
// the cursor stands after the repeated glyph, in column 3 of row 1.
bool RepProbeWorked(const TerminalEvent& cursor_report);

// The tab probe's bytes: the cursor home, then an HT and a plain cursor
// report, kTabProbeSteps times.
inline constexpr int kTabProbeSteps = 10;
std::string TabProbe();
// The stops the picture's HT needs, every 8 columns.
TabStops EveryEighthColumn();

class Conversation {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the terminal has to answer, from when the questions went out.
  static constexpr std::chrono::milliseconds kSilence{1000};
  // Past the deadline for silence an answer decides nothing, but over a
  // slow link one may still come: until this long after the questions,
  // where the device attributes have not come, a sequence the terminal
  // begins is read as an answer may be, so that a late answer split by the
  // link is dropped whole, never read as keys.
  static constexpr std::chrono::milliseconds kLateAnswers{2000};
  // How long the first picture waits for the answers that shape it. A
  // local terminal answers in well under a millisecond; past this the
  // picture goes without them, and later ones use them.
  static constexpr std::chrono::milliseconds kFirstPictureWait{50};
  // How long the way out waits at least for answers still to come, about
  // a round trip, so that none is left for the shell; up to the deadline
  // for silence where that is later.
  static constexpr std::chrono::milliseconds kLastAnswersWait{100};

  // The record must outlive the conversation.
  explicit Conversation(TerminalRecord& record) : record_(record) {}

  // Sent once raw mode is on, before the first picture. `columns` is the
  // terminal's width: the last-column probe stands at its end.
  std::vector<Utterance> Opening(int columns);
  // Sent when the terminal is taken again after a stop: the modes set
  // again as they stood. Nothing is asked again.
  std::vector<Utterance> Return() const;

  // The opening's questions have gone out: silence counts from now. (Their
  // answers are awaited in the record from the opening on: none can come
  // before the question.)
  void Asked(Clock::time_point now);
  // An answer asked for is still to come.
  bool Outstanding() const { return asked_at_ && record_.ReplyOutstanding(); }
  // Takes an answer into the record; a mode set in reply (the protocol
  // pushed, once, on its own question's answer), if any.
  std::optional<Utterance> Take(const TerminalEvent& answer);
  // Every question still open at the deadline is no; a late answer is
  // looked for no more past kLateAnswers.
  void Expire(Clock::time_point now);
  // When Expire has something to decide: the deadline for silence while an
  // answer is open, the end of kLateAnswers while a late one may come.
  std::optional<Clock::time_point> Deadline() const;
  // Until when the answers still open are awaited (the deadline for
  // silence); nothing while none is open.
  std::optional<Clock::time_point> AnswersDue() const;
  // Until when the first picture waits for the answers still open.
  std::optional<Clock::time_point> PictureWaitEnds() const;

  // The bytes that undo `mode`, as the terminal had it before.
  std::string Undo(TerminalMode mode) const;

 private:
  std::string Questions(int columns);
  void JudgeCursorReport(const TerminalEvent& report);
  void JudgeTabProbe(const TerminalEvent& report);
  std::optional<Utterance> TakeModeReport(const TerminalEvent& report);
  std::optional<Utterance> TakeTabStops(const TerminalEvent& report);
  // The modes set in reply to answers, as they stand: sent again on a
  // return.
  void AppendReplies(std::vector<Utterance>& out) const;
  // Every question still open is no.
  void NothingMoreComes();

  TerminalRecord& record_;
  int probe_columns_ = 0;  // the width the last-column probe was sent for
  // The tab probe's reports so far, and whether each went where it should.
  int tab_reports_ = 0;
  bool tab_probe_fits_ = true;
  // Autowrap was found off and turned on in reply.
  bool autowrap_turned_on_ = false;
  // When the opening's questions went out; silence is counted from then.
  std::optional<Clock::time_point> asked_at_;
};

}  // namespace kesmir
