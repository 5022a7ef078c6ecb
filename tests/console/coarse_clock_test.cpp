// The page's coarse clock on a clock the test moves: how often it reads, and how far
// behind the time its answers fall, in loops that poll fast, slow and both.

#include "console/web/coarse_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace console {
namespace {

using namespace std::chrono_literals;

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
