// LinuxTerminal on a pseudo-terminal: raw modes and handing them back, keys
// in order through delays, the end of input, Ctrl-C, resizing, the picture
// as an emulator sees it, a terminal that stops reading or answers nothing,
// and output on a terminal of its own.
#include "linux_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "emulator.h"
#include "kesmir/pc_keyboard.h"
#include "pty_drain.h"
#include "screen_test.h"
#include "visible.h"

namespace kesmir {
namespace {

const TerminalProfile kProfile{ColorMode::k16, GlyphMode::kUnicode, true, false, false};

class LinuxTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_EQ(tcgetattr(slave_, &found_), 0);
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  void Open(const TerminalOptions& choices = {}) {
    std::string why_not;
    terminal_ =
        LinuxTerminal::Open(why_not, LinuxTerminal::Options{slave_, slave_, kProfile, choices});
    ASSERT_NE(terminal_, nullptr) << why_not;
  }
  // Opens it as a terminal that answers the device attributes alone: the
  // first picture then waits for nothing.
  void OpenAnswered() {
    Open();
    Type("\x1b[?62c");
    WaitForTheAttributes();
    ASSERT_EQ(terminal_->record().device_attributes, Answer::kYes);
  }
  // Lets the terminal take in what was typed until the device attributes
  // have come: delays that follow one another keep to one schedule, so a
  // single short one may be over before it begins.
  void WaitForTheAttributes() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (terminal_->record().device_attributes != Answer::kYes &&
           std::chrono::steady_clock::now() < end)
      terminal_->Sleep(5);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the terminal has written so far.
  std::string Drain() const { return testing::ReadAvailable(master_); }

