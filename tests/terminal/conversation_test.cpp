// The conversation with the terminal: what the opening sends and asks, what
// each answer means, silence, the first picture's wait, what undoes each
// mode, what a return after a stop sends; and whole conversations with
// terminals that speak the keyboard protocol, answer only the device
// attributes, answer late, or answer nothing, through the decoder as the
// shell wires them.
#include "conversation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "decoding.h"
#include "emulator.h"
#include "key_decoder.h"

namespace kesmir {
namespace {

using std::chrono::milliseconds;
using Clock = Conversation::Clock;

constexpr std::string_view kSmkx = "\x1b[?1h\x1b=";
constexpr std::string_view kRmkx = "\x1b[?1l\x1b>";

TerminalEvent Event(TerminalEvent::Kind kind, int flags = 0) {
  TerminalEvent e;
  e.kind = kind;
  e.flags = flags;
  return e;
}

// The value follows the DECRPM reply: 0 is a mode the terminal does not know, 1 set, 2 reset, 4
// permanently reset.
TerminalEvent ModeReport(int mode, int value) {
  TerminalEvent e = Event(TerminalEvent::Kind::kModeReport);
  e.mode = mode;
  e.value = value;
  return e;
}

TerminalEvent AnsiModeReport(int mode, int value) {
  TerminalEvent e = ModeReport(mode, value);
  e.ansi_mode = true;
  return e;
}

TerminalEvent TabStops(std::initializer_list<int> columns) {
  TerminalEvent e = Event(TerminalEvent::Kind::kTabStops);
  for (const int column : columns) e.stops.set(static_cast<std::size_t>(column));
  return e;
}

TerminalEvent Report(int row, int column) {
  TerminalEvent e = Event(TerminalEvent::Kind::kCursorReport);
  e.row = row;
  e.column = column;
  return e;
}

// The answer to CSI c, the last question of the opening. Once it arrives, no earlier question is
// waited for any longer.
const TerminalEvent kAttributes = Event(TerminalEvent::Kind::kDeviceAttributes);

// Keeps the bytes in sending order and drops the kind and mode of each utterance.
std::string Joined(const std::vector<Utterance>& said) {
  std::string out;
  for (const Utterance& u : said) out += u.bytes;
  return out;
}

class ConversationTest : public ::testing::Test {
 protected:
  ConversationTest() {
    record_.facts.smkx = kSmkx;
    record_.facts.rmkx = kRmkx;
    record_.profile = TerminalProfile{ColorMode::k256, GlyphMode::kUnicode, true, true, false};
    record_.profile.tabs = record_.profile.wraps = true;
  }
  // The opening, sent and asked at `at`.
  std::vector<Utterance> Open(Clock::time_point at = Clock::time_point{}) {
    std::vector<Utterance> said = conversation_.Opening(80);
    conversation_.Asked(at);
    return said;
  }
  TerminalRecord record_;
  Conversation conversation_{record_};
};

TEST_F(ConversationTest, OpeningSetsTheModesThenAsksEveryQuestionClosedByTheAttributes) {
  const std::vector<Utterance> said = conversation_.Opening(80);
  ASSERT_EQ(said.size(), 4u);
  EXPECT_EQ(said[0].kind, Utterance::Kind::kMode);
  EXPECT_EQ(said[0].mode, TerminalMode::kKeypad);
  EXPECT_EQ(said[0].bytes, kSmkx);
  EXPECT_EQ(said[1].kind, Utterance::Kind::kQuestions);
  EXPECT_TRUE(said[1].draws);
  // Concealed, from the top-left cell: each mode's state, the tab stops,
  // the protocol's flags (the cursor saved first: where CSI ? u is taken as
  // "restore the cursor" (st), it restores what is there already), the
  // probes, then what they drew erased, and the attributes last.
  EXPECT_EQ(testing::Printable(said[1].bytes),
            testing::Printable(std::string("\x1b[0;8m\x1b[H\x1b[?1036$p\x1b[?2026$p\x1b[?7$p"
                                           "\x1b[4$p\x1b[2$w\x1b"
                                           "7\x1b[?u") +
                               TabProbe() + RepProbe() + "\x1b[1;78Hx\x1b[by\x1b[?6n" +
                               "\x1b[1;5H\x1b[1K\x1b[1;78H\x1b[K\x1b[2H\x1b[1K\x1b[c"));
  // The modes after their questions: the answers tell them as found.
  EXPECT_EQ(said[2].mode, TerminalMode::kMetaSendsEscape);
  EXPECT_EQ(testing::Printable(said[2].bytes), testing::Printable("\x1b[?1036s\x1b[?1036h"));
  EXPECT_EQ(said[3].mode, TerminalMode::kInsertMode);
  EXPECT_EQ(said[3].bytes, "\x1b[4l");
  for (const Answer answer :
       {record_.keyboard_protocol, record_.tab_probe, record_.tab_report, record_.rep_after_utf8,
        record_.rep_to_last_column, record_.synchronized_output, record_.device_attributes}) {
    EXPECT_EQ(answer, Answer::kAwaited);
  }
}

TEST_F(ConversationTest, TheProbesAreSentOnlyWhereTheirAnswerCanMatter) {
  record_.facts.smkx.clear();
  record_.profile.rep = false;
  record_.profile.tabs = false;
  const std::vector<Utterance> said = conversation_.Opening(80);
  ASSERT_EQ(said.size(), 3u) << "no smkx: none sent";
  EXPECT_EQ(said[0].bytes.find("\x1b[?6n"), std::string::npos) << "no REP: no probe";
  EXPECT_EQ(said[0].bytes.find("\x1b[6n"), std::string::npos) << "no HT: no tab probe";
  EXPECT_EQ(said[0].bytes.find("\x1b[2$w"), std::string::npos) << "no HT: no tab-stop report";
  EXPECT_EQ(said[0].bytes.find("\x1b[1;78H"), std::string::npos) << "nothing to erase there";
  EXPECT_EQ(record_.rep_after_utf8, Answer::kNotAsked);
  EXPECT_EQ(record_.rep_to_last_column, Answer::kNotAsked);
  EXPECT_EQ(record_.tab_probe, Answer::kNotAsked);
  EXPECT_EQ(record_.tab_report, Answer::kNotAsked);

  TerminalRecord ascii;
  ascii.profile = TerminalProfile{ColorMode::k16, GlyphMode::kDecGraphics, true, false, false};
  Conversation other(ascii);
  other.Opening(132);
  EXPECT_EQ(ascii.rep_after_utf8, Answer::kNotAsked) << "no UTF-8 glyphs to repeat";
  EXPECT_EQ(ascii.rep_to_last_column, Answer::kAwaited);
}

TEST(RepProbeTest, OnlyTheCursorAfterTheRepeatedGlyphShowsRepWorking) {
  struct Case {
    TerminalEvent event;
    bool worked;
  };
  // The probe starts at the home cell: the glyph takes column 1 and its repeat column 2, which
  // leaves the cursor at column 3. Any other position means something else happened.
  const Case cases[] = {
      {Report(1, 3), true},                         // glyph and its repeat written
      {Report(1, 2), false},                        // the repeat dropped (tmux)
      {Report(2, 3), false},                        // not the probe's row
      {Report(1, 4), false}, {kAttributes, false},  // no cursor report at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepProbeWorked(c.event), c.worked)
        << "row " << c.event.row << " column " << c.event.column;
  }
  // The plain CSI 6 n would be answered in the form CSI 1 ; 2 R, which xterm-style keyboards also
  // send for Shift+F3; the private form with the question mark avoids that.
  EXPECT_TRUE(RepProbe().ends_with("\x1b[?6n")) << "a report that cannot be taken for a key";
  EXPECT_EQ(RepProbe().rfind("\x1b[H", 0), 0u) << "from the home cell, wherever the cursor was";
}

TEST(RepProbeTest, SentOnlyWhereRepAndUtf8GlyphsCanMeet) {
  TerminalProfile profile{ColorMode::k256, GlyphMode::kUnicode, true, true, false};
  // The overload with a profile gives either the whole probe or an empty string, so a caller can
  // append the result without a test of its own.
  EXPECT_EQ(RepProbe(profile), RepProbe());
  profile.rep = false;
  EXPECT_EQ(RepProbe(profile), "");
  profile.rep = true;
  profile.glyphs = GlyphMode::kDecGraphics;
  EXPECT_EQ(RepProbe(profile), "");
}

// Each answer as the terminals give it, one table: what the record says
// once the answers are in.
struct Answers {
  const char* name;
  std::vector<TerminalEvent> events;
  Answer protocol, rep_after_utf8, last_column, sync;
  Answer tab_probe = Answer::kNo, tab_report = Answer::kNo;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const Answers& a, std::ostream* out) { *out << a.name; }

// The answers in the order they come.
std::vector<TerminalEvent> Then(std::initializer_list<std::vector<TerminalEvent>> parts) {
  std::vector<TerminalEvent> all;
  for (const std::vector<TerminalEvent>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The tab probe's reports where HT went to these columns, row 1.
std::vector<TerminalEvent> TabProbeReports(std::initializer_list<int> columns) {
  std::vector<TerminalEvent> reports;
  for (const int column : columns) reports.push_back(Report(1, column));
  return reports;
}
const std::vector<TerminalEvent> kEveryEight =
    TabProbeReports({9, 17, 25, 33, 41, 49, 57, 65, 73, 80});

class ConversationAnswersTest : public ConversationTest,
                                public ::testing::WithParamInterface<Answers> {};

TEST_P(ConversationAnswersTest, TheRecordHoldsWhatTheyMean) {
  const Answers& a = GetParam();
  Open();
  for (const TerminalEvent& e : a.events) conversation_.Take(e);
  EXPECT_EQ(record_.keyboard_protocol, a.protocol);
  EXPECT_EQ(record_.rep_after_utf8, a.rep_after_utf8);
  EXPECT_EQ(record_.rep_to_last_column, a.last_column);
  EXPECT_EQ(record_.synchronized_output, a.sync);
  EXPECT_EQ(record_.tab_probe, a.tab_probe);
  EXPECT_EQ(record_.tab_report, a.tab_report);
  EXPECT_EQ(record_.device_attributes, Answer::kYes);
  EXPECT_FALSE(conversation_.Outstanding());
  EXPECT_FALSE(conversation_.Deadline().has_value()) << "nothing left to wait for";
}

constexpr Answer kY = Answer::kYes, kN = Answer::kNo;
const Answers kAnswers[] = {
    {"xterm",
     Then({{ModeReport(1036, 2), ModeReport(2026, 0), ModeReport(7, 1), AnsiModeReport(4, 2),
            TabStops({1, 9, 17, 25, 33, 41, 49, 57, 65, 73})},
           kEveryEight,
           {Report(1, 3), Report(1, 80), kAttributes}}),
     kN, kY, kY, kN, kY, kY},
    {"kitty",
     Then({{ModeReport(2026, 2), ModeReport(7, 1), AnsiModeReport(4, 2),
            Event(TerminalEvent::Kind::kKeyboardFlags)},
           kEveryEight,
           {Report(1, 3), Report(1, 80), kAttributes}}),
     kY, kY, kY, kY, kY},
    {"tmux drops REP after UTF-8",
     Then({{ModeReport(2026, 1)}, kEveryEight, {Report(1, 2), Report(1, 80), kAttributes}}), kN, kN,
     kY, kY, kY},
    {"libvterm wraps after a repeat short of the last column",
     Then({{ModeReport(7, 1)}, kEveryEight, {Report(1, 3), Report(2, 2), kAttributes}}), kN, kY, kN,
     kN, kY},
    // zutty answers only the plain cursor report, and its HT from a stop it
    // was given stays there.
    {"zutty", Then({kEveryEight, {kAttributes}}), kN, kN, kN, kN, kY},
    {"zutty after stops were set",
     Then({TabProbeReports({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), {kAttributes}}), kN, kN, kN, kN, kN},
    {"a user's own stops",
     Then({TabProbeReports({5, 13, 30, 61, 80, 80, 80, 80, 80, 80}), {kAttributes}}), kN, kN, kN,
     kN, kN},
    {"a wider terminal's stops past 80",
     Then({TabProbeReports({9, 17, 25, 33, 41, 49, 57, 65, 73, 81}), {kAttributes}}), kN, kN, kN,
     kN, kY},
    {"a stop between the last two",
     Then({TabProbeReports({9, 17, 25, 33, 41, 49, 57, 65, 73, 77}), {kAttributes}}), kN, kN, kN,
     kN, kN},
    {"the attributes before the tab probe's last report",
     Then({TabProbeReports({9, 17, 25}), {kAttributes}}), kN, kN, kN, kN, kN},
    // The last-column probe ran without autowrap, which the picture then
    // turns on: its answer says nothing of the terminal as drawn on.
    {"autowrap found off",
     Then({{ModeReport(7, 2)}, kEveryEight, {Report(1, 3), Report(1, 80), kAttributes}}), kN, kY,
     kN, kN, kY},
    {"no cursor reports", {kAttributes}, kN, kN, kN, kN},
    {"synchronized output permanently reset", {ModeReport(2026, 4), kAttributes}, kN, kN, kN, kN},
    {"attributes before the flags",
     {kAttributes, Event(TerminalEvent::Kind::kKeyboardFlags)},
     kN,
     kN,
     kN,
     kN},
    {"a report after the attributes", {kAttributes, Report(1, 3)}, kN, kN, kN, kN},
};

INSTANTIATE_TEST_SUITE_P(Terminals, ConversationAnswersTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answers>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, and the names in the table contain spaces.
                           return testing::NameOf(param_info.param.name);
                         });

// What is set in reply to an answer, and what undoes each mode, as the
// answers found the terminal.
TEST_F(ConversationTest, RepliesSetWhatTheAnswersAllowAndUndoAsFound) {
  std::string to_every_eight =
      "\x1b"
      "7\x1b[5G\x1b[g";
  std::string to_found =
      "\x1b"
      "7\x1b[5G\x1bH";
  for (int column = 9; column <= 73; column += 8) {
    if (column == 13 + 4) {
      to_every_eight += "\x1b[13G\x1b[g";
      to_found += "\x1b[13G\x1bH";
    }
    to_every_eight += "\x1b[" + std::to_string(column) + "G\x1bH";
    to_found += "\x1b[" + std::to_string(column) + "G\x1b[g";
  }
  to_every_eight +=
      "\x1b"
      "8";
  to_found +=
      "\x1b"
      "8";
  struct Case {
    const char* name;
    TerminalEvent answer;
    bool wraps;
    TerminalMode mode;
    std::string reply, undo;
  };
  const Case cases[] = {
      {"AutowrapFoundOff", ModeReport(7, 2), true, TerminalMode::kAutowrap, "\x1b[?7h", "\x1b[?7l"},
      {"AutowrapFoundOn", ModeReport(7, 1), true, TerminalMode::kAutowrap, "", ""},
      {"AutowrapFoundOffWithoutAWrapTaken", ModeReport(7, 2), false, TerminalMode::kAutowrap, "",
       ""},
      {"AutowrapNotKnown", ModeReport(7, 0), true, TerminalMode::kAutowrap, "", ""},
      {"TabStopsOfTheirOwn", TabStops({1, 5, 13}), true, TerminalMode::kTabStops, to_every_eight,
       to_found},
      // xterm's, with the stop in column 1 and one past the last column.
      {"TabStopsEveryEight", TabStops({1, 9, 17, 25, 33, 41, 49, 57, 65, 73}), true,
       TerminalMode::kTabStops, "", ""},
      {"InsertModeFoundOn", AnsiModeReport(4, 1), true, TerminalMode::kInsertMode, "", "\x1b[4h"},
      {"InsertModeFoundOff", AnsiModeReport(4, 2), true, TerminalMode::kInsertMode, "", ""},
      {"ADecModeFourIsNotInsertMode", ModeReport(4, 1), true, TerminalMode::kInsertMode, "", ""},
  };
  for (const Case& c : cases) {
    TerminalRecord record = record_;
    record.profile.wraps = c.wraps;
    Conversation conversation(record);
    conversation.Opening(80);
    conversation.Asked(Clock::time_point{});
    const std::optional<Utterance> reply = conversation.Take(c.answer);
    EXPECT_EQ(testing::Printable(reply ? reply->bytes : ""), testing::Printable(c.reply)) << c.name;
    if (reply) {
      EXPECT_EQ(reply->mode, c.mode) << c.name;
    }
    if (!c.undo.empty() || c.mode == TerminalMode::kInsertMode) {
      EXPECT_EQ(testing::Printable(conversation.Undo(c.mode)), testing::Printable(c.undo))
          << c.name;
    }
    EXPECT_FALSE(conversation.Take(c.answer)) << c.name << ": a second answer sets nothing more";
  }
}

TEST_F(ConversationTest, FlagsPushTheProtocolOnceAndOnlyWhenAsked) {
  const TerminalEvent flags = Event(TerminalEvent::Kind::kKeyboardFlags, 1);
  EXPECT_FALSE(conversation_.Take(flags)) << "never asked";
  Open();
  // Take does not write anything itself; it hands back the push for the caller to send. The value
  // of the flags does not decide: other tests answer with 0 and are pushed as well.
  const std::optional<Utterance> push = conversation_.Take(flags);
  ASSERT_TRUE(push);
  EXPECT_EQ(push->bytes, "\x1b[>1u");
  EXPECT_EQ(push->mode, TerminalMode::kKeyboardProtocol);
  // The terminal keeps a stack of flags and Undo pops one entry, so a second push would leave one
  // behind after the program has gone.
  EXPECT_FALSE(conversation_.Take(flags)) << "repeated";
}

TEST_F(ConversationTest, SilenceMakesEveryOpenQuestionNoAtItsDeadline) {
  // Away from the clock's zero, so that a deadline counted from anything but the time of asking
  // would show.
  const Clock::time_point asked = Clock::time_point{} + milliseconds(5000);
  Open(asked);
  EXPECT_TRUE(conversation_.Outstanding());
  EXPECT_TRUE(record_.ReplyOutstanding());
  EXPECT_TRUE(record_.CursorReportAwaited());
  ASSERT_TRUE(conversation_.Deadline());
  EXPECT_EQ(*conversation_.Deadline(), asked + Conversation::kSilence);
  EXPECT_LE(Conversation::kSilence, milliseconds(1000));
  // The deadline itself is included: one millisecond earlier changes nothing, exactly at it every
  // open question becomes kNo.
  conversation_.Expire(asked + Conversation::kSilence - milliseconds(1));
  EXPECT_TRUE(conversation_.Outstanding());
  conversation_.Expire(asked + Conversation::kSilence);
  EXPECT_FALSE(conversation_.Outstanding());
  EXPECT_FALSE(record_.CursorReportAwaited()) << "CSI r ; c R is a key again";
  EXPECT_EQ(record_.keyboard_protocol, Answer::kNo);
  EXPECT_EQ(record_.rep_after_utf8, Answer::kNo);
  EXPECT_EQ(record_.device_attributes, Answer::kNo);
  // The question was already settled as kNo, so a late flags answer neither changes the record nor
  // causes a push.
  EXPECT_FALSE(conversation_.Take(Event(TerminalEvent::Kind::kKeyboardFlags)))
      << "too late to push";
}

// Past the deadline a terminal that has not answered the attributes may
// still answer late: what it begins is read as an answer may be until
// kLateAnswers, or until the late attributes come, which end the answers;
// one that answered in time has nothing to come late.
TEST_F(ConversationTest, ALateAnswerIsLookedForUntilTheLateAnswersEnd) {
  const Clock::time_point asked = Clock::time_point{} + milliseconds(5000);
  Open(asked);
  EXPECT_TRUE(record_.AnswerMayCome());
  conversation_.Expire(asked + Conversation::kSilence);
  EXPECT_FALSE(conversation_.Outstanding());
  EXPECT_TRUE(record_.AnswerMayCome()) << "a late answer may still come";
  ASSERT_TRUE(conversation_.Deadline());
  EXPECT_EQ(*conversation_.Deadline(), asked + Conversation::kLateAnswers);
  EXPECT_GE(Conversation::kLateAnswers, 2 * Conversation::kSilence);
  conversation_.Expire(asked + Conversation::kLateAnswers - milliseconds(1));
  EXPECT_TRUE(record_.AnswerMayCome());
  conversation_.Expire(asked + Conversation::kLateAnswers);
  EXPECT_FALSE(record_.AnswerMayCome());
  EXPECT_FALSE(conversation_.Deadline()) << "nothing more to decide";
  conversation_.Expire(asked + Conversation::kLateAnswers + milliseconds(1));
  EXPECT_FALSE(record_.AnswerMayCome()) << "looked for once";
}

TEST_F(ConversationTest, LateAttributesEndTheLateAnswers) {
  const Clock::time_point asked = Clock::time_point{} + milliseconds(5000);
  Open(asked);
  conversation_.Expire(asked + Conversation::kSilence);
  ASSERT_TRUE(record_.AnswerMayCome());
  EXPECT_FALSE(conversation_.Take(kAttributes));
  EXPECT_FALSE(record_.AnswerMayCome()) << "the last answer came";
  EXPECT_EQ(record_.device_attributes, Answer::kNo) << "too late to decide anything";
}

TEST_F(ConversationTest, AnswersInTimeLeaveNothingToComeLate) {
  const Clock::time_point asked = Clock::time_point{} + milliseconds(5000);
  Open(asked);
  conversation_.Take(kAttributes);
  conversation_.Expire(asked + Conversation::kSilence);
  EXPECT_FALSE(record_.AnswerMayCome());
  EXPECT_FALSE(conversation_.Deadline());
}

TEST_F(ConversationTest, NothingExpiresBeforeTheQuestionsWentOut) {
  conversation_.Opening(80);
  EXPECT_FALSE(conversation_.Outstanding()) << "asked in the record, not yet sent";
  EXPECT_FALSE(conversation_.Deadline());
  // Even the latest possible time expires nothing, since without Asked there is no moment to count
  // the silence from.
  conversation_.Expire(Clock::time_point::max());
  EXPECT_EQ(record_.device_attributes, Answer::kAwaited);
}

TEST_F(ConversationTest, TheFirstPictureWaitsShortlyForTheAnswers) {
  const Clock::time_point asked = Clock::time_point{} + milliseconds(100);
  Open(asked);
  ASSERT_TRUE(conversation_.PictureWaitEnds());
  EXPECT_EQ(*conversation_.PictureWaitEnds(), asked + Conversation::kFirstPictureWait);
  EXPECT_LE(Conversation::kFirstPictureWait, milliseconds(50));
  // The attributes alone end the wait, although the other questions got no answer of their own.
  conversation_.Take(kAttributes);
  EXPECT_FALSE(conversation_.PictureWaitEnds()) << "every answer in: no wait";
}

TEST_F(ConversationTest, UndoOfEachMode) {
  // Undo is called here before anything was sent: it gives the bytes for a mode without checking
  // whether that mode was ever set.
  EXPECT_EQ(conversation_.Undo(TerminalMode::kKeypad), kRmkx);
  EXPECT_EQ(conversation_.Undo(TerminalMode::kKeyboardProtocol), "\x1b[<u");
  EXPECT_EQ(conversation_.Undo(TerminalMode::kMetaSendsEscape), "\x1b[?1036r");
  // A terminal without XTSAVE / XTRESTORE is still handed metaSendsEscape
  // back: the mode report asked for before setting it tells how it was.
  Open();
  conversation_.Take(ModeReport(1036, 2));
  // If this report replaced the first, the mode would count as found set and the closing CSI ?
  // 1036 l would be missing.
  conversation_.Take(ModeReport(1036, 1));  // a second report is after our own set
  EXPECT_EQ(conversation_.Undo(TerminalMode::kMetaSendsEscape), "\x1b[?1036r\x1b[?1036l");
  TerminalRecord found_set;
  Conversation other(found_set);
  // Found set, so the restore is enough and no reset may follow; taking the next report, for mode
  // 1, as ours would wrongly add one.
  other.Take(ModeReport(1036, 1));
  other.Take(ModeReport(1, 2));  // another mode: not ours
  EXPECT_EQ(other.Undo(TerminalMode::kMetaSendsEscape), "\x1b[?1036r");
}

TEST_F(ConversationTest, ReturnSetsTheModesAgainAndAsksNothing) {
  Open();
  EXPECT_EQ(Joined(conversation_.Return()), std::string(kSmkx) + "\x1b[?1036s\x1b[?1036h\x1b[4l");
  conversation_.Take(Event(TerminalEvent::Kind::kKeyboardFlags));
  const std::vector<Utterance> again = conversation_.Return();
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again.back().bytes, "\x1b[>1u") << "pushed again: the hand-back popped it";
  for (const Utterance& u : again) EXPECT_EQ(u.kind, Utterance::Kind::kMode);
  // So are the modes set in reply: autowrap turned on, the stops set.
  conversation_.Take(ModeReport(7, 2));
  conversation_.Take(TabStops({5, 13}));
  const std::vector<Utterance> replies = conversation_.Return();
  ASSERT_EQ(replies.size(), 6u);
  EXPECT_EQ(replies[4].mode, TerminalMode::kAutowrap);
  EXPECT_EQ(replies[5].mode, TerminalMode::kTabStops);
}

// Where the program asked for the screen before to stay at the end, the
// second screen is the first mode set, so that it is the last undone, on
// the opening and on every return after a stop; only there, and only with
// the terminal's own bytes.
TEST_F(ConversationTest, TheSecondScreenComesFirstWhereTheScreenBeforeIsToStay) {
  constexpr std::string_view kSmcup = "\x1b[?1049h", kRmcup = "\x1b[?1049l";
  record_.facts.smcup = kSmcup;
  record_.facts.rmcup = kRmcup;
  for (const EndScreen end : {EndScreen::kLastPicture, EndScreen::kEmpty}) {
    record_.end_screen = end;
    EXPECT_EQ(conversation_.Opening(80).front().mode, TerminalMode::kKeypad);
    EXPECT_EQ(conversation_.Return().front().mode, TerminalMode::kKeypad);
  }
  record_.end_screen = EndScreen::kScreenBefore;
  for (const std::vector<Utterance>& said : {conversation_.Opening(80), conversation_.Return()}) {
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0].mode, TerminalMode::kSecondScreen);
    EXPECT_EQ(said[0].bytes, kSmcup);
    EXPECT_EQ(said[1].mode, TerminalMode::kKeypad);
  }
  EXPECT_EQ(conversation_.Undo(TerminalMode::kSecondScreen), kRmcup);
}

#if defined(KESMIR_HAVE_VTERM)
// Every mode the conversation sets and undoes, in an emulator that knows
// only some of them: nothing is printed, the cursor and the cells stay
// where they were (the tab stops are set and put back with the cursor saved
// and restored around them).
TEST_F(ConversationTest, AnEmulatorShowsNothingOfTheModes) {
  record_.profile.rep = false;
  testing::Emulator emulator(80, 25);
  emulator.Feed("\x1b[5;10Habc");
  std::string opening;
  for (const Utterance& said : Open())
    if (said.kind == Utterance::Kind::kMode) opening += said.bytes;
  conversation_.Take(Event(TerminalEvent::Kind::kKeyboardFlags));
  conversation_.Take(ModeReport(1036, 2));
  std::string leave;
  conversation_.Take(ModeReport(7, 2));
  conversation_.Take(AnsiModeReport(4, 1));
  conversation_.Take(TabStops({5, 13}));
  for (const TerminalMode mode :
       {TerminalMode::kTabStops, TerminalMode::kAutowrap, TerminalMode::kKeyboardProtocol,
        TerminalMode::kInsertMode, TerminalMode::kMetaSendsEscape, TerminalMode::kKeypad}) {
    leave += conversation_.Undo(mode);
  }
  emulator.Feed(opening + leave + Joined(conversation_.Return()) + leave);
  EXPECT_EQ(emulator.RowText(5).substr(0, 12), "         abc");
  EXPECT_EQ(emulator.RowText(5).find_first_not_of(' ', 12), std::string::npos);
  EXPECT_EQ(emulator.CursorColumn(), 13);
  EXPECT_EQ(emulator.CursorRow(), 5);
}

// The probes in libvterm, which repeats UTF-8 glyphs but takes a repeat
// stopping one short of the last column as having filled the row.
TEST_F(ConversationTest, LibvtermAnswersTheProbesAsItDraws) {
  testing::Emulator emulator(80, 25);
  const std::vector<Utterance> said = Open();
  emulator.Feed(said[1].bytes);
  std::vector<InputEvent> keys;
  std::vector<TerminalEvent> events;
  KeyDecoder decoder(record_);
  const std::string answers = emulator.TakeOutput();
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(answers.data()), answers.size(), 0, keys,
               events);
  for (const TerminalEvent& e : events) conversation_.Take(e);
  EXPECT_TRUE(keys.empty()) << testing::Describe(keys, events);
  EXPECT_EQ(record_.tab_probe, Answer::kYes);
  EXPECT_EQ(record_.tab_report, Answer::kNo) << "libvterm does not report its stops";
  EXPECT_EQ(record_.autowrap_found, TerminalRecord::kModeSet);
  EXPECT_EQ(record_.insert_mode_found, TerminalRecord::kModeUnknown) << "nor insert mode";
  EXPECT_EQ(record_.rep_after_utf8, Answer::kYes);
  EXPECT_EQ(record_.rep_to_last_column, Answer::kNo);
  EXPECT_EQ(record_.device_attributes, Answer::kYes);
}
#endif

