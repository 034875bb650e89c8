// The backend on a tty: its parts tied by one loop to the keys, the picture
// and the conversation.
#include "linux_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kesmir/pc_keyboard.h"
#include "key_table.h"

namespace kesmir {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_open{false};

// Whoever ends the program without End (a call to exit elsewhere) still
// hands the terminal back.
void HandBackAtExit() {
  TtyFailure ignored;
  hand_back::HandBack(true, ignored);
}

timespec ToTimespec(Clock::duration left) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(left, Clock::duration::zero()))
          .count();
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Why the terminal could not be taken, in one line.
std::string TtyError(const char* doing, const TtyFailure& failure) {
  return std::string("cannot ") + doing + ": " + failure.what + ": " + std::strerror(failure.error);
}

// The program's name as the notice and the error lines give it: the name
// it chose, or the one it was started by; printable ASCII only, so that no
// name can send the terminal a control.
std::string ProgramName(const std::string& chosen) {
  constexpr std::size_t kLongest = 64;
  std::string name = chosen.empty() ? program_invocation_short_name : chosen;
  if (name.empty()) name = kDefaultProgramName;
  name.resize(std::min(name.size(), kLongest));
  for (char& c : name) {
    if (c < '!' || c > '~') c = '?';
  }
  return name;
}

// What stays at the end, as far as the terminal can keep it.
EndScreen EndScreenFor(ScreenAtEnd wanted, const TerminalFacts& facts) {
  if (wanted == ScreenAtEnd::kLastPicture) return EndScreen::kLastPicture;
  const bool second_screen = !facts.smcup.empty() && !facts.rmcup.empty();
  return second_screen ? EndScreen::kScreenBefore : EndScreen::kEmpty;
}

std::optional<Clock::time_point> Earlier(std::optional<Clock::time_point> a,
                                         std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Whether the address space has room for all that a session adds to it
// from here on (0.14 MB measured, to the end of the help animation) three
// times over. The C libraries read at start fail badly where memory runs
// out (ncurses crashes in setupterm under ulimit -v): such a start is
// refused first. The room is only reserved, never touched.
bool RoomToRun() {
  constexpr std::size_t kRoom = std::size_t{512} << 10;
  void* room = mmap(nullptr, kRoom, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kRoom);
  return true;
}

}  // namespace

std::unique_ptr<LinuxTerminal> LinuxTerminal::Open(std::string& why_not, Options options) {
  if (!isatty(options.input_fd) || !isatty(options.output_fd)) {
    why_not = "standard input and output must be a terminal";
    return nullptr;
  }
  if (!RoomToRun()) {
    why_not = "not enough memory to start";
    return nullptr;
  }
  TerminalRecord record;
  const TerminalOptions& choices = options.choices;
  record.facts = GatherTerminalFacts(KeyTable::CapabilityNames(),
                                     choices.locale == LocaleSource::kEnvironment);
  record.program_name = ProgramName(choices.program_name);
  record.end_screen = EndScreenFor(choices.at_end, record.facts);
  if (options.profile) {
    record.profile = *options.profile;
  } else {
    if (std::optional<std::string> reason = UnusableTerminal(record.facts)) {
      why_not = *reason;
      return nullptr;
    }
    record.profile = ChooseProfile(record.facts);
  }
  if (g_open.exchange(true)) {
    why_not = "the terminal is already in use by this program";
    return nullptr;
  }
  std::unique_ptr<LinuxTerminal> terminal(new LinuxTerminal(options, record));
  if (!terminal->Start(why_not)) return nullptr;  // the destructor undoes the rest
  return terminal;
}

LinuxTerminal::LinuxTerminal(const Options& options, TerminalRecord record)
    : in_fd_(options.input_fd),
      out_fd_(options.output_fd),
      on_break_(options.choices.on_break),
      record_(std::move(record)),
      conversation_(record_),
      writer_(options.output_fd),
      renderer_(record_) {}