  Key NextKey() {
    const InputEvent event = terminal_->NextInput();
    EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
    return event.key;
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
  std::unique_ptr<LinuxTerminal> terminal_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST(LinuxTerminalOpenTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string why_not;
  EXPECT_EQ(LinuxTerminal::Open(why_not, LinuxTerminal::Options{fds[0], fds[1], kProfile}),
            nullptr);
  EXPECT_EQ(why_not, "standard input and output must be a terminal");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(LinuxTerminalTest, OnlyOneIsOpenAtATime) {
  Open();
  std::string why_not;
  EXPECT_EQ(LinuxTerminal::Open(why_not, LinuxTerminal::Options{slave_, slave_, kProfile}),
            nullptr);
  EXPECT_FALSE(why_not.empty());
}

TEST_F(LinuxTerminalTest, SetsRawModesAndHandsTheFoundOnesBack) {
  const int flags = fcntl(slave_, F_GETFL);
  Open();
  termios raw;
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_lflag & ISIG, 0u) << "Ctrl-C, Ctrl-Z and Ctrl-\\ come in as bytes";
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_NE(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0) << "no write may block";

  Drain();
  terminal_->HandBack();
  termios back;
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_TRUE(SameModes(back, found_));
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags) << "file status flags as found";
  const std::string leave = Drain();
  EXPECT_NE(leave.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(leave.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(leave.find("\x1b[25H\x1b[2K"), std::string::npos) << "row 25 handed back blank";
  terminal_->HandBack();
  EXPECT_EQ(Drain(), "") << "handing back twice sends nothing more";
}

TEST_F(LinuxTerminalTest, KeysTypedDuringADelayWaitInOrder) {
  Open();
  Type("ab\x1b[B");
  const auto start = std::chrono::steady_clock::now();
  terminal_->Sleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30))
      << "a key does not cut a delay short";
  EXPECT_EQ(terminal_->keys_waiting(), 3u) << "the delay took the keys in";
  Type("c\r");
  EXPECT_EQ(NextKey(), Key::Char('a'));
  EXPECT_EQ(NextKey(), Key::Char('b'));
  EXPECT_EQ(NextKey(), Key::Extended(scan::kDown));
  EXPECT_EQ(NextKey(), Key::Char('c'));
  EXPECT_EQ(NextKey(), Key::Char(keycode::kEnter)) << "CR is Enter, not turned into LF";
}

TEST_F(LinuxTerminalTest, EndOfInputEndsTheWait) {
  Open();
  Type("x");
  terminal_->Sleep(5);  // takes the key in; a hangup would discard it in the tty
  close(master_);
  master_ = -1;
  EXPECT_EQ(NextKey(), Key::Char('x')) << "what was read comes first";
  EXPECT_EQ(terminal_->NextInput().kind, InputEvent::Kind::kEndOfInput);
  EXPECT_EQ(terminal_->NextInput().kind, InputEvent::Kind::kEndOfInput) << "and stays ended";
}

TEST_F(LinuxTerminalTest, InterruptIsCtrlBreakAndDiscardsWaitingKeys) {
  Open();
  Type("xyz");
  terminal_->Sleep(5);
  EXPECT_FALSE(terminal_->BreakPending());
  raise(SIGINT);
  EXPECT_TRUE(terminal_->BreakPending());
  EXPECT_EQ(terminal_->NextInput().kind, InputEvent::Kind::kBreak);
  EXPECT_FALSE(terminal_->BreakPending());
  EXPECT_EQ(terminal_->keys_waiting(), 0u);
  Type("k");
  EXPECT_EQ(NextKey(), Key::Char('k'));
}

TEST_F(LinuxTerminalTest, InterruptCutsADelayShort) {
  Open();
  raise(SIGINT);
  terminal_->Sleep(60'000);  // returns at once: the break is pending
  EXPECT_TRUE(terminal_->BreakPending());
  terminal_->TakeBreak();
}

TEST_F(LinuxTerminalTest, TheInterruptCharacterIsCtrlBreak) {
  Open();
  Type("ab\x03");
  EXPECT_EQ(terminal_->NextInput().kind, InputEvent::Kind::kBreak);
  EXPECT_EQ(terminal_->keys_waiting(), 0u) << "the keys before it go";
}

// Taken as a key, Ctrl-Break empties the type-ahead and takes its place,
// by the tty's character as by the signal; a delay goes on.
TEST_F(LinuxTerminalTest, CtrlBreakTakenAsAKeyComesAfterTheKeysBeforeItGo) {
  Open(TerminalOptions{.on_break = BreakAction::kKey});
  Type(
      "ab\x03"
      "c");
  EXPECT_EQ(NextKey(), pc::kCtrlBreak);
  EXPECT_EQ(NextKey(), Key::Char('c')) << "typed after it: kept";
  Type("xyz");
  raise(SIGINT);
  const auto start = std::chrono::steady_clock::now();
  terminal_->Sleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_FALSE(terminal_->BreakPending()) << "nothing for the console to act on";
  EXPECT_EQ(terminal_->keys_waiting(), 1u);
  EXPECT_EQ(NextKey(), pc::kCtrlBreak);
}

TEST_F(LinuxTerminalTest, NextInputWithinWaitsNoLongerThanItIsTold) {
  OpenAnswered();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal_->NextInputWithin(40), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(40));
  EXPECT_LT(waited, std::chrono::seconds(1));
  Type("q");
  const std::optional<InputEvent> event = terminal_->NextInputWithin(5000);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->key, Key::Char('q'));
  EXPECT_EQ(terminal_->NextInputWithin(0), std::nullopt);
  raise(SIGINT);
  const std::optional<InputEvent> ended = terminal_->NextInputWithin(0);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->kind, InputEvent::Kind::kBreak);
}

// The screen before, kept on the terminal's second screen: smcup is the
// first byte sent and rmcup the last of the hand-back; without the second
// screen, the hand-back leaves an empty screen.
TEST_F(LinuxTerminalTest, TheScreenBeforeComesBackAtTheEnd) {
  struct Case {
    const char* term;
    bool second_screen;
  };
  for (const Case& c : {Case{"xterm-256color", true}, Case{"vt100", false}}) {
    SCOPED_TRACE(c.term);
    setenv("TERM", c.term, 1);
    Open(TerminalOptions{.at_end = ScreenAtEnd::kScreenBefore});
    Type("\x1b[?62c");
    WaitForTheAttributes();
    const std::string opening = Drain();
    terminal_->HandBack();
    const std::string leave = Drain();
    const std::string rmcup = terminal_->record().facts.rmcup;
    terminal_.reset();
    if (c.second_screen) {
      EXPECT_TRUE(opening.starts_with("\x1b[?1049h")) << testing::Visible(opening);
      EXPECT_NE(rmcup.find("\x1b[?1049l"), std::string::npos);
      EXPECT_TRUE(leave.ends_with(rmcup)) << testing::Visible(leave);
    } else {
      EXPECT_EQ(opening.find("1049"), std::string::npos) << testing::Visible(opening);
      EXPECT_NE(leave.find("\x1b[H\x1b[2J"), std::string::npos) << testing::Visible(leave);
    }
  }
  unsetenv("TERM");
}