// A whole conversation: the program opens, the terminal answers in its own
// way, and every answer goes through the decoder into the conversation, as
// the shell wires them.
struct Terminal {
  const char* name;
  // What the terminal sends back for the program's bytes, in pieces.
  std::vector<std::string_view> answers;
  Answer protocol;
  // Whether CSI > 1 u is expected among the bytes sent, the opening and the replies together.
  bool pushed;
  Answer attributes;
};
void PrintTo(const Terminal& c, std::ostream* out) { *out << c.name; }

class WholeConversationTest : public ::testing::TestWithParam<Terminal> {};

TEST_P(WholeConversationTest, OnlyAProtocolTerminalIsPushedAndNoAnswerIsAKey) {
  const Terminal& t = GetParam();
  TerminalRecord record;
  record.facts.smkx = kSmkx;
  record.facts.rmkx = kRmkx;
  Conversation conversation(record);
  KeyDecoder decoder(record);
  std::string sent = Joined(conversation.Opening(80));
  conversation.Asked(Clock::time_point{});
  std::vector<InputEvent> keys;
  std::int64_t now = 0;
  for (std::string_view piece : t.answers) {
    std::vector<TerminalEvent> events;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), now, keys,
                 events);
    for (const TerminalEvent& e : events) {
      if (std::optional<Utterance> reply = conversation.Take(e)) sent += reply->bytes;
    }
    now += 5;
  }
  conversation.Expire(Clock::time_point{} + Conversation::kSilence);
  // A terminal that answered nothing may still answer late, until then.
  conversation.Expire(Clock::time_point{} + Conversation::kLateAnswers);
  // Then the user presses Esc as that terminal sends it, and q.
  const std::string_view esc = record.keyboard_protocol == Answer::kYes ? "\x1b[27u" : "\x1b";
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(esc.data()), esc.size(), now, keys);
  const bool esc_at_once = !decoder.Deadline().has_value();
  decoder.Tick(now + Tokenizer::kEscWaitMs, keys);
  decoder.Feed(reinterpret_cast<const std::uint8_t*>("q"), 1, now + 100, keys);

  EXPECT_EQ(record.keyboard_protocol, t.protocol);
  EXPECT_EQ(record.device_attributes, t.attributes);
  EXPECT_EQ(sent.find("\x1b[>1u") != std::string::npos, t.pushed);
  EXPECT_EQ(testing::Describe(keys, {}), "Esc q") << "no answer was taken as keys";
  EXPECT_EQ(esc_at_once, t.pushed) << "Esc waits only without the protocol";
}

