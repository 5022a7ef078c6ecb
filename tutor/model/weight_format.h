#pragma once
// The numbered weight files WEIGHTS0 to WEIGHTS9, the standard weights, and making a new
// set of weights the saved state. They arm no error route.

#include <string>

#include "tutor/model/network.h"
#include "tutor/model/run_state.h"

namespace tutor {

// "WEIGHTS" followed by the digit.
[[nodiscard]] std::string weightFileName(int digit);

// The built-in standard weights, in place of the current weights.
void setStandardWeights(Network& network);

// The weights in `state` become the saved state: WEIGHTS written, STATUS zero, the history
// files emptied; in memory the changes are cleared, the run starts again at pattern 0 of
// cycle 0 and the network counts as untrained.
void adoptWeights(RunState& state);

}  // namespace tutor