// A terminal that has stopped reading: the picture cannot go, and still a
// signal gets through at once.
TEST_F(LinuxTerminalTest, ATerminalThatDoesNotReadGivesWayToCtrlBreak) {
  Open();
  Screen screens[2];
  for (int i = 0; i < 2; ++i) {
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        screens[i].at(column, row) =
            Cell{static_cast<std::uint8_t>('A' + (row + column + i) % 26),
                 static_cast<std::uint8_t>((row * 7 + column * 3 + i) & 0x7F)};
  }
  std::thread interrupt([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  int presents = 0;
  while (!terminal_->BreakPending() && presents < 100'000) {
    terminal_->Present(screens[presents % 2], CursorState{1, 1, false});
    ++presents;
  }
  interrupt.join();
  EXPECT_TRUE(terminal_->BreakPending());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  terminal_->TakeBreak();
}

TEST_F(LinuxTerminalTest, EndHandsBackAndExitsWithTheStatus) {
  Open();
  EXPECT_EXIT(terminal_->End(7), ::testing::ExitedWithCode(7), "");
  termios back;
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_TRUE(SameModes(back, found_)) << "the child handed the modes back";
}

// Every error line names the program that runs: a read that fails, and the
// hand-back that then cannot set the modes back.
TEST_F(LinuxTerminalTest, ErrorLinesNameTheProgram) {
  EXPECT_EXIT(
      {
        Open(TerminalOptions{.program_name = "tester"});
        close(slave_);
        terminal_->NextInput();
      },
      ::testing::ExitedWithCode(1),
      "^tester: read on the terminal failed: Bad file descriptor\n"
      "tester: cannot hand the terminal back: ");
}

// Recurses until the stack is gone; the padding keeps every frame real.
int Overflow(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Overflow(depth + 1) + pad[0];
}

void CrashOnTheTerminal(int fd) {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::string why_not;
  auto terminal = LinuxTerminal::Open(why_not, LinuxTerminal::Options{fd, fd, kProfile});
  if (!terminal) std::exit(3);
  std::exit(Overflow(0));
}

// The handler runs on a stack of its own, so even a full stack hands the
// terminal back; the process still ends by the fault.
TEST_F(LinuxTerminalTest, EvenAStackOverflowHandsTheTerminalBack) {
  const int flags = fcntl(slave_, F_GETFL);
  EXPECT_EXIT(CrashOnTheTerminal(slave_), ::testing::KilledBySignal(SIGSEGV), "");
  termios back;
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_TRUE(SameModes(back, found_));
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags);
  EXPECT_NE(Drain().find("\x1b[?25h"), std::string::npos) << "the leave bytes went";
}

// Draws on a pty whose other side has gone. The pty is made here, in the
// death test's child: the parent must not keep its master open.
void DrawAfterHangUp() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(2);
  std::string why_not;
  auto terminal = LinuxTerminal::Open(why_not, LinuxTerminal::Options{slave, slave, kProfile});
  if (!terminal) std::exit(3);
  close(master);
  terminal->Present(Screen{}, CursorState{1, 1, true});
  terminal->Sleep(200);  // the first picture goes once its wait for answers is over
  std::exit(4);
}

TEST(LinuxTerminalHangUpTest, AHungUpTerminalEndsTheProgramAsItsSighupWould) {
  EXPECT_EXIT(DrawAfterHangUp(), ::testing::KilledBySignal(SIGHUP), "");
}

// A screen every cell of which differs from the one before.
Screen Busy(int i) {
  Screen screen;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      screen.at(column, row) = Cell{static_cast<std::uint8_t>('A' + (row + column + i) % 26),
                                    static_cast<std::uint8_t>((row * 7 + column * 3 + i) & 0x7F)};
  return screen;
}

// Bytes the terminal has written and the other side has not read.
int Unread(int master) {
  int unread = 0;
  ioctl(master, FIONREAD, &unread);
  return unread;
}

// Presents changing pictures until the terminal, which reads nothing, is
// full: it takes no more, and the program holds what it did not take.
void Fill(LinuxTerminal& terminal, int master) {
  int unchanged = 0;
  for (int i = 0; unchanged < 4; ++i) {
    const int before = Unread(master);
    terminal.Present(Busy(i), {1, 1, false});
    unchanged = Unread(master) == before && before > 0 ? unchanged + 1 : 0;
  }
}

