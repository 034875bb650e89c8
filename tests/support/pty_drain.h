// What the other side of a pseudo-terminal (or a pipe) has written so far,
// read without blocking: the one drain the tests and the benchmarks read a
// program's output with.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace kesmir::testing {

// Appends everything `fd` (set non-blocking) holds now to `out`; a read cut
// short by a signal goes on.
inline void ReadAvailable(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

inline std::string ReadAvailable(int fd) {
  std::string out;
  ReadAvailable(fd, out);
  return out;
}

}  // namespace kesmir::testing
