#pragma once
// The training screen: the run through the patterns cycle after cycle, its live grid,
// bars and counters, and its two endings.

#include "tutor/files/history_files.h"
#include "tutor/tutor.h"

namespace tutor {

// Up to this pace every pattern's screen reaches the terminal; above it, and with no pace,
// about 60 frames a second do.
constexpr int everyFramePace = 60;

// Main-menu key "2": trains until a key, the stop cycle or the cycle limit, saves the state,
// then goes to the main menu (throws GoToMainMenu).
[[noreturn]] void trainingRun(Tutor& tutor);

// Copies the weights to WEIGHTS0, the history channels closed around it; leaves
// UnexpectedCondition armed.
void saveTruthWeights(Tutor& tutor, HistoryChannels& channels);
// The notice, at the end of a run, that WEIGHTS0 was written; waits for a key.
void showTruthSavedNotice(Tutor& tutor);

}  // namespace tutor
