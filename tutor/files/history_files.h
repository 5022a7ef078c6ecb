#pragma once
// The five training history channels a training run keeps open for appending.

#include <array>

#include "tutor/model/line_format.h"
#include "tutor/tutor.h"

namespace tutor {

// Channels 1 to 5: GRAPHS1, GRAPHS2, GRAPHS3, GRAPHS4, ERRFUNC (index 0 unused). They
// close themselves when the run is abandoned.
struct HistoryChannels {
  std::array<AppendedFile, 6> channel;
};

// No history beyond this cycle, so a file never holds more than this many lines.
constexpr int historyCycleLimit = 1000;

// Arms UnexpectedCondition; opens the five files for appending in channel order.
void openHistoryFiles(Tutor& tutor, HistoryChannels& channels);
// One line to each channel, channel 1 first, while trainingCycle is at most 1000.
void recordHistory(const Tutor& tutor, HistoryChannels& channels);
// Arms UnexpectedCondition; closes channels 1 to 5.
void closeHistoryFiles(Tutor& tutor, HistoryChannels& channels);

}  // namespace tutor
