// The writer on a pseudo-terminal that reads, one that has stopped reading,
// one that has hung up; waits that a signal's wake pipe or a key cut short.
#include "writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "pty_drain.h"

namespace kesmir {
namespace {

using Result = Writer::Outcome::Result;
using std::chrono::milliseconds;

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_EQ(pipe2(wake_, O_NONBLOCK), 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
    close(wake_[0]);
    close(wake_[1]);
  }
  std::string Drain() const { return testing::ReadAvailable(master_); }
  Writer::Outcome SendStalled(Writer& writer, Writer::Watch watch,
                              std::optional<Writer::Clock::time_point> deadline) {
    writer.Append(std::string(1 << 20, 'x'));  // far more than a tty holds
    return writer.Send(watch, deadline);
  }
  int master_ = -1, slave_ = -1;
  int wake_[2] = {-1, -1};
};

TEST_F(WriterTest, SendsEverythingToATerminalThatReads) {
  Writer writer(slave_);
  writer.Append("hello ");
  writer.Append("world");
  EXPECT_EQ(writer.Send({}, std::nullopt).result, Result::kSent);
  EXPECT_TRUE(writer.idle());
  EXPECT_EQ(Drain(), "hello world");
}

TEST_F(WriterTest, AStalledTerminalEndsTheWaitAtTheDeadline) {
  Writer writer(slave_);
  const auto start = Writer::Clock::now();
  const Writer::Outcome outcome = SendStalled(writer, {}, start + milliseconds(50));
  const auto took = Writer::Clock::now() - start;
  EXPECT_EQ(outcome.result, Result::kTimedOut);
  EXPECT_GE(took, milliseconds(50));
  EXPECT_LT(took, milliseconds(500));
  EXPECT_GT(writer.backlog(), 0u);
  writer.Drop();
  EXPECT_TRUE(writer.idle());
}

TEST_F(WriterTest, TheWakePipeEndsAWaitWithoutDeadline) {
  Writer writer(slave_);
  std::thread signal([&] {
    std::this_thread::sleep_for(milliseconds(20));
    [[maybe_unused]] const ssize_t n = write(wake_[1], "!", 1);
  });
  const Writer::Outcome outcome = SendStalled(writer, {wake_[0], -1}, std::nullopt);
  signal.join();
  EXPECT_EQ(outcome.result, Result::kWoken);
  EXPECT_TRUE(outcome.wake);
  EXPECT_FALSE(outcome.input);
}

TEST_F(WriterTest, AKeyEndsTheWaitSoThatItIsRead) {
  Writer writer(slave_);
  ASSERT_EQ(write(master_, "k", 1), 1);
  const Writer::Outcome outcome = SendStalled(writer, {wake_[0], slave_}, std::nullopt);
  EXPECT_EQ(outcome.result, Result::kWoken);
  EXPECT_TRUE(outcome.input);
}

TEST_F(WriterTest, ATerminalThatHungUpIsGone) {
  Writer writer(slave_);
  close(master_);
  master_ = -1;
  writer.Append("lost");
  EXPECT_EQ(writer.Send({}, std::nullopt).result, Result::kGone);
}

TEST_F(WriterTest, WriteWithinGivesUpOnAStalledTerminalInTime) {
  const std::string lots(1 << 20, 'x');
  const auto start = Writer::Clock::now();
  EXPECT_FALSE(WriteWithin(slave_, lots.data(), lots.size(), milliseconds(30)));
  EXPECT_LT(Writer::Clock::now() - start, milliseconds(500));
  Drain();
  EXPECT_TRUE(WriteWithin(slave_, "ok", 2, milliseconds(30)));
  EXPECT_EQ(Drain(), "ok");
}

}  // namespace
}  // namespace kesmir
