#include "bench/speed/reference_step.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace bench {

namespace {

float store(double value) {
  if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) throw std::overflow_error("reference step");
  return static_cast<float>(value);
}

float sigmoid(float sum) {
  const double e = std::exp(-static_cast<double>(sum));
  if (!std::isfinite(e)) throw std::overflow_error("reference transfer");
  return store(1.0 / (e + 1.0));
}

}  // namespace

void referenceForwardPass(tutor::Network& n, const tutor::Patterns& patterns, int p) {
  for (int i = 1; i <= 3; ++i) n.inputTransfer[i] = patterns.inputPattern[p][i];
  n.inputTransfer[4] = 1;
  for (int m = 1; m <= 5; ++m) {
    n.middleSum[m] = 0;
    for (int i = 1; i <= 4; ++i) {
      n.middleSum[m] = store(static_cast<double>(n.inputTransfer[i]) * n.inputLayerWeight[i][m] + n.middleSum[m]);
    }
    n.middleTransfer[m] = sigmoid(n.middleSum[m]);
  }
  n.middleTransfer[6] = 1;
  for (int o = 1; o <= 7; ++o) {
    n.outputSum[o] = 0;
    for (int m = 1; m <= 6; ++m) {
      n.outputSum[o] = store(static_cast<double>(n.middleTransfer[m]) * n.outputLayerWeight[m][o] + n.outputSum[o]);
    }
    n.outputTransfer[o] = sigmoid(n.outputSum[o]);
    n.outputError[o] = store(static_cast<double>(patterns.targetPattern[p][o]) - n.outputTransfer[o]);
  }
}

void referenceLearningStep(tutor::Network& n) {
  for (int o = 1; o <= 7; ++o) {
    for (int m = 1; m <= 6; ++m) {
      const double y = n.outputTransfer[o];
      n.outputLayerChange[m][o] = store((y - y * y) * 4 * n.outputError[o] * n.middleTransfer[m]);
      n.outputLayerWeight[m][o] = store(static_cast<double>(n.outputLayerWeight[m][o]) + n.outputLayerChange[m][o]);
    }
  }
  const double fourSevenths = static_cast<double>(4.0f / 7.0f);
  for (int m = 1; m <= 5; ++m) {
    n.changeSum[m] = 0;
    for (int o = 1; o <= 7; ++o) n.changeSum[m] = store(n.outputLayerChange[m][o] * fourSevenths + n.changeSum[m]);
  }
  for (int m = 1; m <= 5; ++m) {
    for (int i = 1; i <= 4; ++i) {
      const double t = n.middleTransfer[m];
      n.inputLayerChange[i][m] = store((t - t * t) * n.changeSum[m] * n.inputTransfer[i]);
      n.inputLayerWeight[i][m] = store(static_cast<double>(n.inputLayerWeight[i][m]) + n.inputLayerChange[i][m]);
    }
  }
}

}  // namespace bench
