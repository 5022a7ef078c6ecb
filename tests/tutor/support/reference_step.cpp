#include "support/reference_step.h"

#include <cmath>

namespace tutor::testing {

namespace {

float sigmoid(float s) { return static_cast<float>(1.0 / (std::exp(-static_cast<double>(s)) + 1.0)); }

}  // namespace

void ReferenceStep::startFrom(const Network& network) {
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) iw[i][m] = network.inputLayerWeight[i][m];
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) ow[m][o] = network.outputLayerWeight[m][o];
}

void ReferenceStep::step(const Patterns& patterns, int p) {
  for (int i = 1; i <= 3; ++i) in[i] = patterns.inputPattern[p][i];
  in[4] = 1;
  for (int m = 1; m <= 5; ++m) {
    ms[m] = 0;
    for (int i = 1; i <= 4; ++i) ms[m] = static_cast<float>(double(in[i]) * double(iw[i][m]) + double(ms[m]));
    mt[m] = sigmoid(ms[m]);
  }
  mt[6] = 1;
  for (int o = 1; o <= 7; ++o) {
    os[o] = 0;
    for (int m = 1; m <= 6; ++m) os[o] = static_cast<float>(double(mt[m]) * double(ow[m][o]) + double(os[o]));
    ot[o] = sigmoid(os[o]);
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

}  // namespace tutor::testing
