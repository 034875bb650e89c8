// The conversation with the terminal, against a terminal played on a pty
// that answers late, split or never, stops reading, or sits behind a parent
// that blocks every signal: nothing asked is left for the shell, an answer
// is never read as keys, keys act while the output waits, a pop never goes
// without its push, every leave byte goes, and nothing the questions draw
// is ever seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "emulator.h"
#include "pty_harness.h"
#include "scratch_dir.h"
#include "xterm_answers.h"

namespace kesmir::e2e {
namespace {

constexpr const char* kAttributes = "\x1b[?62;22c";

// A terminal whose every answer the test plays.
PtySetup Played() {
  PtySetup setup;
  setup.answer_attributes = false;
  return setup;
}

// ---------------------------------------------- answers after the end

// The ways out while the answers are still on their way: each, taken
// 20 ms after the questions, hands the terminal back only once the answers
// came, up to the deadline for silence, and leaves none of them for
// whoever reads the terminal next (the tty would echo them under the
// picture, and the shell read `1;2c` as a command).
struct WayOut {
  const char* name;
  std::string keys;  // typed, or
  int signal;        // sent
};
struct LateCase {
  WayOut way;
  int answers_ms;  // when the answers come, after the questions
};
void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.way.name << ", the answers after " << c.answers_ms << " ms";
}

class LateAnswersTest : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateAnswersTest, AreNotLeftForTheShell) {
  const LateCase& c = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  const Clock::time_point asked = Clock::now();
  std::this_thread::sleep_until(asked + milliseconds(20));
  if (!c.way.keys.empty()) program.Type(c.way.keys);
  if (c.way.signal != 0) kill(program.pid(), c.way.signal);
  std::this_thread::sleep_until(asked + milliseconds(c.answers_ms));
  program.Type(std::string("\x1b[?1036;2$y\x1b[?2026;0$y\x1b[?1;3;1R\x1b[?1;80;1R") + kAttributes);
  const std::optional<int> status = program.Wait();
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(::testing::PrintToString(program.LeftForTheNextReader()), ::testing::PrintToString(""))
      << "answers left for the shell";
  EXPECT_EQ(program.Modes(), program.modes_before());
}

std::vector<LateCase> LateCases() {
  const WayOut ways[] = {
      {"Quit", "q", 0},
      {"CtrlC", "\x03", 0},
      {"CtrlBackslash", "\x1c", 0},
      {"Abort", "", SIGABRT},
      {"BrokenPipe", "", SIGPIPE},
      {"Terminate", "", SIGTERM},
      {"HangUpSignal", "", SIGHUP},
      {"User1", "", SIGUSR1},
      {"Alarm", "", SIGALRM},
      {"Segfault", "", SIGSEGV},
  };
  std::vector<LateCase> cases;
  for (const WayOut& way : ways)
    for (const int answers_ms : {40, 250, 900}) cases.push_back({way, answers_ms});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(WaysOut, LateAnswersTest, ::testing::ValuesIn(LateCases()),
                         [](const ::testing::TestParamInfo<LateCase>& param_info) {
                           return std::string(param_info.param.way.name) + "_After" +
                                  std::to_string(param_info.param.answers_ms) + "ms";
                         });

// ------------------------------------------------- the probes' glyphs

// The questions draw (the probes' glyphs, and in some terminals the last
// byte of a question they do not know) and erase it in the same write:
// whether the answers come late or never, and whether the program ends
// before its first picture, the screen shows only what was there and
// blanks, never a glyph of the questions. The played terminal is libvterm,
// over a screen the shell filled.
struct GlyphCase {
  const char* name;
  int signal;         // sent in the first picture's wait, or 0
  std::string keys;   // typed in that wait instead
  bool answers_late;  // xterm's answers after 200 ms, else none
};
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class ProbeGlyphsTest : public ::testing::TestWithParam<GlyphCase> {};

// The first cell that shows anything but what the shell left (its lines of
// h, its prompt) and blanks, once `output` has gone over that screen; empty
// where there is none.
std::string GlyphOfTheQuestions(const std::string& output) {
  testing::Emulator screen(80, 25);
  for (int row = 1; row <= 25; ++row)
    screen.Feed("\x1b[" + std::to_string(row) + "H" + std::string(80, 'h'));
  screen.Feed("\x1b[25H$ ");
  screen.Feed(output);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (const char32_t g = screen.GlyphAt(column, row); g != U'h' && g != U' ' && g != U'$')
        return "(" + std::to_string(column) + "," + std::to_string(row) + ")";
  return {};
}

TEST_P(ProbeGlyphsTest, AreNeverSeen) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  const GlyphCase& c = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  program.ReadUntil([] { return false; }, milliseconds(5));  // the first picture waits
  EXPECT_EQ(GlyphOfTheQuestions(program.output()), "") << "once the questions are out";
  if (c.signal != 0) kill(program.pid(), c.signal);
  if (!c.keys.empty()) program.Type(c.keys);
  if (c.answers_late) {
    std::this_thread::sleep_for(milliseconds(200));
    testing::XtermReportsSent sent;
    program.Type(testing::XtermAnswers(program.output(), 0, sent));
    ASSERT_TRUE(program.WaitForMenu());
    program.Type("q");
  }
  ASSERT_TRUE(program.Wait());
  EXPECT_EQ(program.Modes(), program.modes_before());
  // Ended before its first picture, the program leaves the shell's screen.
  if (!c.answers_late) {
    EXPECT_EQ(GlyphOfTheQuestions(program.output()), "") << "at the end";
  }
}

