// The keyboard modes: what is sent on the way in, after the first picture,
// on an answer, on the way out and on resume; and whole conversations with
// terminals that speak the keyboard protocol, answer only the device
// attributes, or answer nothing.
#include "keyboard_modes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "decoding.h"
#include "emulator.h"
#include "key_decoder.h"

namespace kesmir {
namespace {

constexpr std::string_view kSmkx = "\x1b[?1h\x1b=";
constexpr std::string_view kRmkx = "\x1b[?1l\x1b>";

TerminalEvent Event(TerminalEvent::Kind kind, int flags = 0) {
  TerminalEvent e;
  e.kind = kind;
  e.flags = flags;
  return e;
}

TerminalEvent ModeReport(int mode, int value) {
  TerminalEvent e;
  e.kind = TerminalEvent::Kind::kModeReport;
  e.mode = mode;
  e.value = value;
  return e;
}

class KeyboardModesTest : public ::testing::Test {
 protected:
  KeyboardModesTest() {
    record_.facts.smkx = kSmkx;
    record_.facts.rmkx = kRmkx;
  }
  TerminalRecord record_;
  KeyboardModes modes_{record_};
};

TEST_F(KeyboardModesTest, EnterSetsKeypadModeAndSavesThenSetsMetaSendsEscape) {
  EXPECT_EQ(testing::Printable(modes_.Enter()),
            testing::Printable("\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036$p\x1b[?1036h"));
  record_.facts.smkx.clear();
  EXPECT_EQ(modes_.Enter(), "\x1b[?1036s\x1b[?1036$p\x1b[?1036h") << "no smkx: none sent";
}

TEST_F(KeyboardModesTest, QueriesAskForTheProtocolThenTheAttributes) {
  // The cursor is saved first: where CSI ? u is taken as "restore the
  // cursor" (st), it restores what is there already.
  EXPECT_EQ(modes_.Queries(),
            "\x1b"
            "7\x1b[?u\x1b[c");
  EXPECT_EQ(record_.keyboard_protocol, Answer::kAwaited);
}

TEST_F(KeyboardModesTest, FlagsBeforeAttributesPushTheProtocolOnce) {
  modes_.Queries();
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 0)), "\x1b[>1u");
  EXPECT_EQ(record_.keyboard_protocol, Answer::kYes);
  EXPECT_EQ(record_.keyboard_flags, 0);
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 1)), "") << "repeated";
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kDeviceAttributes)), "");
  EXPECT_EQ(record_.keyboard_protocol, Answer::kYes);
  EXPECT_TRUE(record_.attributes_answered);
}

TEST_F(KeyboardModesTest, AttributesAloneOrFirstMeanNoProtocol) {
  modes_.Queries();
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kDeviceAttributes)), "");
  EXPECT_EQ(record_.keyboard_protocol, Answer::kNo);
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 1)), "") << "too late";
  EXPECT_EQ(record_.keyboard_protocol, Answer::kNo);
}

TEST_F(KeyboardModesTest, FlagsNeverAskedForPushNothing) {
  EXPECT_EQ(modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 1)), "");
  EXPECT_EQ(record_.keyboard_protocol, Answer::kNotAsked);
}

TEST_F(KeyboardModesTest, LeavePopsFirstThenRestoresMetaThenKeypad) {
  EXPECT_EQ(modes_.Leave(), std::string("\x1b[?1036r") + std::string(kRmkx)) << "no protocol";
  modes_.Queries();
  modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 0));
  EXPECT_EQ(modes_.Leave(), std::string("\x1b[<u\x1b[?1036r") + std::string(kRmkx));
  record_.facts.rmkx.clear();
  EXPECT_EQ(modes_.Leave(), "\x1b[<u\x1b[?1036r") << "no rmkx: none sent";
}

// A terminal without XTSAVE / XTRESTORE is still handed metaSendsEscape
// back: the mode report asked for before setting it tells how it was.
TEST_F(KeyboardModesTest, MetaSendsEscapeFoundResetIsResetOnTheWayOut) {
  modes_.OnAnswer(ModeReport(1036, 2));
  modes_.OnAnswer(ModeReport(1036, 1));  // the second report is after our own set
  EXPECT_EQ(modes_.Leave(), std::string("\x1b[?1036r\x1b[?1036l") + std::string(kRmkx));
  TerminalRecord found_set;
  KeyboardModes set_modes(found_set);
  set_modes.OnAnswer(ModeReport(1036, 1));
  set_modes.OnAnswer(ModeReport(1, 2));  // another mode: not ours
  EXPECT_EQ(set_modes.Leave(), "\x1b[?1036r");
}

