// Non-blocking writes and the waits between them.
#include "writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kesmir {

namespace {

using Result = Writer::Outcome::Result;

// The milliseconds poll is to wait, rounded up so that a wait never ends
// just short of the deadline and spins; -1 without a deadline.
int PollTimeout(std::optional<Writer::Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - Writer::Clock::now();
  if (left <= Writer::Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

bool Gone(int error) { return error == EIO || error == EPIPE || error == ENXIO; }

Writer::Outcome Failed(const char* call) {
  Writer::Outcome outcome;
  outcome.result = Gone(errno) ? Result::kGone : Result::kFailed;
  outcome.call = call;
  outcome.error = errno;
  return outcome;
}

}  // namespace

void Writer::Append(std::string_view bytes) {
  if (sent_ > 0 && sent_ == queue_.size()) {
    queue_.clear();
    sent_ = 0;
  }
  queue_.append(bytes);
}

void Writer::Drop() {
  queue_.clear();
  sent_ = 0;
}

// Writes what the terminal takes now; an outcome when the writing is over
// (all sent, or a failure), nothing when the terminal is full.
std::optional<Writer::Outcome> Writer::WriteSome() {
  while (sent_ < queue_.size()) {
    const ssize_t n = write(fd_, queue_.data() + sent_, queue_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return std::nullopt;
    } else {
      return Failed("write");
    }
  }
  Drop();
  return Outcome{};
}

// Waits for room in the terminal, a watched descriptor or the deadline;
// nothing when there is room again.
std::optional<Writer::Outcome> Writer::WaitForRoom(
    const Watch& watch, std::optional<Clock::time_point> deadline) const {
  pollfd fds[3] = {{fd_, POLLOUT, 0}, {watch.wake_fd, POLLIN, 0}, {watch.input_fd, POLLIN, 0}};
  const int timeout = PollTimeout(deadline);
  const int ready = timeout == 0 ? 0 : poll(fds, 3, timeout);  // a -1 fd is skipped
  if (ready < 0 && errno == EINTR) return std::nullopt;
  if (ready < 0) return Failed("poll");
  if (ready == 0) {
    if (PollTimeout(deadline) == 0) return Outcome{Result::kTimedOut};
    return std::nullopt;  // woke just short of the deadline
  }
  if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) return Outcome{Result::kGone};
  if ((fds[0].revents & POLLNVAL) != 0) {
    errno = EBADF;
    return Failed("poll");
  }
  Outcome woken{Result::kWoken};
  woken.wake = (fds[1].revents & POLLIN) != 0;
  woken.input = fds[2].revents != 0;
  if (woken.wake || woken.input) return woken;
  return std::nullopt;
}

Writer::Outcome Writer::Send(const Watch& watch, std::optional<Clock::time_point> deadline) {
  for (;;) {
    if (std::optional<Outcome> done = WriteSome()) return *done;
    if (std::optional<Outcome> stop = WaitForRoom(watch, deadline)) return *stop;
  }
}

bool WriteWithin(int fd, const char* data, std::size_t size, std::chrono::nanoseconds within) {
  const auto deadline = Writer::Clock::now() + within;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int timeout = PollTimeout(deadline);
    if (timeout == 0) return false;
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, timeout) < 0 && errno != EINTR) return false;
    if ((out.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  }
  return true;
}

}  // namespace kesmir
