#pragma once
// Main-menu keys "6" to "9": saving and loading the numbered weight files, the standard
// weights and random weights, each with its dialog and notice.

#include "tutor/model/weight_format.h"
#include "tutor/tutor.h"

namespace tutor {

// Main-menu keys "6" to "9"; each ends by returning to the main menu.
void saveWeightFile(Tutor& tutor);
void loadWeightFile(Tutor& tutor);
void loadStandardWeights(Tutor& tutor);
void randomizeWeights(Tutor& tutor);
// Arms UnexpectedCondition; makes the new weights the saved state and clears the
// training history.
void adoptNewWeights(Tutor& tutor);

}  // namespace tutor