bool LinuxTerminal::Start(std::string& why_not) {
  hand_back::SetProgramName(record_.program_name);
  if (!guard_.Install(hand_back::OnEndingSignal, why_not)) return false;
  static const bool at_exit_registered = std::atexit(HandBackAtExit) == 0;
  (void)at_exit_registered;
  // The modes to hand back are the ones found in the foreground: in the
  // background they are the shell's.
  if (WaitForForeground() == Holder::kNobody) {
    why_not = "the terminal is gone (it hung up)";
    return false;
  }
  TtyFailure failure;
  if (!tty_.Save(in_fd_, out_fd_, failure)) {
    why_not = TtyError("read the terminal's modes", failure);
    return false;
  }
  UpdateSize();
  {
    BlockedSignals blocked;
    const bool taken = tty_.Take(failure);
    hand_back::Arm(tty_);  // a partly taken tty goes back too
    if (!taken) {
      why_not = TtyError("set the terminal's modes", failure);
      return false;
    }
  }
  decoder_.Attach(record_);
  decoder_.set_controls(ControlsOf(tty_.found()));
  Say(conversation_.Opening(renderer_.columns()));
  Output();
  return true;
}

Holder LinuxTerminal::WaitForForeground() {
  for (;;) {
    const Holder holder = HolderOf(in_fd_);
    if (holder != Holder::kOtherJob) return holder;
    guard_.StopInBackground();
    guard_.Forget(SIGCONT);
  }
}

LinuxTerminal::~LinuxTerminal() {
  HandBack();
  guard_.Remove();
  g_open = false;
}

// ---------------------------------------------------------------- output

void LinuxTerminal::Say(const std::vector<Utterance>& utterances) {
  for (const Utterance& said : utterances) {
    const std::uint64_t start = writer_.queued();
    const std::uint64_t end = writer_.Append(said.bytes);
    if (said.draws && ledger_.picture_from == hand_back::kNever) ledger_.picture_from = start;
    if (said.kind == Utterance::Kind::kQuestions) {
      ledger_.questions_end = end;
    } else {
      ledger_.modes.emplace_back(end, said.mode);
    }
  }
  PublishPlan();
}

void LinuxTerminal::PublishPlan() {
  hand_back::LeavePlan plan;
  plan.picture = renderer_.LeaveSequence();
  plan.picture_from = ledger_.picture_from;
  for (const auto& [end, mode] : ledger_.modes) {
    plan.undos.push_back(hand_back::Undo{end, conversation_.Undo(mode)});
  }
  hand_back::Publish(plan);
  hand_back::NoteAwaiting(conversation_.AnswersDue());
}

// Only the first picture can wait: the answers come, or the wait is over,
// before it goes.
bool LinuxTerminal::FirstPictureHeld() const {
  const std::optional<Clock::time_point> until = conversation_.PictureWaitEnds();
  return until && Clock::now() < *until;
}

void LinuxTerminal::Output(bool hold_first_picture) {
  if (hold_ != Hold::kOurs) return;
  for (;;) {
    // Only once the terminal has taken what went before: the picture it
    // has not yet seen is then the latest.
    if ((pending_ & kPicture) != 0 && writer_.idle() &&
        !(hold_first_picture && FirstPictureHeld())) {
      Render();
    }
    if (writer_.idle() || !Write()) return;
  }
}

void LinuxTerminal::Render() {
  pending_ &= ~kPicture;
  if (!frame_) return;
  out_.clear();
  renderer_.Render(frame_->screen, frame_->cursor, out_);
  if ((pending_ & kBell) != 0) out_ += '\a';
  pending_ &= ~kBell;
  if (out_.empty()) return;
  const std::uint64_t from = writer_.queued();
  writer_.Append(out_);
  if (ledger_.picture_from == hand_back::kNever) {
    ledger_.picture_from = from;
    PublishPlan();
  }
}

bool LinuxTerminal::Write() {
  Writer::Outcome outcome;
  {
    // The hand-back knows of every byte that went, however a signal falls.
    BlockedSignals blocked;
    outcome = writer_.WriteNow();
    hand_back::NoteWritten(writer_.written(), writer_.queued());
  }
  if (writer_.written() >= ledger_.questions_end) {
    conversation_.Asked(Clock::now());
    hand_back::NoteAwaiting(conversation_.AnswersDue());
  }
  using Result = Writer::Outcome::Result;
  if (outcome.result == Result::kSent) return true;
  if (outcome.result == Result::kFull) return false;
  // The terminal hung up: end quietly, as its SIGHUP would.
  if (outcome.result == Result::kGone) EndWith(Gone());
  Fail(outcome.call, outcome.error);
}

// ------------------------------------------------------------- signals

void LinuxTerminal::TakeSignals() {
  const unsigned served = guard_.TakeServed();
  if ((served & SignalGuard::Bit(SIGINT)) != 0) Break();
  if ((served & SignalGuard::Bit(SIGTSTP)) != 0) pending_ |= kStopBySignal;
  if ((served & SignalGuard::Bit(SIGCONT)) != 0) pending_ |= kContinue;
  if ((served & SignalGuard::Bit(SIGWINCH)) != 0) pending_ |= kResize;
}

