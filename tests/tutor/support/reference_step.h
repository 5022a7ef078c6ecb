#pragma once
// The learning step written the plain way, on its own arrays: each formula evaluated in
// double in its loop order, every stored value rounded to float where it is assigned, and
// nothing checked. What the network's step is checked against, bit for bit, by the tests
// and by the speed table, which also measures the network's step against it.
//
// The tests link it from the library tutor_reference_step, which the build compiles without
// optimisation, so that a fault of the optimiser in the network's step cannot be repeated in
// the yardstick it is measured against. The speed table compiles the same source optimised
// as its build type says, so that it is a fair yardstick of speed.

#include <string>

#include "tutor/model/network.h"

namespace tutor::testing {

struct ReferenceStep {
  float in[5]{}, ms[6]{}, mt[7]{}, os[8]{}, ot[8]{}, err[8]{}, iw[5][6]{}, ow[7][8]{}, ic[5][6]{}, oc[7][8]{},
      cs[6]{};

  // Takes the weights of the network, which must not have stepped yet.
  void startFrom(const Network& network);
  // The forward pass and the learning step of pattern p (1..7).
  void step(const Patterns& patterns, int p);

  // The first value, in the order the step computes them, whose bits differ between the
  // network and this reference (a zero's sign counts, a NaN matches only the same NaN),
  // named with both values; "" when none does.
  std::string firstDifference(const Network& network) const;
};

}  // namespace tutor::testing
