#include "console/terminal/terminal_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string_view>

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = TerminalInput::Clock;

// The input side on a pipe, polled as a busy loop polls it: a poll every microsecond of a
// made-up clock, which counts how often it is read.
class BusyPolls : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    readFd_ = fds[0];
    writeFd_ = fds[1];
    input_.emplace(readFd_, KeyDecoder(), TerminalInput::Owner{[] { return true; }, [] {}, [] {}, [this] {
                     ++clockReads_;
                     return Clock::time_point{} + std::chrono::microseconds(polls_);
                   }});
  }
  void TearDown() override {
    input_.reset();
    ::close(readFd_);
    ::close(writeFd_);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(writeFd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls until a key comes or `most` polls have passed; the key, if any.
  Key pollFor(long most) {
    for (long i = 0; i < most; ++i) {
      ++polls_;
      const Key key = input_->pollKey();
      if (!key.empty()) return key;
    }
    return {};
  }

  int readFd_ = -1;
  int writeFd_ = -1;
  long polls_ = 0;
  long clockReads_ = 0;
  std::optional<TerminalInput> input_;
};

TEST_F(BusyPolls, ReadTheClockAboutOnceAFrameNotAtEveryPoll) {
  // 200 ms of polls, twelve frames: at every poll the clock would be read 200,000 times.
  EXPECT_TRUE(pollFor(200'000).empty());
  EXPECT_LE(clockReads_, 40);
}

TEST_F(BusyPolls, AKeyIsSeenWithinAboutAFrame) {
  EXPECT_TRUE(pollFor(100'000).empty());
  type("a");
  const long typedAt = polls_;
  EXPECT_EQ(pollFor(100'000), Key::ordinary('a'));
  EXPECT_LE(polls_ - typedAt, 18'000);
  // Keys come in order, each once.
  type("bc");
  EXPECT_EQ(pollFor(100'000), Key::ordinary('b'));
  EXPECT_EQ(pollFor(100'000), Key::ordinary('c'));
  EXPECT_TRUE(pollFor(50'000).empty());
}

TEST_F(BusyPolls, ALoneEscIsHeldForItsDelayThenGivenUpAsAKey) {
  EXPECT_TRUE(pollFor(100'000).empty());
  type("\x1b");
  // Seen within a frame, then held for the next byte of a sequence for the Esc delay.
  long heldFrom = 0;
  for (long i = 0; i < 20'000 && heldFrom == 0; ++i) {
    ++polls_;
    EXPECT_TRUE(input_->pollKey().empty());
    if (input_->decoder().holding()) heldFrom = polls_;
  }
  ASSERT_NE(heldFrom, 0);
  EXPECT_EQ(pollFor(100'000), escapeKey);
  EXPECT_GE(polls_ - heldFrom, 50'000);
  EXPECT_LE(polls_ - heldFrom, 51'000);
}

TEST_F(BusyPolls, ALookWithoutWaitingAsksTheTerminalAtOnce) {
  EXPECT_TRUE(pollFor(100'000).empty());
  type("x");
  EXPECT_TRUE(input_->waitForInput(0ms));
  EXPECT_EQ(input_->pollKey(), Key::ordinary('x'));
}

}  // namespace
}  // namespace console