// Keys are read and acted on while the terminal takes no output, and q
// ends the program within the bound Ctrl-C has.
TEST_F(LinuxTerminalTest, KeysComeWhileTheTerminalTakesNoOutput) {
  OpenAnswered();
  Fill(*terminal_, master_);
  Type("\x1b[B\x1b[Bq");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NextKey(), Key::Extended(scan::kDown));
  EXPECT_EQ(NextKey(), Key::Extended(scan::kDown));
  EXPECT_EQ(NextKey(), Key::Char('q'));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_GT(Unread(master_), 0);
}

// A picture the terminal has not taken is replaced by the latest one, and
// the latest one reaches it once it reads again.
TEST_F(LinuxTerminalTest, TheLatestPictureReachesATerminalThatReadsAgain) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  OpenAnswered();
  testing::Emulator emulator(80, 25);
  emulator.Feed(Drain());
  Fill(*terminal_, master_);
  Screen last;
  last.Fill(Cell{'z', testing::Attr(2, 14)});
  terminal_->Present(last, CursorState{5, 6, true});
  // The terminal reads again; the program waits for a key meanwhile.
  std::string shown;
  for (int i = 0; i < 50; ++i) {
    shown += Drain();
    terminal_->Sleep(2);
  }
  shown += Drain();
  emulator.Feed(shown);
  EXPECT_TRUE(testing::ShowsScreen(emulator, last, kProfile));
  EXPECT_EQ(emulator.CursorColumn(), 5);
  EXPECT_EQ(emulator.CursorRow(), 6);
}

// The keyboard protocol's flags come while the terminal takes no output:
// the push waits behind the picture, and a hand-back then sends no pop,
// which would take an entry off the terminal's stack that is not ours.
TEST_F(LinuxTerminalTest, APushThatNeverWentIsNeverPopped) {
  Open();
  terminal_->Sleep(Conversation::kFirstPictureWait.count() + 10);  // pictures go unanswered
  Drain();
  Fill(*terminal_, master_);
  Type("\x1b[?1u\x1b[?62c");
  WaitForTheAttributes();
  ASSERT_EQ(terminal_->record().keyboard_protocol, Answer::kYes);
  terminal_->HandBack();
  const std::string out = Drain() + Drain();
  EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos) << "the push was dropped with the backlog";
  EXPECT_EQ(out.find("\x1b[<u"), std::string::npos) << "so nothing is popped";
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the rest is handed back";
}

TEST_F(LinuxTerminalTest, APushThatWentIsPoppedOnTheWayOut) {
  Open();
  Type("\x1b[?1u\x1b[?62c");
  WaitForTheAttributes();
  ASSERT_EQ(terminal_->record().keyboard_protocol, Answer::kYes);
  EXPECT_NE(Drain().find("\x1b[>1u"), std::string::npos);
  terminal_->HandBack();
  EXPECT_NE(Drain().find("\x1b[<u"), std::string::npos);
}

// A terminal that answers nothing: past the deadline every question is no,
// and Shift+F3 in xterm's form, CSI 1 ; 2 R, is a key again, not a report.
TEST_F(LinuxTerminalTest, SilenceEndsEveryQuestionWithinASecond) {
  Open();
  Type("\x1b[1;2R");
  EXPECT_EQ(terminal_->keys_waiting(), 0u);
  terminal_->Sleep(1100);
  EXPECT_EQ(terminal_->keys_waiting(), 0u) << "taken as the REP probe's report while awaited";
  EXPECT_EQ(terminal_->record().device_attributes, Answer::kNo);
  EXPECT_EQ(terminal_->record().keyboard_protocol, Answer::kNo);
  EXPECT_EQ(terminal_->record().rep_after_utf8, Answer::kNo);
  Type("\x1b[1;2R");
  EXPECT_EQ(NextKey(), Key::Extended(86)) << "Shift+F3";
}

// Nothing asked is left for whoever reads the terminal next: an answer
// that comes just after the program was told to end is read and dropped.
TEST_F(LinuxTerminalTest, AnswersThatComeAtTheEndAreNotLeftForTheShell) {
  Open();
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Type("\x1b[?1036;2$y\x1b[?1;3R\x1b[?1;80R\x1b[?64;1c");
  });
  terminal_->HandBack();
  late.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  char left[64];
  EXPECT_LE(read(slave_, left, sizeof left), 0) << "answers left in the terminal";
}

