// The backend on a tty: its parts tied to the key loop and the picture.
#include "linux_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "rep_probe.h"

namespace kesmir {

namespace {

std::atomic<bool> g_open{false};

// Whoever ends the program without End (a call to exit elsewhere) still
// hands the terminal back, with the bytes a signal would send.
void HandBackAtExit() { hand_back::HandBackStored(); }

timespec ToTimespec(Writer::Clock::duration left) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::max(left, Writer::Clock::duration::zero()))
                      .count();
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Why the terminal could not be taken, in one line.
std::string TtyError(const char* doing, const TtyFailure& failure) {
  return std::string("cannot ") + doing + ": " + failure.what + ": " + std::strerror(failure.error);
}

}  // namespace

std::unique_ptr<LinuxTerminal> LinuxTerminal::Open(std::string& why_not, Options options) {
  if (!isatty(options.input_fd) || !isatty(options.output_fd)) {
    why_not = "standard input and output must be a terminal";
    return nullptr;
  }
  TerminalRecord record;
  record.facts = GatherTerminalFacts();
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
      record_(std::move(record)),
      modes_(record_),
      writer_(options.output_fd),
      renderer_(record_) {}

bool LinuxTerminal::Start(std::string& why_not) {
  TtyFailure failure;
  if (!tty_.Save(in_fd_, out_fd_, failure)) {
    why_not = TtyError("read the terminal's modes", failure);
    return false;
  }
  if (!guard_.Install(hand_back::OnEndingSignal, why_not)) return false;
  static const bool at_exit_registered = std::atexit(HandBackAtExit) == 0;
  (void)at_exit_registered;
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
  writer_.Append(modes_.Enter());
  UpdateLeaveBytes();
  return true;
}

LinuxTerminal::~LinuxTerminal() {
  Restore();
  guard_.Remove();
  g_open = false;
}

std::string LinuxTerminal::LeaveBytes(bool interrupted) const {
  // The renderer's first: when interrupted it cancels a sequence left half
  // sent, which would otherwise swallow the keyboard's.
  return renderer_.LeaveSequence(interrupted) + modes_.Leave();
}

void LinuxTerminal::UpdateLeaveBytes() { hand_back::SetLeave(LeaveBytes(true)); }

void LinuxTerminal::Restore() {
  BlockedSignals blocked;
  if (!hand_back::Armed()) return;
  const bool drop = !SendLastPicture();
  writer_.Drop();
  TtyFailure failure;
  hand_back::HandBack(LeaveBytes(drop), drop, failure);
}

void LinuxTerminal::UpdateSize() {
  // A tty that does not say gives 0 x 0, which the renderer takes as the
  // picture's own size.
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0) size = winsize{};
  renderer_.Resize(size.ws_col, size.ws_row);
  UpdateLeaveBytes();
}

void LinuxTerminal::Redraw() {
  picture_pending_ = true;
  if (!writer_.idle() && !Flush()) return;  // drawn anew once the backlog has gone
  picture_pending_ = false;
  out_.clear();
  const bool first = have_picture_ && !picture_sent_;
  if (first) {
    out_ += RepProbe(record_.profile);  // the picture overwrites it
    if (!out_.empty()) record_.rep_after_utf8 = Answer::kAwaited;
  }
  if (have_picture_) renderer_.Render(picture_, cursor_, out_);
  if (bell_) {
    out_ += '\a';
    bell_ = false;
  }
  writer_.Append(out_);
  if (!Flush() || !first) return;
  // Asked only now, so that no answer can delay the first picture.
  picture_sent_ = true;
  writer_.Append(modes_.Queries());
  Flush();
}

bool LinuxTerminal::SendLastPicture() {
  if (writer_.idle()) return true;
  const Writer::Outcome last = writer_.Send(Writer::Watch{}, Clock::now() + kLastPictureDeadline);
  return last.result == Writer::Outcome::Result::kSent;
}

bool LinuxTerminal::Flush() {
  using Result = Writer::Outcome::Result;
  for (;;) {
    const bool hurry = MustNotWait();
    const Writer::Watch watch{guard_.wake_fd(), ReadingInput() ? in_fd_ : -1};
    const Writer::Outcome outcome =
        writer_.Send(watch, hurry ? std::optional(Clock::now()) : std::nullopt);
    switch (outcome.result) {
      case Result::kSent:
        return true;
      case Result::kTimedOut:
        return false;
      case Result::kWoken:
        if (outcome.wake) {
          guard_.DrainWake();
          TakeSignals();
        }
        if (outcome.input) ReadInput();
        break;
      case Result::kGone:
        // The terminal hung up: end quietly, as its SIGHUP would.
        Finish(Ending{0, SIGHUP, true, nullptr});
      case Result::kFailed:
        Fail(outcome.call, outcome.error);
    }
  }
}

