#pragma once
// The forward pass and learning step written the plain way, straight from their formulas
// in their loop order: each value checked and rounded to single precision where it is
// stored. The yardstick for the network's own step, and the witness that it computes the
// same bits.

#include "tutor/model/network.h"

namespace bench {

void referenceForwardPass(tutor::Network& network, const tutor::Patterns& patterns, int p);
void referenceLearningStep(tutor::Network& network);

}  // namespace bench