void LinuxTerminal::ServiceSignals() {
  TakeSignals();
  if (const unsigned stop = pending_ & (kStopBySignal | kStopByCharacter); stop != 0) {
    pending_ &= ~(kStopBySignal | kStopByCharacter);
    Suspend(stop);
  }
  if ((pending_ & kContinue) != 0) {
    // Back from a stop we did not see coming: the modes may have been
    // changed meanwhile, so they are set again.
    pending_ &= ~(kContinue | kResize);
    Continue();
  } else if ((pending_ & kResize) != 0) {
    pending_ &= ~kResize;
    UpdateSize();
    renderer_.Invalidate();
    pending_ |= kPicture;
    Output();
  }
}

void LinuxTerminal::Suspend(unsigned by) {
  // A suspend ignored when the program started stays ignored.
  if (guard_.IgnoredAtStart(SIGTSTP)) return;
  AwaitLastAnswers();
  Release(!writer_.idle());
  hold_ = Hold::kHandedBack;
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  if (sigaction(SIGTSTP, &fallback, &ours) != 0) Fail("sigaction", errno);
  // Stops here until continued. The tty stops the whole foreground process
  // group on its suspend character; the same goes for it read in-band.
  const int sent = (by & kStopByCharacter) != 0 ? kill(0, SIGTSTP) : raise(SIGTSTP);
  const int sent_error = errno;
  if (sigaction(SIGTSTP, &ours, nullptr) != 0) Fail("sigaction", errno);
  if (sent != 0) Fail("kill", sent_error);
  guard_.Forget(SIGCONT);
  pending_ &= ~kContinue;
  Continue();
}

void LinuxTerminal::Continue() {
  // `bg`, or a SIGCONT from elsewhere while the shell has the terminal:
  // the terminal is the shell's, and nothing is touched until `fg`.
  if (hold_ == Hold::kOurs && !InForeground(in_fd_)) {
    hand_back::Disarm();
    hold_ = Hold::kShells;
  }
  // A terminal that hung up is nobody's: no stop waits for it (a group
  // with no shell over it is not even stopped), so the program ends.
  if (WaitForForeground() == Holder::kNobody) EndWith(Gone());
  TakeAgain();
}

void LinuxTerminal::TakeAgain() {
  TtyFailure failure;
  {
    BlockedSignals blocked;
    // After our own stop the shell had the terminal: what it left, read in
    // the foreground, is what goes back at the end.
    if (hold_ == Hold::kHandedBack && !tty_.Save(in_fd_, out_fd_, failure)) {
      Fail(failure.what, failure.error);
    }
    const bool taken = tty_.Take(failure);
    hand_back::Arm(tty_);
    if (!taken) Fail(failure.what, failure.error);
  }
  decoder_.set_controls(ControlsOf(tty_.found()));
  const bool modes_undone = hold_ == Hold::kHandedBack;
  hold_ = Hold::kOurs;
  // The modes were undone by our hand-back; where the shell took the
  // terminal from a stopped program they still stand.
  if (modes_undone) Say(conversation_.Return());
  UpdateSize();
  renderer_.Invalidate();
  pending_ |= kPicture;
  Output();
}

void LinuxTerminal::UpdateSize() {
  // A tty that does not say gives 0 x 0, which the renderer takes as the
  // picture's own size.
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0) size = winsize{};
  renderer_.Resize(size.ws_col, size.ws_row);
  PublishPlan();
}

// ---------------------------------------------------------------- input

void LinuxTerminal::TakeAnswer(const TerminalEvent& event) {
  switch (event.kind) {
    case TerminalEvent::Kind::kSuspend:
      pending_ |= kStopByCharacter;
      return;
    case TerminalEvent::Kind::kQuit:
      EndWith(EndingBy(SIGQUIT));
    default:
      break;
  }
  if (std::optional<Utterance> reply = conversation_.Take(event)) {
    Say({*reply});
  } else {
    PublishPlan();  // an answer may change how a mode is undone
  }
}

void LinuxTerminal::Absorb() {
  for (const InputEvent& event : events_) {
    switch (event.kind) {
      case InputEvent::Kind::kKey:
        queue_.push_back(event.key);
        break;
      case InputEvent::Kind::kBreak:
        Break();
        break;
      case InputEvent::Kind::kEndOfInput:
        input_ended_ = true;
        break;
    }
  }
  events_.clear();
  // Moved out first: an answer may end the program.
  std::vector<TerminalEvent> answers;
  answers.swap(answers_);
  for (const TerminalEvent& event : answers) TakeAnswer(event);
}

