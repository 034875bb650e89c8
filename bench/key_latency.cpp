// How long an Esc press takes to become the Esc key, with the progressive
// keyboard protocol (CSI 27 u: complete at once) and without it (a lone ESC:
// the decoder must wait to know that no sequence follows).
//
// Two measures:
//   - the decoder's own clock: the time at which the key comes out, counted
//     from the read that brought the bytes (the wait, as a virtual clock);
//   - a real pseudo-terminal: the bytes written to the master, read from the
//     slave with poll() until the decoder's deadline, as the program reads
//     its terminal; wall time from the write to the key, the median and the
//     worst of many presses.
//
// Usage: bench_key_latency
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "key_decoder.h"
#include "terminal_record.h"

namespace {

using Clock = std::chrono::steady_clock;
using kesmir::Answer;
using kesmir::InputEvent;
using kesmir::KeyDecoder;
using kesmir::TerminalRecord;

constexpr int kPresses = 200;

bool IsEsc(const std::vector<InputEvent>& keys) {
  return keys.size() == 1 && keys[0].kind == InputEvent::Kind::kKey && keys[0].key.code == 27;
}

// The decoder's clock: when does the key come out after the read at t = 0?
std::int64_t VirtualLatencyMs(const TerminalRecord& record, std::string_view bytes) {
  KeyDecoder d(record);
  std::vector<InputEvent> keys;
  d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, keys);
  if (IsEsc(keys)) return 0;
  const std::optional<std::int64_t> deadline = d.Deadline();
  if (!deadline) return -1;
  d.Tick(*deadline, keys);
  return IsEsc(keys) ? *deadline : -1;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

// One press through a real pty: microseconds from the write to the key.
double PtyLatencyUs(int master, int slave, const TerminalRecord& record, std::string_view bytes) {
  KeyDecoder d(record);
  std::vector<InputEvent> keys;
  const Clock::time_point start = Clock::now();
  if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  while (!IsEsc(keys)) {
    const std::optional<std::int64_t> deadline = d.Deadline();
    const int timeout =
        deadline ? static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs())) : 1000;
    pollfd p{slave, POLLIN, 0};
    if (poll(&p, 1, timeout) > 0) {
      std::uint8_t buffer[256];
      const ssize_t n = read(slave, buffer, sizeof buffer);
      if (n <= 0) return -1;
      d.Feed(buffer, static_cast<std::size_t>(n), NowMs(), keys);
    } else if (deadline) {
      d.Tick(NowMs(), keys);
    } else {
      return -1;  // nothing came and nothing waits: the key was lost
    }
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Report(const char* name, int master, int slave, const TerminalRecord& record,
            std::string_view bytes) {
  std::vector<double> us;
  us.reserve(kPresses);
  for (int i = 0; i < kPresses; ++i) us.push_back(PtyLatencyUs(master, slave, record, bytes));
  std::sort(us.begin(), us.end());
  std::printf("%-32s decoder clock %3lld ms   pty: median %8.3f ms, worst %8.3f ms (%d presses)\n",
              name, static_cast<long long>(VirtualLatencyMs(record, bytes)),
              us[us.size() / 2] / 1000.0, us.back() / 1000.0, kPresses);
}

}  // namespace

int main() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  TerminalRecord legacy;
  TerminalRecord protocol;
  protocol.keyboard_protocol = Answer::kYes;
  std::printf("Esc latency (the wait for a lone ESC is %d ms)\n", kesmir::Tokenizer::kEscWaitMs);
  Report("with the protocol (CSI 27 u)", master, slave, protocol, "\x1b[27u");
  Report("without it (ESC)", master, slave, legacy, "\x1b");
  close(master);
  close(slave);
  return 0;
}
