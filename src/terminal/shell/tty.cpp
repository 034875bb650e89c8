// Raw mode in and out, and the file status flags put back.
#include "tty.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kesmir {

namespace {

bool Fail(TtyFailure& failure, const char* what) {
  failure = TtyFailure{what, errno};
  return false;
}

bool SameRawModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         (a.c_cflag & (CSIZE | PARENB)) == (b.c_cflag & (CSIZE | PARENB)) &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

int ControlChar(const termios& modes, int index) {
  const cc_t c = modes.c_cc[index];
  return c == _POSIX_VDISABLE ? -1 : c;
}

}  // namespace

termios RawModes(const termios& found) {
  termios raw = found;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

termios RawOutputModes(const termios& found) {
  termios raw = found;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  return raw;
}

TtyControls ControlsOf(const termios& found) {
  return TtyControls{ControlChar(found, VINTR), ControlChar(found, VSUSP),
                     ControlChar(found, VQUIT)};
}

Holder HolderOf(int fd) {
  const pid_t group = tcgetpgrp(fd);
  if (group >= 0) return group == getpgrp() ? Holder::kProgram : Holder::kOtherJob;
  // ENOTTY: a terminal that is not the controlling one has no foreground
  // to keep the program out of. A terminal that hung up answers EIO: it is
  // nobody's, and no stop would ever make it the program's.
  return errno == ENOTTY ? Holder::kProgram : Holder::kNobody;
}

namespace {

// Whether two descriptors lead to different terminals.
bool OtherTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sb.st_mode) && isatty(b) && sa.st_rdev != sb.st_rdev;
}

}  // namespace

bool Tty::Save(int in_fd, int out_fd, TtyFailure& failure) {
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  if (tcgetattr(in_fd_, &found_) != 0) return Fail(failure, "tcgetattr");
  out_apart_ = OtherTerminal(in_fd_, out_fd_);
  if (out_apart_ && tcgetattr(out_fd_, &found_out_) != 0) return Fail(failure, "tcgetattr");
  if ((in_flags_ = fcntl(in_fd_, F_GETFL)) < 0) return Fail(failure, "fcntl(F_GETFL)");
  if ((out_flags_ = fcntl(out_fd_, F_GETFL)) < 0) return Fail(failure, "fcntl(F_GETFL)");
  return true;
}

bool Tty::Take(TtyFailure& failure) {
  const termios raw = RawModes(found_);
  // TCSANOW: output still waiting for a terminal that does not read must
  // not hold the program up.
  if (tcsetattr(in_fd_, TCSANOW, &raw) != 0) return Fail(failure, "tcsetattr");
  taken_ = true;
  // tcsetattr succeeds when any one change took: read the modes back.
  termios now{};
  if (tcgetattr(in_fd_, &now) != 0) return Fail(failure, "tcgetattr");
  if (!SameRawModes(now, raw)) {
    errno = EINVAL;
    return Fail(failure, "tcsetattr (raw mode not taken)");
  }
  if (out_apart_) {
    const termios raw_out = RawOutputModes(found_out_);
    if (tcsetattr(out_fd_, TCSANOW, &raw_out) != 0) return Fail(failure, "tcsetattr");
  }
  if (fcntl(out_fd_, F_SETFL, out_flags_ | O_NONBLOCK) != 0) return Fail(failure, "fcntl(F_SETFL)");
  return true;
}

bool Tty::ReleaseFlags(TtyFailure& failure) {
  bool ok = true;
  // The output first: the input and output may share one description, and
  // the shell after us shares it too.
  if (fcntl(out_fd_, F_SETFL, out_flags_) != 0) ok = Fail(failure, "fcntl(F_SETFL)");
  if (fcntl(in_fd_, F_SETFL, in_flags_) != 0) ok = Fail(failure, "fcntl(F_SETFL)");
  return ok;
}

bool Tty::Release(TtyFailure& failure) {
  if (!taken_) return true;
  taken_ = false;
  bool ok = ReleaseFlags(failure);
  if (tcsetattr(in_fd_, TCSANOW, &found_) != 0) ok = Fail(failure, "tcsetattr");
  if (out_apart_ && tcsetattr(out_fd_, TCSANOW, &found_out_) != 0) ok = Fail(failure, "tcsetattr");
  return ok;
}

}  // namespace kesmir
