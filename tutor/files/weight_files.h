#pragma once
// Main-menu keys "6" to "9": saving and loading the numbered weight files, the standard
// weights and random weights, each with its dialog and notice.

#include "tutor/model/weight_format.h"
#include "tutor/tutor.h"

namespace tutor {

// Main-menu keys "6" to "9"; each ends by going to the main menu, Escape at a question
// included.
[[noreturn]] void saveWeightFile(Tutor& tutor);
[[noreturn]] void loadWeightFile(Tutor& tutor);
[[noreturn]] void loadStandardWeights(Tutor& tutor);
[[noreturn]] void randomizeWeights(Tutor& tutor);
// Arms UnexpectedCondition; makes the new weights the saved state and clears the
// training history.
void adoptNewWeights(Tutor& tutor);

}  // namespace tutor
