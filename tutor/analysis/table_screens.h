#pragma once
// Analysis screens 1 to 3: transfer values, weights and their last changes, as tables.
// Each waits for a key and returns.

#include "tutor/tutor.h"

namespace tutor {

void showTransferValues(Tutor& tutor);
// Each weight as it stood during the last forward pass: the stored weight minus its change.
void showWeights(Tutor& tutor);
void showWeightChanges(Tutor& tutor);

}  // namespace tutor
