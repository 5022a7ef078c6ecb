#pragma once
// The numbered weight files WEIGHTS0 to WEIGHTS9, the standard weights and random weights.

#include <string>

#include "tutor/tutor.h"

namespace tutor {

// "WEIGHTS" followed by the digit.
std::string weightFileName(int digit);

// The built-in standard weights (main-menu key "8"), in place of the current weights.
void setStandardWeights(Network& network);

// Main-menu keys "6" to "9"; each ends by returning to the main menu.
void saveWeightFile(Tutor& tutor);
void loadWeightFile(Tutor& tutor);
void loadStandardWeights(Tutor& tutor);
void randomizeWeights(Tutor& tutor);
// Makes the new weights the saved state and clears the training history.
void adoptNewWeights(Tutor& tutor);

}  // namespace tutor
