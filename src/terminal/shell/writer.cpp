// Non-blocking writes, and the bounded one of the way out.
#include "writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kesmir {

namespace {

using Result = Writer::Outcome::Result;

// The milliseconds poll is to wait until `deadline`, rounded up so that a
// wait never ends just short of it and spins.
int PollTimeout(Writer::Clock::time_point deadline) {
  const auto left = deadline - Writer::Clock::now();
  if (left <= Writer::Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // The cap only splits a long wait: WriteWithin asks again with what is left. 0.2 ms left gives
  // 1, not 0, which would mean the time is up.
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

bool Gone(int error) { return error == EIO || error == EPIPE || error == ENXIO; }

}  // namespace

std::uint64_t Writer::Append(std::string_view bytes) {
  // Room is reclaimed only once the whole queue is out. With base_ 100 and 40 of 40 bytes sent,
  // base_ becomes 140 and sent_ 0, so written() stays 140.
  if (sent_ > 0 && sent_ == queue_.size()) {
    base_ += sent_;
    queue_.clear();
    sent_ = 0;
  }
  queue_.append(bytes);
  return queued();
}

void Writer::Drop() {
  // Counts the unsent bytes as passed, so written() catches up with queued() and later bytes get
  // fresh offsets.
  base_ += queue_.size();
  queue_.clear();
  sent_ = 0;
}

Writer::Outcome Writer::WriteNow() {
  while (sent_ < queue_.size()) {
    const ssize_t n = write(fd_, queue_.data() + sent_, queue_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // sent_ keeps the place, so the next call resumes at the first unwritten byte.
      return Outcome{Result::kFull};
    } else {
      return Outcome{Gone(errno) ? Result::kGone : Result::kFailed, "write", errno};
    }
  }
  return Outcome{};
}

std::size_t WriteWithin(int fd, const char* data, std::size_t size,
                        std::chrono::nanoseconds within) {
  // Fixed once: partial writes and interrupted waits do not extend it.
  const auto deadline = Writer::Clock::now() + within;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return done;
    const int timeout = PollTimeout(deadline);
    // Checked after a write, so even a zero `within` gets one attempt.
    if (timeout == 0) return done;
    pollfd out{fd, POLLOUT, 0};
    // An interrupted poll leaves revents at 0 and goes round to write again.
    if (poll(&out, 1, timeout) < 0 && errno != EINTR) return done;
    if ((out.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return done;
  }
  return done;
}

}  // namespace kesmir
