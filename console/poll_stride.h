#pragma once
// For a loop that polls flat out: which polls read the clock, so that a steady loop reads
// it about once per interval of its own choosing rather than at every poll. The polls until
// the next reading follow the pace of the polls between the last two readings.

#include <chrono>
#include <optional>

namespace console {

class PollStride {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts a poll: whether it is one that reads the clock.
  bool due() { return ++sinceClock_ >= toClock_; }

  // The clock as a due poll read it, and how long from then the next reading should come:
  // the polls until then at the last stretch's pace, and a little over.
  void read(Clock::time_point now, Clock::duration untilNext) {
    constexpr double mostPolls = 1L << 24;
    const auto stretch = last_ ? now - *last_ : Clock::duration::zero();
    if (stretch > Clock::duration::zero() && untilNext > Clock::duration::zero()) {
      const double polls = static_cast<double>(sinceClock_) * 1.05 * std::chrono::duration<double>(untilNext) /
                           std::chrono::duration<double>(stretch);
      toClock_ = polls < 1 ? 1 : polls > mostPolls ? static_cast<long>(mostPolls) : static_cast<long>(polls);
    } else {
      toClock_ = 1;
    }
    sinceClock_ = 0;
    last_ = now;
  }

  // The next poll reads the clock, and no pace spans what came before.
  void restart() {
    toClock_ = 0;
    last_.reset();
  }

 private:
  long sinceClock_ = 0;
  long toClock_ = 0;
  std::optional<Clock::time_point> last_;
};

}  // namespace console
