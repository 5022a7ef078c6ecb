#pragma once
// The history channels as the training run uses them: opening and closing arm their
// error route, then go through the history format.

#include "tutor/model/history_format.h"
#include "tutor/tutor.h"

namespace tutor {

// Arms UnexpectedCondition; opens the five files for appending in channel order.
void openHistoryFiles(Tutor& tutor, HistoryChannels& channels);
// Arms UnexpectedCondition; closes channels 1 to 5.
void closeHistoryFiles(Tutor& tutor, HistoryChannels& channels);
// One sample per channel while the cycle is within the history's limit, under the route armed.
void recordHistory(Tutor& tutor, HistoryChannels& channels);

}  // namespace tutor
