#pragma once
// A plain recomputation of one pattern's learning step, on its own arrays: every stored
// value rounded to float where it is assigned, in the loop order of the formulas. What the
// network's step is checked against, bit for bit. Its code lives in reference_step.cpp,
// which the build compiles without optimisation, so that a fault of the optimiser in the
// network's step cannot be repeated in the yardstick it is measured against.

#include "tutor/model/patterns.h"

namespace tutor::testing {

struct ReferenceStep {
  float in[5]{}, ms[6]{}, mt[7]{}, os[8]{}, ot[8]{}, err[8]{}, iw[5][6]{}, ow[7][8]{}, ic[5][6]{}, oc[7][8]{},
      cs[6]{};

  // Takes the weights of the network, which must not have stepped yet.
  void startFrom(const Network& network);
  void step(const Patterns& patterns, int p);
};

}  // namespace tutor::testing