TEST_F(KeyboardModesTest, ResumeEntersAgainAndPushesAgain) {
  EXPECT_EQ(modes_.Resume(), modes_.Enter());
  modes_.Queries();
  modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 0));
  EXPECT_EQ(modes_.Resume(), modes_.Enter() + "\x1b[>1u");
}

// Every byte the modes send, in an emulator that knows only some of them:
// nothing is printed, the cursor and the cells stay where they were.
TEST_F(KeyboardModesTest, AnEmulatorShowsNothingOfTheModes) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  testing::Emulator emulator(80, 25);
  emulator.Feed("\x1b[5;10Habc");
  modes_.Queries();
  modes_.OnAnswer(Event(TerminalEvent::Kind::kKeyboardFlags, 0));
  modes_.OnAnswer(ModeReport(1036, 2));
  emulator.Feed(modes_.Enter() + modes_.Queries() + modes_.Leave() + modes_.Resume() +
                modes_.Leave());
  EXPECT_EQ(emulator.RowText(5).substr(0, 12), "         abc");
  EXPECT_EQ(emulator.RowText(5).find_first_not_of(' ', 12), std::string::npos);
  EXPECT_EQ(emulator.CursorColumn(), 13);
  EXPECT_EQ(emulator.CursorRow(), 5);
}

// A whole conversation: the program enters, sends its first picture and
// the queries, the terminal answers in its own way, and every answer goes
// through the decoder into the modes, as the shell wires them.
struct Terminal {
  const char* name;
  // What the terminal sends back for the program's bytes, in pieces.
  std::vector<std::string_view> answers;
  Answer protocol;
  bool pushed;
  bool attributes;
};
void PrintTo(const Terminal& c, std::ostream* out) { *out << c.name; }

class ConversationTest : public ::testing::TestWithParam<Terminal> {};

TEST_P(ConversationTest, OnlyAProtocolTerminalIsPushedAndEveryModeIsHandedBack) {
  const Terminal& t = GetParam();
  TerminalRecord record;
  record.facts.smkx = kSmkx;
  record.facts.rmkx = kRmkx;
  KeyboardModes modes(record);
  KeyDecoder decoder(record);
  std::string sent = modes.Enter();
  sent += "<first picture>";
  sent += modes.Queries();
  std::vector<InputEvent> keys;
  std::int64_t now = 0;
  for (std::string_view piece : t.answers) {
    std::vector<TerminalEvent> events;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), now, keys,
                 events);
    for (const TerminalEvent& e : events) sent += modes.OnAnswer(e);
    now += 5;
  }
  // Then the user presses Esc as that terminal sends it, and q.
  const std::string_view esc = record.keyboard_protocol == Answer::kYes ? "\x1b[27u" : "\x1b";
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(esc.data()), esc.size(), now, keys);
  const bool esc_at_once = !decoder.Deadline().has_value();
  decoder.Tick(now + KeyDecoder::kEscWaitMs, keys);
  decoder.Feed(reinterpret_cast<const std::uint8_t*>("q"), 1, now + 100, keys);

  EXPECT_EQ(record.keyboard_protocol, t.protocol);
  EXPECT_EQ(record.attributes_answered, t.attributes);
  EXPECT_EQ(sent.find("\x1b[>1u") != std::string::npos, t.pushed);
  EXPECT_EQ(testing::Describe(keys, {}), "C27 C113") << "no answer was taken as keys";
  EXPECT_EQ(esc_at_once, t.pushed) << "Esc waits only without the protocol";
  const std::string leave = modes.Leave();
  EXPECT_EQ(leave.starts_with("\x1b[<u"), t.pushed);
  EXPECT_TRUE(leave.ends_with(kRmkx));
}

const Terminal kTerminals[] = {
    {"kitty", {"\x1b[?0u\x1b[?62;52c"}, Answer::kYes, true, true},
    {"kitty answers split", {"\x1b[", "?0", "u\x1b[?6", "2;52c"}, Answer::kYes, true, true},
    {"kitty answers with a mode report",
     {"\x1b[?1036;2$y\x1b[?0u\x1b[?62c"},
     Answer::kYes,
     true,
     true},
    {"xterm attributes only",
     {"\x1b[?1036;2$y", "\x1b[?64;1;2;6;9;15;18;21;22c"},
     Answer::kNo,
     false,
     true},
    {"attributes before flags", {"\x1b[?62c\x1b[?1u"}, Answer::kNo, false, true},
    {"silent", {}, Answer::kAwaited, false, false},
    {"garbled", {"\x1b[?0;;x\x1b[?6", "2;;c"}, Answer::kNo, false, true},
};

INSTANTIATE_TEST_SUITE_P(Terminals, ConversationTest, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<Terminal>& param_info) {
                           return testing::NameOf(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir
