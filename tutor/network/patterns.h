#pragma once
// The seven training patterns and the names and colours of the neurons.

#include "tutor/network/network.h"

namespace tutor {

// Fills inputPattern and targetPattern from the built-in pattern lines.
void buildPatternTables(Patterns& patterns);

}  // namespace tutor