const GlyphCase kGlyphCases[] = {
    {"TerminatedInTheWait", SIGTERM, "", false},
    {"QuitCharacterInTheWait", 0, "\x1c", false},
    {"AnswersComeLate", 0, "", true},
};

INSTANTIATE_TEST_SUITE_P(Ends, ProbeGlyphsTest, ::testing::ValuesIn(kGlyphCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ----------------------------------------- answers split, Esc before them

// A reply that a slow link splits after its ESC, or after ESC [, is still
// a reply: no Esc runs command A, no Alt+[ and ; open the about screen. The
// oracle: q, typed next, quits the menu.
struct SplitCase {
  const char* name;
  std::string first, rest;
};
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitAnswerTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAnswerTest, IsReadWholeAndNotAsKeys) {
  const SplitCase& c = GetParam();
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  program.Type(c.first);
  std::this_thread::sleep_for(milliseconds(60));  // beyond the wait for a lone Esc
  program.Type(c.rest);
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0, milliseconds(3000))) << "the answer's bytes were taken as keys";
}

const SplitCase kSplits[] = {
    {"AttributesAfterTheirEsc", "\x1b", "[?62;22c"},
    {"AttributesAfterEscBracket", "\x1b[", "?62;22c"},
    {"ModeReportAfterItsEsc", "\x1b", std::string("[?1036;2$y") + kAttributes},
    {"CursorReportAfterItsEsc", "\x1b", std::string("[?1;3;1R") + kAttributes},
};

