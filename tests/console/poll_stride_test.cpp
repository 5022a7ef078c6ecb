// Which polls read the clock: the stride's pace rule and its reach, and the page's coarse
// clock on a clock the test moves (how often it reads, and how far behind the time its
// answers fall, in loops that poll fast, slow and both).

#include "console/poll_stride.h"

#include <gtest/gtest.h>

#include <chrono>

namespace console {
namespace {

using namespace std::chrono_literals;

struct PaceCase {
  const char* name;
  PollStride::Reach reach;
  long polls;  // in the last stretch
  std::chrono::nanoseconds stretch;
  std::chrono::nanoseconds untilNext;
  long stride;
};

TEST(PollStride, ThePollsToTheNextReadingFollowTheLastStretchWithinTheReach) {
  const PollStride::Reach full{};
  const PollStride::Reach page{256, 2};
  const PaceCase cases[] = {
      {"a frame at once after one quick poll", full, 1, 2us, 16ms, 8400},
      {"a steady loop, a little over its pace", full, 1000, 1ms, 10ms, 10500},
      {"a loop slower than the interval", full, 10, 1s, 1ms, 1},
      {"the deadline already past", full, 1000, 1ms, -1ms, 1},
      {"no more than the most polls", full, 1000, 1ns, 1s, 1L << 24},
      {"the page's stride at most doubles", page, 100, 10us, 1ms, 200},
      {"the page's stride at most its cap", page, 200, 100us, 1ms, 256},
      {"the page's stride shrinks at once", page, 256, 512ms, 1ms, 1},
      {"the page's stride doubles on a clock that did not move", page, 100, 0ns, 1ms, 200},
      {"a full stride reads again on a clock that did not move", full, 100, 0ns, 1ms, 1},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PollStride stride(c.reach);
    const PollStride::Clock::time_point start{};
    ASSERT_TRUE(stride.due());
    stride.read(start, c.untilNext);
    for (long i = 0; i < c.polls; ++i) stride.due();
    stride.read(start + c.stretch, c.untilNext);
    EXPECT_EQ(stride.stride(), c.stride);
    if (c.stride > 100'000) continue;
    for (long i = 1; i < c.stride; ++i) ASSERT_FALSE(stride.due()) << "poll " << i;
    EXPECT_TRUE(stride.due());
  }
}

TEST(PollStride, ARestartReadsAtTheNextPollAndForgetsThePaceBeforeIt) {
  PollStride stride;
  const PollStride::Clock::time_point start{};
  stride.due();
  stride.read(start, 16ms);
  stride.due();
  stride.read(start + 2us, 16ms);
  ASSERT_GT(stride.stride(), 1000);
  // However long the stride, the poll after a restart reads; the pace starts from it.
  stride.restart();
  EXPECT_TRUE(stride.due());
  stride.read(start + 1s, 16ms);
  EXPECT_EQ(stride.stride(), 1);
  EXPECT_TRUE(stride.due());
  stride.read(start + 1s + 2us, 16ms);
  EXPECT_EQ(stride.stride(), 8400);
}

struct TestClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TestClock>;
  static constexpr bool is_steady = true;
  static inline time_point time{};
  static inline long readings = 0;
  static time_point now() {
    ++readings;
    return time;
  }
};

struct Polls {
  long calls = 0;
  long readings = 0;
  std::chrono::nanoseconds worstLag{0};
};

// `calls` calls of now(), `apart` of test time between them.
Polls poll(CoarseClock<TestClock>& clock, long calls, std::chrono::nanoseconds apart) {
  Polls polls;
  const long before = TestClock::readings;
  for (long i = 0; i < calls; ++i) {
    TestClock::time += apart;
    const auto lag = TestClock::time - clock.now();
    if (lag > polls.worstLag) polls.worstLag = lag;
    ++polls.calls;
  }
  polls.readings = TestClock::readings - before;
  return polls;
}

TEST(CoarseClock, AFastLoopReadsRarelyAndFallsBehindByLessThanAStride) {
  CoarseClock<TestClock> clock;
  const Polls polls = poll(clock, 200000, 1us);
  EXPECT_EQ(clock.stride(), CoarseClock<TestClock>::maxStride);
  EXPECT_LT(polls.readings, polls.calls / 100);
  EXPECT_LE(polls.worstLag, CoarseClock<TestClock>::maxStride * 1us);
}

TEST(CoarseClock, ASlowLoopReadsAtEveryCall) {
  CoarseClock<TestClock> clock;
  const Polls polls = poll(clock, 100, 5ms);
  EXPECT_EQ(polls.readings, polls.calls);
  EXPECT_EQ(polls.worstLag, 0ns);
}

TEST(CoarseClock, ALoopThatTurnsSlowIsReadAtEveryCallAfterOneReading) {
  CoarseClock<TestClock> clock;
  poll(clock, 100000, 1us);
  ASSERT_EQ(clock.stride(), CoarseClock<TestClock>::maxStride);
  // One stride of slow calls passes before the first reading that sees them ...
  const Polls first = poll(clock, CoarseClock<TestClock>::maxStride, 2ms);
  EXPECT_GE(first.readings, 1);
  // ... and from there each call reads.
  const Polls after = poll(clock, 50, 2ms);
  EXPECT_EQ(after.readings, after.calls);
  EXPECT_EQ(after.worstLag, 0ns);
}

// The browser's clock moves in steps of up to a tenth of a millisecond: many readings in
// a row give the same time, and that is a fast loop, not a slow one.
TEST(CoarseClock, AClockCoarserThanThePollsStillReadsRarely) {
  CoarseClock<TestClock> clock;
  const long before = TestClock::readings;
  constexpr long calls = 200000;
  for (long i = 0; i < calls; ++i) {
    if (i % 100 == 0) TestClock::time += 100us;
    clock.now();
  }
  EXPECT_EQ(clock.stride(), CoarseClock<TestClock>::maxStride);
  EXPECT_LT(TestClock::readings - before, calls / 100);
}

TEST(CoarseClock, AFreshReadingAfterAWaitStartsTheStrideAgain) {
  CoarseClock<TestClock> clock;
  poll(clock, 100000, 1us);
  TestClock::time += 500ms;
  EXPECT_EQ(clock.read(), TestClock::time);
  EXPECT_EQ(clock.stride(), 1);
  const Polls polls = poll(clock, 1, 1us);
  EXPECT_EQ(polls.readings, 1);
}

}  // namespace
}  // namespace console