void LinuxTerminal::ReadInput() {
  std::uint8_t buffer[4096];
  const ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(buffer, static_cast<std::size_t>(n), WatchedMs(), events_, answers_);
  } else if (n == 0 || errno == EIO) {
    // End of file or a hang-up: no key will come again. A lone Esc still
    // counts.
    input_ended_ = true;
    decoder_.Tick(INT64_MAX / 4, events_, answers_);
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    Fail("read", errno);
  }
  Absorb();
}

// ---------------------------------------------------------------- waits

std::optional<Clock::time_point> LinuxTerminal::EarliestOf(
    std::optional<Clock::time_point> deadline, bool read_input) {
  std::optional<Clock::time_point> until = Earlier(deadline, conversation_.Deadline());
  if ((pending_ & kPicture) != 0 && FirstPictureHeld()) {
    until = Earlier(until, conversation_.PictureWaitEnds());
  }
  if (std::optional<std::int64_t> settle = decoder_.Deadline(); settle && read_input) {
    const Clock::duration left =
        std::chrono::milliseconds(*settle) - std::chrono::duration_cast<Clock::duration>(watched_);
    until = Earlier(until, Clock::now() + left);
  }
  return until;
}

void LinuxTerminal::Wait(std::optional<Clock::time_point> deadline, bool read_input) {
  const bool reading = read_input && !input_ended_;
  const bool writing = !writer_.idle() && hold_ == Hold::kOurs;
  pollfd fds[3] = {{guard_.wake_fd(), POLLIN, 0},
                   {reading ? in_fd_ : -1, POLLIN, 0},
                   {writing ? out_fd_ : -1, POLLOUT, 0}};
  const Clock::time_point start = Clock::now();
  const std::optional<Clock::time_point> until = EarliestOf(deadline, reading);
  timespec timeout{};
  if (until) timeout = ToTimespec(*until - start);
  // Without a deadline the wait has no timeout at all: waiting for a key
  // costs nothing. A descriptor of -1 is not watched.
  const int ready = ppoll(fds, 3, until ? &timeout : nullptr, nullptr);
  if (ready < 0 && errno != EINTR) Fail("ppoll", errno);
  if (reading) watched_ += Clock::now() - start;
  if (ready > 0) {
    if (fds[0].revents != 0) guard_.DrainWake();
    if (fds[1].revents != 0) ReadInput();
    if ((fds[2].revents & (POLLHUP | POLLERR)) != 0) EndWith(Gone());
  }
  if (reading) decoder_.Tick(WatchedMs(), events_, answers_);
  conversation_.Expire(Clock::now());
  hand_back::NoteAwaiting(conversation_.AnswersDue());  // none once the deadline passed
  Absorb();
}

InputEvent LinuxTerminal::NextInput() { return *NextInputBy(std::nullopt); }

std::optional<InputEvent> LinuxTerminal::NextInputWithin(int ms) {
  return NextInputBy(Clock::now() + std::chrono::milliseconds(std::max(ms, 0)));
}

std::optional<InputEvent> LinuxTerminal::NextInputBy(std::optional<Clock::time_point> deadline) {
  schedule_.reset();  // waiting for a key ends a run of delays
  for (;;) {
    ServiceSignals();
    Output();
    if ((pending_ & kBreak) != 0) {
      TakeBreak();
      return InputEvent{InputEvent::Kind::kBreak, {}};
    }
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return InputEvent{InputEvent::Kind::kKey, key};
    }
    if (input_ended_) return InputEvent{InputEvent::Kind::kEndOfInput, {}};
    if ((pending_ & kServiceBits) != 0) continue;
    if (deadline && Clock::now() >= *deadline) return std::nullopt;
    Wait(deadline, ReadingInput());
  }
}

void LinuxTerminal::Break() {
  if (on_break_ == BreakAction::kEndProgram) {
    pending_ |= kBreak;
    return;
  }
  // As the PC's keyboard handler does: the type-ahead goes, and the break
  // takes its place as a key.
  TakeBreak();
  queue_.push_back(pc::kCtrlBreak);
}

bool LinuxTerminal::BreakPending() {
  ServiceSignals();
  return (pending_ & kBreak) != 0;
}