INSTANTIATE_TEST_SUITE_P(Splits, SplitAnswerTest, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The same at any moment of the first two seconds: the attributes cut
// after their ESC or after ESC [, the rest 90 ms later (as a busy link
// carries them) or after a stall of 0.6 s, before the deadline for silence,
// across it and after it. Many programs at once, each on its own pty, so
// that the moments are the test's and not its length.
TEST(SplitAtAnyMomentTest, AReplyCutInTheFirstTwoSecondsIsNeverKeys) {
  struct Run {
    int cut_ms;  // after the questions
    int gap_ms;
    std::string first, rest;
    PtyProgram program;
    std::optional<Clock::time_point> asked;
    int sent = 0;  // 1 the first piece, 2 the rest, 3 q
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (const int cut_ms : {50, 500, 900, 970, 1000, 1030, 1300, 1700, 1950}) {
    for (const int gap_ms : {90, 600}) {
      if (gap_ms == 600 && cut_ms > 1300) continue;
      for (const std::size_t cut : {1, 2}) {
        auto run = std::make_unique<Run>();
        run->cut_ms = cut_ms;
        run->gap_ms = gap_ms;
        run->first = std::string(kAttributes).substr(0, cut);
        run->rest = std::string(kAttributes).substr(cut);
        ASSERT_TRUE(run->program.Start(Played()));
        runs.push_back(std::move(run));
      }
    }
  }
  const auto step = [](Run& run) {
    run.program.ReadAvailable();
    if (!run.asked && run.program.output().find("\x1b[c") != std::string::npos)
      run.asked = Clock::now();
    if (!run.asked) return false;
    const auto at = std::chrono::duration_cast<milliseconds>(Clock::now() - *run.asked).count();
    const int due[] = {run.cut_ms, run.cut_ms + run.gap_ms, run.cut_ms + run.gap_ms + 300};
    const std::string bytes[] = {run.first, run.rest, "q"};
    for (; run.sent < 3 && at >= due[run.sent]; ++run.sent) run.program.Type(bytes[run.sent]);
    return run.sent == 3;
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        bool all = true;
        for (const auto& run : runs) all = step(*run) && all;  // every run stepped each time
        return all;
      },
      8000, 1));
  for (const auto& run : runs) {
    SCOPED_TRACE(::testing::PrintToString(run->first) + " at " + std::to_string(run->cut_ms) +
                 " ms, the rest " + std::to_string(run->gap_ms) + " ms later");
    EXPECT_TRUE(ExitsWith(run->program, 0, milliseconds(3000))) << "the answer was read as keys";
    EXPECT_EQ(::testing::PrintToString(run->program.LeftForTheNextReader()),
              ::testing::PrintToString(""));
  }
}

// A terminal that sends 8-bit controls (xterm's eightBitControl) answers
// with CSI as 9B and sends Up as 9B 41 and Down as 8F 42, in UTF-8 as in
// ISO-8859-1: the answers are answers and the keys keys. Up (onto Quit),
// Down, Up and Enter then end the program with 0; a 9B or 8F dropped would
// leave A or B to run their commands, an answer read as keys its `;` to
// open the about screen.
class EightBitTerminalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EightBitTerminalTest, AnswersAreAnswersAndKeysAreKeys) {
  PtyProgram program;
  PtySetup setup = Played();
  setup.environment = {std::string("LC_ALL=") + GetParam()};
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(Asked(program));
  program.Type("\x9b?1036;2$y\x9b?2026;0$y\x9b?1;3;1R\x9b?1;80;1R\x9b?64;1;2;6;22c");
  ASSERT_TRUE(program.WaitForMenu());
  program.Type(
      "\x9b"
      "A\x8f"
      "B\x9b"
      "A\r");
  EXPECT_TRUE(ExitsWith(program, 0, milliseconds(3000))) << "8-bit controls read as other keys";
  EXPECT_EQ(::testing::PrintToString(program.LeftForTheNextReader()), ::testing::PrintToString(""));
  EXPECT_EQ(program.Modes(), program.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Locales, EightBitTerminalTest,
                         ::testing::Values("C.UTF-8", "en_US.ISO-8859-1"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           return std::string(param_info.param) == "C.UTF-8" ? "Utf8" : "Latin1";
                         });

// Esc typed just before the answers: the Esc key acts (Enter on the first
// line runs command A), and the answers are answers. Enter, Enter then
// leave command A and its about screen, and q quits.
TEST(EscBeforeTheAnswersTest, IsTheEscKeyAndTheAnswers) {
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  program.Type("\x1b");
  std::this_thread::sleep_for(milliseconds(15));
  program.Type(kAttributes);
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\r");
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("\r");
  ASSERT_TRUE(program.WaitForMenu());
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0, milliseconds(3000))) << "the Esc was lost";
}

