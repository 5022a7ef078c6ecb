#pragma once
// The five training history channels a training run keeps open for appending: one line
// to each per cycle, the values the graphs show. They arm no error route.

#include <array>

#include "tutor/model/line_format.h"
#include "tutor/model/network.h"
#include "tutor/model/state_format.h"

namespace tutor {

// Channels 1 to 5: GRAPHS1, GRAPHS2, GRAPHS3, GRAPHS4, ERRFUNC (index 0 unused). They
// close themselves when the run is abandoned.
struct HistoryChannels {
  std::array<AppendedFile, 6> channel;
};

// No history beyond this cycle, so a file never holds more than this many lines.
constexpr int historyCycleLimit = 1000;

// Opens the five files for appending in channel order.
void openHistoryFiles(HistoryChannels& channels);
// One line to each channel, channel 1 first, while trainingCycle is at most 1000.
void recordHistory(const Counters& counters, const Network& network, HistoryChannels& channels);
// Closes channels 1 to 5, reporting a failure to close.
void closeHistoryFiles(HistoryChannels& channels);

// The lines a history file holds for the state in STATUS: one per cycle whose first pattern
// was presented, at most 1000.
[[nodiscard]] int recordedCycles(const Counters& counters);
// After a crash a history may run ahead of STATUS (lines of cycles that no save recorded)
// or end in a torn line: each file is cut back to recordedCycles lines and to its last
// whole line. A shorter file stays as it is; a file that cannot be written, or that
// writableTarget refuses, is left alone.
void reconcileHistory(const Counters& counters);

}  // namespace tutor