void LinuxTerminal::TakeSignals() {
  const unsigned served = guard_.TakeServed();
  if (served & SignalGuard::Bit(SIGINT)) break_pending_ = true;
  if (served & SignalGuard::Bit(SIGTSTP)) stop_pending_ = StopBy::kSignal;
  if (served & SignalGuard::Bit(SIGCONT)) continue_pending_ = true;
  if (served & SignalGuard::Bit(SIGWINCH)) resize_pending_ = true;
}

void LinuxTerminal::ServiceSignals() {
  TakeSignals();
  if (stop_pending_) {
    const StopBy by = *stop_pending_;
    stop_pending_.reset();
    Suspend(by);
  }
  if (continue_pending_) {
    // Back from a stop we did not see coming: the modes may have been
    // changed meanwhile, so set them again.
    continue_pending_ = false;
    resize_pending_ = false;
    TakeAgain(false);
  } else if (resize_pending_) {
    resize_pending_ = false;
    UpdateSize();
    renderer_.Invalidate();
    Redraw();
  }
}

void LinuxTerminal::Suspend(StopBy by) {
  // A suspend ignored when the program started stays ignored.
  if (guard_.IgnoredAtStart(SIGTSTP)) return;
  {
    BlockedSignals blocked;
    const bool drop = !writer_.idle();
    writer_.Drop();
    TtyFailure failure;
    if (!hand_back::HandBack(LeaveBytes(drop), drop, failure)) Fail(failure.what, failure.error);
  }
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  if (sigaction(SIGTSTP, &fallback, &ours) != 0) Fail("sigaction", errno);
  // Stops here until continued. The tty stops the whole foreground process
  // group on its suspend character; the same goes for it read in-band.
  const int sent = by == StopBy::kSuspendCharacter ? kill(0, SIGTSTP) : raise(SIGTSTP);
  const int sent_error = errno;
  if (sigaction(SIGTSTP, &ours, nullptr) != 0) Fail("sigaction", errno);
  if (sent != 0) Fail("kill", sent_error);
  guard_.Forget(SIGCONT);
  continue_pending_ = false;
  TakeAgain(true);
}

void LinuxTerminal::TakeAgain(bool read_modes_anew) {
  TtyFailure failure;
  {
    BlockedSignals blocked;
    // After our own stop the shell had the terminal: what it left is what
    // goes back at the end.
    if (read_modes_anew && !tty_.Save(in_fd_, out_fd_, failure)) Fail(failure.what, failure.error);
    const bool taken = tty_.Take(failure);
    hand_back::Arm(tty_);
    if (!taken) Fail(failure.what, failure.error);
  }
  decoder_.set_controls(ControlsOf(tty_.found()));
  writer_.Append(read_modes_anew ? modes_.Resume() : std::string());
  UpdateSize();
  renderer_.Invalidate();
  Redraw();
}

void LinuxTerminal::Answer(const TerminalEvent& event) {
  switch (event.kind) {
    case TerminalEvent::Kind::kDeviceAttributes:
      // The attributes are answered after every query sent before them: a
      // REP probe still unanswered (tmux ignores the report it asks for)
      // got no answer, and REP after UTF-8 stays off.
      if (record_.rep_after_utf8 == Answer::kAwaited) record_.rep_after_utf8 = Answer::kNo;
      [[fallthrough]];
    case TerminalEvent::Kind::kKeyboardFlags:
    case TerminalEvent::Kind::kModeReport:
      writer_.Append(modes_.OnAnswer(event));
      UpdateLeaveBytes();
      break;
    case TerminalEvent::Kind::kCursorReport:
      if (record_.rep_after_utf8 == Answer::kAwaited) {
        const bool works = RepProbeWorked(event);
        record_.rep_after_utf8 = works ? Answer::kYes : Answer::kNo;
      }
      break;
    case TerminalEvent::Kind::kSuspend:
      stop_pending_ = StopBy::kSuspendCharacter;
      break;
    case TerminalEvent::Kind::kQuit:
      Finish(Ending{0, SIGQUIT, true, nullptr});
  }
}

void LinuxTerminal::Absorb() {
  for (const InputEvent& event : events_) {
    switch (event.kind) {
      case InputEvent::Kind::kKey:
        queue_.push_back(event.key);
        break;
      case InputEvent::Kind::kBreak:
        break_pending_ = true;
        break;
      case InputEvent::Kind::kEndOfInput:
        end_of_input_ = true;
        break;
    }
  }
  events_.clear();
  // Moved out first: an answer may end the program or draw.
  std::vector<TerminalEvent> answers;
  answers.swap(answers_);
  for (const TerminalEvent& event : answers) Answer(event);
}