// A terminal that answers nothing: within a second every question is no,
// and CSI 1 ; 2 R is Shift+F3 again, which starts the menu's drop (the a
// after it runs nothing); Down ends the drop and q quits.
TEST(SilentTerminalTest, ACursorReportShapedKeyIsAKeyAfterTheDeadline) {
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  ASSERT_TRUE(program.WaitForMenu());
  std::this_thread::sleep_for(milliseconds(1100));
  program.Type("\x1b[1;2R");
  std::this_thread::sleep_for(milliseconds(50));
  program.Type("a\x1b[Bq");
  EXPECT_TRUE(ExitsWith(program, 0, milliseconds(3000))) << "Shift+F3 was taken as a report";
}

// --------------------------------------- a terminal that takes no output

// Keys are read and acted on while the output waits: q, or Down Down and
// Enter on Quit, end the program as promptly as Ctrl-C does.
struct StalledKeys {
  const char* name;
  std::string keys;
};
void PrintTo(const StalledKeys& c, std::ostream* out) { *out << c.name; }

class StalledKeysTest : public ::testing::TestWithParam<StalledKeys> {};

TEST_P(StalledKeysTest, EndTheProgramWithinTheBoundCtrlCHas) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());  // a terminal that answers the attributes
  ASSERT_TRUE(program.WaitForMenu());
  ASSERT_TRUE(program.FillTheTerminal());
  const Clock::time_point typed = Clock::now();
  program.Type(GetParam().keys);
  const std::optional<int> status = program.Wait(milliseconds(3000), false);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - typed).count();
  ASSERT_TRUE(status) << "still running";
  EXPECT_LT(took, 600) << "ms to end";
  RecordProperty("ms_to_end", static_cast<int>(took));
  EXPECT_TRUE(ExitedWith(status, 0));
  EXPECT_EQ(program.Modes(), program.modes_before());
}

const StalledKeys kStalledKeys[] = {
    {"Quit", "q"},
    {"DownDownQuit", "\x1b[B\x1b[Bq"},
    {"EnterOnQuit", "\x1b[A\r"},  // Up from the first line: Quit, the last
};

INSTANTIATE_TEST_SUITE_P(Keys, StalledKeysTest, ::testing::ValuesIn(kStalledKeys),
                         [](const ::testing::TestParamInfo<StalledKeys>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Output stopped by flow control (XOFF at the tty): q still ends it.
TEST(StoppedOutputTest, QuitEndsTheProgramWhileOutputIsStopped) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());  // a terminal that answers the attributes
  ASSERT_TRUE(program.WaitForMenu());
  ASSERT_EQ(tcflow(program.slave(), TCOOFF), 0);
  for (int i = 0; i < 20; ++i) kill(program.pid(), SIGWINCH);
  std::this_thread::sleep_for(milliseconds(50));
  const Clock::time_point typed = Clock::now();
  program.Type("q");
  const std::optional<int> status = program.Wait(milliseconds(3000), false);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - typed).count();
  tcflow(program.slave(), TCOON);
  ASSERT_TRUE(status) << "still running";
  EXPECT_LT(took, 600) << "ms to end";
  EXPECT_TRUE(ExitedWith(status, 0));
}

// The ^C of a Ctrl-Break reaches a terminal that was backed up and reads
// again within the deadline of the last picture.
TEST(StalledBreakTest, TheCaretCReachesATerminalThatReadsAgain) {
  PtyProgram program;
  ASSERT_TRUE(program.Start());  // a terminal that answers the attributes
  ASSERT_TRUE(program.WaitForMenu());
  ASSERT_TRUE(program.FillTheTerminal());
  const std::size_t before = program.output().size();
  program.Type("\x03");
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_TRUE(ExitsWith(program, 255, milliseconds(3000)));
  EXPECT_NE(program.output().find("^C", before), std::string::npos) << "no ^C drawn";
}

