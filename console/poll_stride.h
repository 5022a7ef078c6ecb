#pragma once
// For a loop that polls flat out: which polls read the clock, so that a steady loop reads
// it about once per interval of its own choosing rather than at every poll. The polls until
// the next reading follow the pace of the polls between the last two readings.
//
// The frame limit and the terminal's input take the full pace at once: a loop that polls
// steadily reads the clock once per frame from its second reading on. The page's clock
// (CoarseClock below) is read about once a millisecond and keeps its stride short, since a
// loop there may turn slow without a wait: it grows at most twofold per reading and never
// beyond a few hundred polls, so a slow loop is seen within a stride of them.

#include <algorithm>
#include <chrono>
#include <optional>

#include "console/compat.h"

namespace console {

template <typename ClockType>
class BasicPollStride {
 public:
  using Clock = ClockType;

  // How far the polls between readings may grow.
  struct Reach {
    // At most this many polls between readings ...
    long mostPolls = 1L << 24;
    // ... and at most this many times the last stretch's polls, if above zero.
    double growth = 0;
  };

  BasicPollStride() = default;
  explicit BasicPollStride(Reach reach) : reach_(reach) {}

  // Counts a poll: whether it is one that reads the clock.
  bool due() { return ++sinceClock_ >= toClock_; }

  // The clock as a due poll read it, and how long from then the next reading should come:
  // the polls until then at the last stretch's pace, and a little over.
  void read(typename Clock::time_point now, typename Clock::duration untilNext) {
    const auto stretch = last_ ? now - *last_ : Clock::duration::zero();
    if (last_ && stretch == Clock::duration::zero() && reach_.growth > 0 && untilNext > Clock::duration::zero()) {
      // The clock did not move: it is coarser than the polls (the browser's is), which are
      // quicker than it can tell. A stride that grows by steps takes the whole step.
      toClock_ = std::clamp(static_cast<long>(static_cast<double>(sinceClock_) * reach_.growth), 1L, reach_.mostPolls);
    } else if (stretch > Clock::duration::zero() && untilNext > Clock::duration::zero()) {
      double most = static_cast<double>(reach_.mostPolls);
      if (reach_.growth > 0) most = std::min(most, static_cast<double>(sinceClock_) * reach_.growth);
      const double polls = static_cast<double>(sinceClock_) * 1.05 * std::chrono::duration<double>(untilNext) /
                           std::chrono::duration<double>(stretch);
      toClock_ = polls < 1 ? 1 : polls > most ? std::max(static_cast<long>(most), 1L) : static_cast<long>(polls);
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

  // The polls from the last reading to the next.
  long stride() const { return toClock_; }

 private:
  Reach reach_;
  long sinceClock_ = 0;
  long toClock_ = 0;
  std::optional<typename Clock::time_point> last_;
};

using PollStride = BasicPollStride<std::chrono::steady_clock>;

// The steady clock read only at the polls of a stride that spans about a millisecond;
// between readings now() answers with the last one. In the page each reading is a call out
// to JavaScript that costs about as much as a pattern of training, and a loop that works
// flat out asks the time at every poll.
template <typename Clock = SteadyClock>
class CoarseClock {
 public:
  static constexpr std::chrono::nanoseconds readingGap{std::chrono::milliseconds(1)};
  static constexpr long maxStride = 256;

  CoarseClock() { read(); }

  typename Clock::time_point now() {
    if (!stride_.due()) return last_;
    last_ = Clock::now();
    stride_.read(last_, readingGap);
    return last_;
  }

  // The time now, read afresh (after a wait, whose length says nothing of the polls); the
  // next call reads again, and the pace is measured from here.
  typename Clock::time_point read() {
    last_ = Clock::now();
    stride_.restart();
    stride_.read(last_, readingGap);
    return last_;
  }

  long stride() const { return stride_.stride(); }

 private:
  BasicPollStride<Clock> stride_{{maxStride, 2}};
  typename Clock::time_point last_{};
};

}  // namespace console