// The split kitty row cuts inside the introducer, the parameters and the number 62. In the garbled
// row x ends an unknown sequence, and the attributes still count despite their empty parameters
// and the cut.
const Terminal kTerminals[] = {
    {"kitty", {"\x1b[?0u\x1b[?62;52c"}, Answer::kYes, true, Answer::kYes},
    {"kitty answers split", {"\x1b[", "?0", "u\x1b[?6", "2;52c"}, Answer::kYes, true, Answer::kYes},
    {"kitty answers with a mode report",
     {"\x1b[?1036;2$y\x1b[?0u\x1b[?62c"},
     Answer::kYes,
     true,
     Answer::kYes},
    {"xterm attributes only",
     {"\x1b[?1036;2$y", "\x1b[?64;1;2;6;9;15;18;21;22c"},
     Answer::kNo,
     false,
     Answer::kYes},
    {"attributes before flags", {"\x1b[?62c\x1b[?1u"}, Answer::kNo, false, Answer::kYes},
    {"silent", {}, Answer::kNo, false, Answer::kNo},
    {"garbled", {"\x1b[?0;;x\x1b[?6", "2;;c"}, Answer::kNo, false, Answer::kYes},
};

INSTANTIATE_TEST_SUITE_P(Terminals, WholeConversationTest, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<Terminal>& param_info) {
                           return testing::NameOf(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir
