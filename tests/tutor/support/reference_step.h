#pragma once
// A plain recomputation of one pattern's learning step, on its own arrays: every stored
// value rounded to float where it is assigned, in the loop order of the formulas. What the
// network's step is checked against, bit for bit.

#include <cmath>

#include "tutor/model/patterns.h"

namespace tutor::testing {

struct ReferenceStep {
  float in[5]{}, mt[7]{}, ot[8]{}, err[8]{}, iw[5][6]{}, ow[7][8]{}, ic[5][6]{}, oc[7][8]{}, cs[6]{};

  static float sigmoid(float s) { return static_cast<float>(1.0 / (std::exp(-static_cast<double>(s)) + 1.0)); }

  void step(const Patterns& patterns, int p) {
    for (int i = 1; i <= 3; ++i) in[i] = patterns.inputPattern[p][i];
    in[4] = 1;
    for (int m = 1; m <= 5; ++m) {
      float sum = 0;
      for (int i = 1; i <= 4; ++i) sum = static_cast<float>(double(in[i]) * double(iw[i][m]) + double(sum));
      mt[m] = sigmoid(sum);
    }
    mt[6] = 1;
    for (int o = 1; o <= 7; ++o) {
      float sum = 0;
      for (int m = 1; m <= 6; ++m) sum = static_cast<float>(double(mt[m]) * double(ow[m][o]) + double(sum));
      ot[o] = sigmoid(sum);
      err[o] = static_cast<float>(double(patterns.targetPattern[p][o]) - double(ot[o]));
    }
    for (int o = 1; o <= 7; ++o) {
      for (int m = 1; m <= 6; ++m) {
        const double y = ot[o];
        const double slope = y - y * y;
        oc[m][o] = static_cast<float>(slope * 4.0 * double(err[o]) * double(mt[m]));
        ow[m][o] = static_cast<float>(double(ow[m][o]) + double(oc[m][o]));
      }
    }
    const double factor = 0.5714286f;
    for (int m = 1; m <= 5; ++m) {
      cs[m] = 0;
      for (int o = 1; o <= 7; ++o) cs[m] = static_cast<float>(double(oc[m][o]) * factor + double(cs[m]));
    }
    for (int m = 1; m <= 5; ++m) {
      const double t = mt[m];
      for (int i = 1; i <= 4; ++i) {
        ic[i][m] = static_cast<float>((t - t * t) * double(cs[m]) * double(in[i]));
        iw[i][m] = static_cast<float>(double(iw[i][m]) + double(ic[i][m]));
      }
    }
  }
};

}  // namespace tutor::testing