// Standard output on a terminal of its own gets raw output modes too: a
// line feed that became CR LF would shift the cells.
TEST_F(LinuxTerminalTest, OutputOnAnotherTerminalIsRawThereAndHandedBack) {
  int out_master = -1;
  int out_slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(openpty(&out_master, &out_slave, nullptr, nullptr, &size), 0);
  fcntl(out_master, F_SETFL, fcntl(out_master, F_GETFL) | O_NONBLOCK);
  termios out_found{};
  ASSERT_EQ(tcgetattr(out_slave, &out_found), 0);
  ASSERT_NE(out_found.c_oflag & OPOST, 0u);
  std::string why_not;
  terminal_ = LinuxTerminal::Open(why_not, LinuxTerminal::Options{slave_, out_slave, kProfile});
  ASSERT_NE(terminal_, nullptr) << why_not;
  termios during{};
  ASSERT_EQ(tcgetattr(out_slave, &during), 0);
  EXPECT_EQ(during.c_oflag & OPOST, 0u) << "output as sent";
  if (testing::kHaveLibvterm) {
    Type("\x1b[?62c");
    terminal_->Sleep(5);
    Screen screen;
    screen.Fill(Cell{' ', testing::Attr(1, 7)});
    for (int row = 1; row <= 24; ++row)
      testing::Paint(screen, row, row, "\\", testing::Attr(4, 15));
    terminal_->Present(screen, CursorState{1, 1, false});
    testing::Emulator emulator(80, 25);
    emulator.Feed(testing::ReadAvailable(out_master));
    EXPECT_TRUE(testing::ShowsScreen(emulator, screen, kProfile));
  }
  terminal_->HandBack();
  termios back{};
  ASSERT_EQ(tcgetattr(out_slave, &back), 0);
  EXPECT_TRUE(SameModes(back, out_found)) << "the output terminal's modes as found";
  terminal_.reset();
  close(out_master);
  close(out_slave);
}

TEST_F(LinuxTerminalTest, PresentShowsThePictureAndRingsTheBell) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  OpenAnswered();
  Screen screen;
  screen.Fill(Cell{177, testing::Attr(1, 15)});
  testing::Paint(screen, 3, 4, "Hello", testing::Attr(7, 1));
  terminal_->Bell();
  terminal_->Present(screen, CursorState{8, 4, true});
  testing::Emulator emulator(80, 25);
  emulator.Feed(Drain());
  EXPECT_TRUE(testing::ShowsScreen(emulator, screen, kProfile));
  EXPECT_EQ(emulator.CursorColumn(), 8);
  EXPECT_EQ(emulator.CursorRow(), 4);
  EXPECT_EQ(emulator.bells(), 1);
  terminal_->Present(screen, CursorState{8, 4, true});
  EXPECT_EQ(Drain(), "") << "nothing changed, nothing sent";
}

TEST_F(LinuxTerminalTest, ResizeShowsTheNoticeAndThenThePictureAgain) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  OpenAnswered();
  Screen screen;
  screen.Fill(Cell{'#', testing::Attr(1, 15)});
  terminal_->Present(screen, CursorState{1, 1, false});
  testing::Emulator emulator(80, 25);
  emulator.Feed(Drain());

  winsize small{};
  small.ws_col = 40;
  small.ws_row = 10;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  raise(SIGWINCH);
  terminal_->BreakPending();  // any call serves the signal
  emulator.Resize(40, 10);
  emulator.Feed(Drain());
  EXPECT_NE(emulator.RowText(5).find("Terminal 40x10 is too small"), std::string::npos)
      << emulator.RowText(5);
  EXPECT_EQ(terminal_->renderer().layout(), Renderer::Layout::kNotice);

  winsize whole{};
  whole.ws_col = 80;
  whole.ws_row = 25;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &whole), 0);
  raise(SIGWINCH);
  terminal_->Sleep(1);
  emulator.Resize(80, 25);
  emulator.Feed(Drain());
  EXPECT_TRUE(testing::ShowsScreen(emulator, screen, kProfile));
}

}  // namespace
}  // namespace kesmir
