#pragma once
// Many random starts of the network trained pattern by pattern to the cycle limit, as the
// training screen trains them, and what became of each: the manual's account of good and
// bad runs. Only the model is used, so a hundred runs take seconds.

#include <string>
#include <vector>

namespace manual {

struct StartOutcome {
  double seed = 0;     // the time of day the weights were drawn for
  int truthCycle = 0;  // the first cycle with all seven right; 0: none
  int lastRight = 0;   // right answers in the last cycle trained
  int cycles = 0;      // cycles trained: the limit, or fewer when the arithmetic overflowed
  bool overflowed = false;
};

struct StartStatistics {
  int limit = 0;
  std::vector<StartOutcome> outcomes;
  // From 1 to the limit: how many runs had all seven right in that very cycle, and how
  // many had had a cycle with all seven right by then (their truth cycle is at most it).
  std::vector<int> allRightIn;
  std::vector<int> reachedBy;
};

// The seeds of the manual's measurement: `count` times of day spread over the day.
std::vector<double> manualSeeds(int count);

// Trains one network per seed for `limit` cycles; `threads` work side by side.
StartStatistics measureRandomStarts(const std::vector<double>& seeds, int limit, int threads);

// The figure: over the cycles (on a scale of powers of ten), the share of runs with all
// seven right in that cycle and the share that had reached it by then; the gap between
// the two is the runs that lost it again.
std::string randomStartsFigure(const StartStatistics& statistics, std::string_view title);

}  // namespace manual
