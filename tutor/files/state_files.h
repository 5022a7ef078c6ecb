#pragma once
// STATUS, WEIGHTS and the five history files as one set of state files.

#include "tutor/tutor.h"

namespace tutor {

// Opens each of the seven state files for reading and closes it; fails on the first one
// missing. Arms nothing.
void checkStateFiles();
// Arms UnexpectedCondition; reads STATUS into the counters and WEIGHTS into the weights.
void loadState(Tutor& tutor);
// Arms UnexpectedCondition; writes STATUS and WEIGHTS, each replaced whole.
void saveState(Tutor& tutor);
// Arms UnexpectedCondition; zero STATUS, new random weights in memory and in WEIGHTS,
// the five history files emptied. The counters in memory stay as they are.
void resetStateFiles(Tutor& tutor);

}  // namespace tutor