// The keyboard protocol's flags arrive while the output is backed up: the
// push waits behind the picture and never goes, so no way out pops.
class PushNeverSentTest : public ::testing::TestWithParam<int> {};

TEST_P(PushNeverSentTest, IsNeverPopped) {
  PtyProgram program;
  ASSERT_TRUE(program.Start(Played()));
  ASSERT_TRUE(Asked(program));
  // The first picture goes unanswered; the flags come within the second
  // the terminal has, once the output is backed up.
  std::this_thread::sleep_for(milliseconds(80));
  ASSERT_TRUE(program.FillTheTerminal());
  ASSERT_LT(Clock::now() - program.started(), milliseconds(800));
  program.Type(std::string("\x1b[?1u") + kAttributes);
  std::this_thread::sleep_for(milliseconds(50));
  if (GetParam() == SIGINT) {
    program.Type("\x03");
  } else {
    kill(program.pid(), GetParam());
  }
  ASSERT_TRUE(program.Wait(milliseconds(3000)));
  program.ReadUntil({}, milliseconds(100));
  const std::string& out = program.output();
  EXPECT_EQ(out.find("\x1b[<u") != std::string::npos, out.find("\x1b[>1u") != std::string::npos)
      << "a pop without its push, or a push without its pop";
  EXPECT_EQ(program.Modes(), program.modes_before());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, PushNeverSentTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "SIG" + SignalWord(param_info.param);
                         });

// A crash at any moment of the first milliseconds, while a terminal that
// speaks the protocol answers at once: a pop goes only with its push.
TEST(EarlyCrashTest, PopsOnlyWhatWasPushed) {
  std::mt19937 random(17);
  for (int run = 0; run < 120; ++run) {
    PtyProgram program;
    ASSERT_TRUE(program.Start(Played()));
    std::uniform_int_distribution<int> delay_us(0, 6000);
    const Clock::time_point crash_at = Clock::now() + std::chrono::microseconds(delay_us(random));
    bool answered = false;
    while (Clock::now() < crash_at) {
      program.ReadAvailable();
      if (!answered && program.output().find("\x1b[c") != std::string::npos) {
        program.Type(std::string("\x1b[?1u") + kAttributes);
        answered = true;
      }
    }
    kill(program.pid(), SIGSEGV);
    ASSERT_TRUE(program.Wait(milliseconds(3000)));
    const std::string& out = program.output();
    const std::size_t push = out.find("\x1b[>1u");
    const std::size_t pop = out.find("\x1b[<u");
    EXPECT_TRUE(pop == std::string::npos || (push != std::string::npos && push < pop))
        << "run " << run << ": a pop without its push";
    EXPECT_EQ(program.Modes(), program.modes_before()) << "run " << run;
  }
}

// --------------------------------------------- a parent's signal mask

// Started with every signal blocked (a parent's mask outlives exec), the
// program still repaints on a resize and ends by the signals it handles.
class BlockedByTheParentTest : public ::testing::TestWithParam<int> {};

TEST_P(BlockedByTheParentTest, TheSignalStillWorks) {
  PtyProgram program;
  PtySetup setup;
  setup.block_all_signals = true;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  const std::size_t before = program.output().size();
  kill(program.pid(), SIGWINCH);
  EXPECT_TRUE(program.ReadUntil([&] { return program.output().size() > before + 1000; }))
      << "no repaint on a resize";
  ASSERT_TRUE(program.WaitForMenu());
  kill(program.pid(), GetParam());
  const std::optional<int> status = program.Wait();
  EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam())
      << Describe(status);
  EXPECT_EQ(program.Modes(), program.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedByTheParentTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "SIG" + SignalWord(param_info.param);
                         });

