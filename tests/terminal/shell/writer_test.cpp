// The writer on a pseudo-terminal that reads, one that has stopped reading,
// one that has hung up; the bounded write of the way out.
#include "writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdint>
#include <string>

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
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  std::string Drain() const { return testing::ReadAvailable(master_); }
  int master_ = -1, slave_ = -1;
};

TEST_F(WriterTest, SendsEverythingToATerminalThatReads) {
  Writer writer(slave_);
  EXPECT_EQ(writer.Append("hello "), 6u);
  EXPECT_EQ(writer.Append("world"), 11u) << "each append says where its bytes end";
  EXPECT_EQ(writer.WriteNow().result, Result::kSent);
  EXPECT_TRUE(writer.idle());
  EXPECT_EQ(writer.written(), 11u);
  EXPECT_EQ(Drain(), "hello world");
}

// A terminal that has stopped reading takes what fits and no more; the
// writer never waits for it, and what went is told from what waits.
TEST_F(WriterTest, AFullTerminalTakesWhatFitsAndTheRestWaits) {
  Writer writer(slave_);
  const std::uint64_t end = writer.Append(std::string(1 << 20, 'x'));  // far more than a tty holds
  const auto start = Writer::Clock::now();
  EXPECT_EQ(writer.WriteNow().result, Result::kFull);
  EXPECT_LT(Writer::Clock::now() - start, milliseconds(500));
  EXPECT_GT(writer.written(), 0u);
  EXPECT_LT(writer.written(), end);
  EXPECT_EQ(writer.queued(), end);
  const std::string taken = Drain();
  EXPECT_EQ(taken.size(), writer.written());
}

TEST_F(WriterTest, DroppedBytesNeverGoAndTheirOffsetsAreNotUsedAgain) {
  Writer writer(slave_);
  writer.Append(std::string(1 << 20, 'x'));
  writer.WriteNow();
  const std::uint64_t written = writer.written();
  writer.Drop();
  EXPECT_TRUE(writer.idle());
  EXPECT_EQ(writer.written(), writer.queued());
  EXPECT_EQ(writer.written(), std::uint64_t{1} << 20) << "the dropped bytes' offsets are passed";
  Drain();
  EXPECT_EQ(writer.Append("ok"), (std::uint64_t{1} << 20) + 2);
  EXPECT_EQ(writer.WriteNow().result, Result::kSent);
  EXPECT_EQ(Drain(), "ok");
  EXPECT_GT(written, 0u);
}

TEST_F(WriterTest, ATerminalThatHungUpIsGone) {
  Writer writer(slave_);
  close(master_);
  master_ = -1;
  writer.Append("lost");
  EXPECT_EQ(writer.WriteNow().result, Result::kGone);
}

TEST_F(WriterTest, WriteWithinGivesUpOnAStalledTerminalInTime) {
  const std::string lots(1 << 20, 'x');
  const auto start = Writer::Clock::now();
  EXPECT_LT(WriteWithin(slave_, lots.data(), lots.size(), milliseconds(30)), lots.size());
  EXPECT_LT(Writer::Clock::now() - start, milliseconds(500));
  Drain();
  EXPECT_EQ(WriteWithin(slave_, "ok", 2, milliseconds(30)), 2u);
  EXPECT_EQ(Drain(), "ok");
}

}  // namespace
}  // namespace kesmir
