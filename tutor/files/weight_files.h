#pragma once
#include "tutor/tutor.h"

namespace tutor {

// Main-menu keys "6" to "9"; each ends by returning to the main menu.
void saveWeightFile(Tutor& tutor);
void loadWeightFile(Tutor& tutor);
void loadStandardWeights(Tutor& tutor);
void randomizeWeights(Tutor& tutor);

}  // namespace tutor