// In a job-control shell's process group of its own, SIGTSTP stops it and
// it stays stopped, though its parent blocked the signal.
TEST(BlockedByTheParentStopTest, SigtstpStopsAndItStaysStopped) {
  PtyProgram program;
  PtySetup setup;
  setup.block_all_signals = true;
  setup.own_session = false;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  kill(program.pid(), SIGTSTP);
  const std::optional<int> stopped = program.Wait(milliseconds(3000), true, WUNTRACED);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped)) << Describe(stopped);
  std::this_thread::sleep_for(milliseconds(200));
  const std::optional<ProcStat> stat = ReadProcStat(program.pid());
  EXPECT_TRUE(stat && stat->state == 'T') << "taken again at once";
  kill(program.pid(), SIGCONT);
  kill(program.pid(), SIGTERM);
  program.Wait();
}

// ------------------------------------------- two terminals, long bytes

// Standard input on one terminal and standard output on another: the
// output terminal gets raw output modes too, and back as found.
TEST(TwoTerminalsTest, TheOutputTerminalIsRawAndHandedBack) {
  int out_master = -1;
  int out_slave = -1;
  ASSERT_EQ(openpty(&out_master, &out_slave, nullptr, nullptr, nullptr), 0);
  fcntl(out_master, F_SETFL, fcntl(out_master, F_GETFL) | O_NONBLOCK);
  PtyProgram program;
  const std::string out_before = program.Modes(out_slave);
  PtySetup setup = Played();
  setup.output_fd = out_slave;
  ASSERT_TRUE(program.Start(setup));
  std::string shown;
  const auto read_out = [&] { testing::ReadAvailable(out_master, shown); };
  ASSERT_TRUE(WaitUntil(
      [&] {
        read_out();
        return shown.find("\x1b[c") != std::string::npos;
      },
      5000, 2));
  program.Type(kAttributes);
  ASSERT_TRUE(WaitUntil(
      [&] {
        read_out();
        return shown.size() > 2000 && program.WaitingForKey();
      },
      5000, 2));
  termios during{};
  ASSERT_EQ(tcgetattr(out_slave, &during), 0);
  EXPECT_EQ(during.c_oflag & OPOST, 0u) << "output processing left on";
  program.Type("q");
  EXPECT_TRUE(ExitsWith(program, 0, milliseconds(3000)));
  read_out();
  EXPECT_EQ(program.Modes(out_slave), out_before) << "the output terminal's modes as found";
  EXPECT_EQ(program.Modes(), program.modes_before());
  close(out_master);
  close(out_slave);
}

// A terminfo entry whose rmkx is 1.6 KB: every way out sends all of it.
class LongLeaveTest : public ::testing::TestWithParam<int> {};

TEST_P(LongLeaveTest, EveryLeaveByteGoes) {
  if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic not found";
  const testing::ScratchDir scratch("terminfo");
  const std::filesystem::path& dir = scratch.path();
  ASSERT_FALSE(dir.empty()) << "cannot make a scratch folder";
  std::string rmkx = "\\E[?1l\\E>";
  for (int i = 0; i < 530; ++i) rmkx += "\\E[m";
  std::ofstream(dir / "long.src") << "kesmir-long|rmkx of 1.6 KB,\n"
                                  << "\trmkx=" << rmkx << ", use=xterm-256color,\n";
  ASSERT_EQ(std::system(("tic -x -o " + dir.string() + " " + (dir / "long.src").string() +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  PtyProgram program;
  PtySetup setup;
  setup.environment = {"TERMINFO=" + dir.string(), "TERM=kesmir-long"};
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu());
  if (GetParam() == 0) {
    program.Type("q");
  } else {
    kill(program.pid(), GetParam());
  }
  ASSERT_TRUE(program.Wait());
  program.ReadUntil({}, milliseconds(100));
  std::string bytes = "\x1b[?1l\x1b>";
  for (int i = 0; i < 530; ++i) bytes += "\x1b[m";
  EXPECT_NE(program.output().rfind(bytes), std::string::npos) << "rmkx cut short";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, LongLeaveTest, ::testing::Values(0, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return param_info.param == 0 ? std::string("Quit")
                                                        : "SIG" + SignalWord(param_info.param);
                         });

}  // namespace
}  // namespace kesmir::e2e