void LinuxTerminal::TakeBreak() {
  pending_ &= ~kBreak;
  queue_.clear();
  decoder_.Reset();
  // Keys typed before the break go too. A terminal that has hung up has
  // nothing left to drop.
  if (tcflush(in_fd_, TCIFLUSH) != 0 && errno != EIO) Fail("tcflush", errno);
}

void LinuxTerminal::Sleep(int ms) {
  if (ms <= 0) return;
  constexpr auto kSlack = std::chrono::milliseconds(100);
  const Clock::time_point now = Clock::now();
  const Clock::time_point base =
      schedule_ && now - *schedule_ <= kSlack && now >= *schedule_ ? *schedule_ : now;
  const Clock::time_point deadline = base + std::chrono::milliseconds(ms);
  schedule_ = deadline;
  for (;;) {
    ServiceSignals();
    Output();
    // Ctrl-Break cuts a delay short; the console acts on it next.
    if ((pending_ & kBreak) != 0) return;
    if (Clock::now() >= deadline) return;
    if ((pending_ & kServiceBits) != 0) continue;
    Wait(deadline, ReadingInput());
  }
}

void LinuxTerminal::Present(const Screen& screen, const CursorState& cursor) {
  ServiceSignals();
  frame_ = Frame{screen, cursor};
  pending_ |= kPicture;
  Output();
}

// ------------------------------------------------------------ the end

bool LinuxTerminal::TookLastPicture() {
  if (hold_ != Hold::kOurs) return true;
  const Clock::time_point deadline = Clock::now() + kLastPictureDeadline;
  for (;;) {
    // The first picture waits no longer: the program ends.
    Output(false);
    if (writer_.idle() && (pending_ & kPicture) == 0) return true;
    if (Clock::now() >= deadline) return false;
    Wait(deadline, true);
  }
}

void LinuxTerminal::AwaitLastAnswers() {
  if (hold_ != Hold::kOurs) return;  // in the background the terminal is not read
  // As long as an answer may take: a busy terminal, or one a slow link
  // carries, answers late, and then into the shell.
  const std::optional<Clock::time_point> silence = conversation_.AnswersDue();
  const Clock::time_point deadline =
      std::max(Clock::now() + Conversation::kLastAnswersWait, silence.value_or(Clock::now()));
  while (conversation_.Outstanding() && !input_ended_ && Clock::now() < deadline) {
    Wait(deadline, true);
  }
  hand_back::NoteAwaiting(std::nullopt);  // waited for once: the hand-back reads nothing more
}

void LinuxTerminal::Release(bool drop_backlog) {
  BlockedSignals blocked;
  // What was never written is dropped; the hand-back counts only what went.
  writer_.Drop();
  TtyFailure failure;
  if (!hand_back::HandBack(drop_backlog, failure)) Fail(failure.what, failure.error);
  // What was undone is no longer to be undone.
  ledger_.modes.clear();
  ledger_.picture_from = hand_back::kNever;
  PublishPlan();
}

void LinuxTerminal::HandBack() {
  if (!hand_back::Armed()) return;
  const bool took = TookLastPicture();
  AwaitLastAnswers();
  Release(!took);
}

void LinuxTerminal::End(int status) { EndWith({.status = status}); }

void LinuxTerminal::EndWith(Ending ending) {
  // Every way out but a terminal that is gone waits for the answers still
  // to come, so that none is left for the shell; one that ends the program
  // meanwhile (a failure, a second quit character, the terminal gone) ends
  // it at once.
  if (!ending_ && !ending.gone && hand_back::Armed()) {
    ending_ = true;
    if (!ending.drop_backlog) ending.drop_backlog = !TookLastPicture();
    AwaitLastAnswers();
  }
  BlockedSignals blocked;  // for good: nothing cuts into the end
  writer_.Drop();
  hand_back::End(ending);
}

Ending LinuxTerminal::Gone() const {
  // As the terminal's own SIGHUP ends the program; where that is ignored
  // (nohup), with status 1, the terminal gone.
  Ending ending =
      guard_.IgnoredAtStart(SIGHUP) ? Ending{.status = 1, .drop_backlog = true} : EndingBy(SIGHUP);
  ending.gone = true;
  return ending;
}

void LinuxTerminal::Fail(const char* call, int error) {
  failure_line_ = record_.program_name + ": " + call +
                  " on the terminal failed: " + std::strerror(error) + "\n";
  EndWith({.status = 1, .drop_backlog = true, .message = failure_line_.c_str()});
}

}  // namespace kesmir
