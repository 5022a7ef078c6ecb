#pragma once
// The steady clock read only every so many calls. In the page each reading is a call out
// to JavaScript that costs about as much as a pattern of training, and a loop that works
// flat out asks the time at every poll. Between readings now() answers with the last one;
// the stride between readings follows the time they are apart, so that they come about
// once a millisecond: it at most doubles after a quick reading and shrinks at once, in
// proportion, after a slow one (a loop that turns slow is read again within a stride).

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace console {

template <typename Clock = std::chrono::steady_clock>
class CoarseClock {
 public:
  static constexpr std::chrono::nanoseconds readingGap{std::chrono::milliseconds(1)};
  static constexpr std::int64_t maxStride = 256;

  CoarseClock() : last_(Clock::now()) {}

  typename Clock::time_point now() {
    if (--untilReading_ > 0) return last_;
    const typename Clock::time_point reading = Clock::now();
    const std::int64_t gap = std::max<std::int64_t>(std::chrono::nanoseconds(reading - last_).count(), 1);
    stride_ = std::clamp(stride_ * readingGap.count() / gap, std::int64_t{1}, std::min(stride_ * 2, maxStride));
    untilReading_ = stride_;
    last_ = reading;
    return reading;
  }

  // The time now, read afresh (after a wait, whose length says nothing of the polls).
  typename Clock::time_point read() {
    last_ = Clock::now();
    stride_ = 1;
    untilReading_ = 1;
    return last_;
  }

  std::int64_t stride() const { return stride_; }

 private:
  typename Clock::time_point last_;
  std::int64_t stride_ = 1;
  std::int64_t untilReading_ = 1;
};

}  // namespace console