void LinuxTerminal::ReadInput() {
  std::uint8_t buffer[4096];
  const ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(buffer, static_cast<std::size_t>(n), WatchedMs(), events_, answers_);
  } else if (n == 0 || errno == EIO) {
    // End of file or a hang-up: no key will come again. A lone Esc still
    // counts.
    end_of_input_ = true;
    decoder_.Tick(INT64_MAX / 4, events_, answers_);
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    Fail("read", errno);
  }
  Absorb();
}

void LinuxTerminal::WaitOnce(std::optional<Clock::time_point> deadline, bool read_input) {
  pollfd fds[2] = {{guard_.wake_fd(), POLLIN, 0}, {in_fd_, POLLIN, 0}};
  const bool reading = read_input && !end_of_input_;
  const Clock::time_point start = Clock::now();
  std::optional<Clock::duration> left;
  if (deadline) left = *deadline - start;
  if (std::optional<std::int64_t> settle = decoder_.Deadline(); settle && reading) {
    const Clock::duration settle_left =
        std::chrono::milliseconds(*settle) - std::chrono::duration_cast<Clock::duration>(watched_);
    if (!left || settle_left < *left) left = settle_left;
  }
  timespec timeout{};
  if (left) timeout = ToTimespec(*left);
  // Without a deadline the wait has no timeout at all: waiting for a key
  // costs nothing.
  const int ready = ppoll(fds, reading ? 2 : 1, left ? &timeout : nullptr, nullptr);
  if (ready < 0 && errno != EINTR) Fail("ppoll", errno);
  if (reading) watched_ += Clock::now() - start;
  if (ready > 0) {
    if (fds[0].revents != 0) guard_.DrainWake();
    if (reading && fds[1].revents != 0) ReadInput();
  }
  decoder_.Tick(WatchedMs(), events_, answers_);
  Absorb();
}

InputEvent LinuxTerminal::NextInput() {
  schedule_running_ = false;  // waiting for a key ends a run of delays
  for (;;) {
    ServiceSignals();
    if (!writer_.idle()) Flush();  // a reply to the terminal's answer
    if (break_pending_) {
      TakeBreak();
      return InputEvent{InputEvent::Kind::kBreak, {}};
    }
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return InputEvent{InputEvent::Kind::kKey, key};
    }
    if (end_of_input_) {
      winding_up_ = true;
      return InputEvent{InputEvent::Kind::kEndOfInput, {}};
    }
    if (stop_pending_ || continue_pending_ || resize_pending_) continue;
    WaitOnce(std::nullopt, true);
  }
}

bool LinuxTerminal::BreakPending() {
  ServiceSignals();
  return break_pending_;
}

void LinuxTerminal::TakeBreak() {
  break_pending_ = false;
  winding_up_ = true;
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
      schedule_running_ && now - schedule_ <= kSlack && now >= schedule_ ? schedule_ : now;
  const Clock::time_point deadline = base + std::chrono::milliseconds(ms);
  schedule_running_ = true;
  schedule_ = deadline;
  for (;;) {
    ServiceSignals();
    if (!writer_.idle()) Flush();
    // Ctrl-Break cuts a delay short; the console acts on it next.
    if (break_pending_) return;
    if (Clock::now() >= deadline) return;
    if (stop_pending_ || continue_pending_ || resize_pending_) continue;
    WaitOnce(deadline, queue_.size() < kQueueLimit);
  }
}

void LinuxTerminal::Present(const Screen& screen, const CursorState& cursor) {
  ServiceSignals();
  picture_ = screen;
  cursor_ = cursor;
  have_picture_ = true;
  Redraw();
}

void LinuxTerminal::End(int status) { Finish(Ending{status, 0, false, nullptr}); }

void LinuxTerminal::Finish(Ending ending) {
  BlockedSignals blocked;  // for good: nothing cuts into the end
  if (!ending.drop_backlog) ending.drop_backlog = !SendLastPicture();
  writer_.Drop();
  hand_back::End(ending, LeaveBytes(ending.drop_backlog));
}

void LinuxTerminal::Fail(const char* call, int error) {
  failure_line_ =
      std::string("kesmir: ") + call + " on the terminal failed: " + std::strerror(error) + "\n";
  Finish(Ending{1, 0, true, failure_line_.c_str()});
}

}  // namespace kesmir
