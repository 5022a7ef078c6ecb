#include "tutor/model/network.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <string>

#include "console/compat.h"
#include "console/failure.h"

namespace tutor {

namespace {

// The single-precision value nearest 4/7, as the change sums use it.
constexpr double fourSevenths = static_cast<double>(4.0f / 7.0f);

[[noreturn]] void overflow(std::string_view place) {
  throw console::Failure(console::Failure::Kind::numeric, "Overflow", std::string(place));
}

}  // namespace

float storeSingle(double value, std::string_view place) {
  if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) overflow(place);
  return static_cast<float>(value);
}

float transfer(double sum) {
  const double e = std::exp(-sum);
  if (!std::isfinite(e)) overflow("transfer");
  return storeSingle(1.0 / (e + 1.0), "transfer");
}

namespace {

// The steps as written, one check at every store: each failure names its place.

void checkedForwardPass(Network& n, const Patterns& patterns, int p) {
  for (int i = 1; i <= 3; ++i) n.inputTransfer[i] = patterns.inputPattern[p][i];
  n.inputTransfer[4] = 1;

  for (int m = 1; m <= middleCount - 1; ++m) {
    n.middleSum[m] = 0;
    for (int i = 1; i <= inputCount; ++i) {
      n.middleSum[m] = storeSingle(static_cast<double>(n.inputTransfer[i]) * n.inputLayerWeight[i][m] + n.middleSum[m],
                                   "forwardPass middleSum");
    }
    n.middleTransfer[m] = transfer(n.middleSum[m]);
  }
  n.middleTransfer[middleCount] = 1;

  for (int o = 1; o <= outputCount; ++o) {
    n.outputSum[o] = 0;
    for (int m = 1; m <= middleCount; ++m) {
      n.outputSum[o] = storeSingle(static_cast<double>(n.middleTransfer[m]) * n.outputLayerWeight[m][o] + n.outputSum[o],
                                   "forwardPass outputSum");
    }
    n.outputTransfer[o] = transfer(n.outputSum[o]);
    n.outputError[o] = storeSingle(static_cast<double>(patterns.targetPattern[p][o]) - n.outputTransfer[o],
                                   "forwardPass outputError");
  }
}

void checkedLearningStep(Network& n) {
  for (int o = 1; o <= outputCount; ++o) {
    const double y = n.outputTransfer[o];
    for (int m = 1; m <= middleCount; ++m) {
      n.outputLayerChange[m][o] =
          storeSingle((y - y * y) * 4 * n.outputError[o] * n.middleTransfer[m], "learningStep outputLayerChange");
      n.outputLayerWeight[m][o] = storeSingle(static_cast<double>(n.outputLayerWeight[m][o]) + n.outputLayerChange[m][o],
                                              "learningStep outputLayerWeight");
    }
  }

  for (int m = 1; m <= middleCount - 1; ++m) {
    n.changeSum[m] = 0;
    for (int o = 1; o <= outputCount; ++o) {
      n.changeSum[m] =
          storeSingle(n.outputLayerChange[m][o] * fourSevenths + n.changeSum[m], "learningStep changeSum");
    }
  }

  for (int m = 1; m <= middleCount - 1; ++m) {
    const double t = n.middleTransfer[m];
    for (int i = 1; i <= inputCount; ++i) {
      n.inputLayerChange[i][m] =
          storeSingle((t - t * t) * n.changeSum[m] * n.inputTransfer[i], "learningStep inputLayerChange");
      n.inputLayerWeight[i][m] = storeSingle(static_cast<double>(n.inputLayerWeight[i][m]) + n.inputLayerChange[i][m],
                                             "learningStep inputLayerWeight");
    }
  }
}

// A value that single precision cannot hold (NaN included).
bool unstorable(double value) { return !(std::fabs(value) <= static_cast<double>(FLT_MAX)); }

// transfer() without its checks: an exponential that overflows only sets `unfit`.
float fastTransfer(float sum, bool& unfit) {
  const double e = std::exp(-static_cast<double>(sum));
  unfit |= !std::isfinite(e);
  return static_cast<float>(1.0 / (e + 1.0));
}

// Adds every value times its row of weights to the sums, row by row, each sum stored in
// single precision and its largest size kept in `largest`.
template <int rows, int cols>
void addWeightedRows(const float (&values)[rows], const Matrix<rows, cols>& weight, float (&sums)[cols],
                     double& largest) {
  for (int r = 0; r < rows; ++r) {
    const double x = values[r];
    const float* w = &weight[r + 1][1];
    for (int c = 0; c < cols; ++c) {
      const double v = x * w[c] + sums[c];
      largest = std::max(largest, std::fabs(v));
      sums[c] = static_cast<float>(v);
    }
  }
}

// Each weight's change, its column's factor times its row's value, stored in single
// precision, then the new weight it gives, the largest new weight's size kept in `largest`.
// `values` and `weight` are the network's arrays (from 1), `change` and `next` local (from 0).
template <int rows, int cols>
void changeWeightRows(const Vector<rows>& values, const double (&factor)[cols], const Matrix<rows, cols>& weight,
                      float (&change)[rows][cols], float (&next)[rows][cols], double& largest) {
  for (int r = 0; r < rows; ++r) {
    const double x = values[r + 1];
    const float* w = &weight[r + 1][1];
    for (int c = 0; c < cols; ++c) {
      change[r][c] = static_cast<float>(factor[c] * x);
      const double v = static_cast<double>(w[c]) + change[r][c];
      largest = std::max(largest, std::fabs(v));
      next[r][c] = static_cast<float>(v);
    }
  }
}

}  // namespace

// The two steps below compute every value with the same operations in the same order as
// the checked steps above, value by value, but with the loops turned so that the inner
// loop runs across independent neurons, the exponentials of a layer one after another,
// and the largest result tested once in place of a branch at every store. Each works on
// copies and stores them only when all fit; otherwise it runs the checked step on the
// untouched values, which fails at the value that does not fit and names it.

void forwardPass(Network& n, const Patterns& patterns, int p) {
  if (p < 1 || p > patternCount) {
    throw console::Failure(console::Failure::Kind::fault, "Illegal function call",
                           "forwardPass (" + std::to_string(p) + ")");
  }
  constexpr int middle = middleCount - 1;
  float in[inputCount];
  for (int i = 0; i < 3; ++i) in[i] = patterns.inputPattern[p][i + 1];
  in[3] = 1;
  bool unfit = false;
  double largest = 0;

  float ms[middle] = {};
  addWeightedRows(in, n.inputLayerWeight, ms, largest);
  float mt[middleCount];
  for (int m = 0; m < middle; ++m) mt[m] = fastTransfer(ms[m], unfit);
  mt[middle] = 1;

  float os[outputCount] = {};
  addWeightedRows(mt, n.outputLayerWeight, os, largest);
  float ot[outputCount];
  float oe[outputCount];
  for (int o = 0; o < outputCount; ++o) ot[o] = fastTransfer(os[o], unfit);
  for (int o = 0; o < outputCount; ++o) {
    const double v = static_cast<double>(patterns.targetPattern[p][o + 1]) - ot[o];
    largest = std::max(largest, std::fabs(v));
    oe[o] = static_cast<float>(v);
  }

  if (unfit || unstorable(largest)) {
    checkedForwardPass(n, patterns, p);
    return;
  }
  for (int i = 0; i < inputCount; ++i) n.inputTransfer[i + 1] = in[i];
  for (int m = 0; m < middle; ++m) n.middleSum[m + 1] = ms[m];
  for (int m = 0; m < middleCount; ++m) n.middleTransfer[m + 1] = mt[m];
  for (int o = 0; o < outputCount; ++o) {
    n.outputSum[o + 1] = os[o];
    n.outputTransfer[o + 1] = ot[o];
    n.outputError[o + 1] = oe[o];
  }
}

void learningStep(Network& n) {
  constexpr int middle = middleCount - 1;
  // With every transfer value in [0, 1] and every error in [-1, 1], as a forward pass
  // leaves them, no change exceeds 1 and no change sum 4 in size: only a weight can fail
  // to fit. Anything else goes the checked way.
  bool unfit = false;
  const auto outside = [&unfit](float value, float low) { unfit |= !(value >= low && value <= 1); };
  for (int i = 1; i <= inputCount; ++i) outside(n.inputTransfer[i], 0);
  for (int m = 1; m <= middleCount; ++m) outside(n.middleTransfer[m], 0);
  for (int o = 1; o <= outputCount; ++o) {
    outside(n.outputTransfer[o], 0);
    outside(n.outputError[o], -1);
  }
  double largest = 0;

  // (y - y^2) x 4 x error, the part of each output change that does not depend on m.
  double slope[outputCount];
  for (int o = 0; o < outputCount; ++o) {
    const double y = n.outputTransfer[o + 1];
    slope[o] = (y - y * y) * 4 * n.outputError[o + 1];
  }
  float oc[middleCount][outputCount];
  float ow[middleCount][outputCount];
  changeWeightRows(n.middleTransfer, slope, n.outputLayerWeight, oc, ow, largest);

  float cs[middle];
  for (int m = 0; m < middle; ++m) {
    float sum = 0;
    for (int o = 0; o < outputCount; ++o) {
      sum = static_cast<float>(oc[m][o] * fourSevenths + sum);
    }
    cs[m] = sum;
  }

  // (t - t^2) x changeSum, the part of each input change that does not depend on i.
  double spread[middle];
  for (int m = 0; m < middle; ++m) {
    const double t = n.middleTransfer[m + 1];
    spread[m] = (t - t * t) * cs[m];
  }
  float ic[inputCount][middle];
  float iw[inputCount][middle];
  changeWeightRows(n.inputTransfer, spread, n.inputLayerWeight, ic, iw, largest);

  if (unfit || unstorable(largest)) {
    checkedLearningStep(n);
    return;
  }
  for (int m = 0; m < middleCount; ++m) {
    for (int o = 0; o < outputCount; ++o) {
      n.outputLayerChange[m + 1][o + 1] = oc[m][o];
      n.outputLayerWeight[m + 1][o + 1] = ow[m][o];
    }
  }
  for (int m = 0; m < middle; ++m) n.changeSum[m + 1] = cs[m];
  for (int i = 0; i < inputCount; ++i) {
    for (int m = 0; m < middle; ++m) {
      n.inputLayerChange[i + 1][m + 1] = ic[i][m];
      n.inputLayerWeight[i + 1][m + 1] = iw[i][m];
    }
  }
}

int quizAnswer(const Network& n, float blue, float red, float yellow) {
  const Vector<inputCount> quizInput = {0, blue, red, yellow, 1};
  Vector<middleCount - 1> quizMiddleSum{};
  Vector<middleCount> quizMiddleTransfer{};
  Vector<outputCount> quizOutputSum{};
  Vector<outputCount> quizOutputTransfer{};

  for (int m = 1; m <= middleCount - 1; ++m) {
    quizMiddleSum[m] = 0;
    for (int i = 1; i <= inputCount; ++i) {
      quizMiddleSum[m] =
          storeSingle(inputWeightBeforeChange(n, i, m) * quizInput[i] + quizMiddleSum[m], "quiz middleSum");
    }
    quizMiddleTransfer[m] = transfer(quizMiddleSum[m]);
  }
  quizMiddleTransfer[middleCount] = 1;

  for (int o = 1; o <= outputCount; ++o) {
    quizOutputSum[o] = 0;
    for (int m = 1; m <= middleCount; ++m) {
      quizOutputSum[o] = storeSingle(outputWeightBeforeChange(n, m, o) * quizMiddleTransfer[m] + quizOutputSum[o],
                                     "quiz outputSum");
    }
    quizOutputTransfer[o] = transfer(quizOutputSum[o]);
  }
  return winningOutput(quizOutputTransfer);
}

int winningOutput(const Vector<outputCount>& values) {
  float maximum = 0;
  int winner = outputCount;
  for (int o = 1; o <= outputCount; ++o) {
    if (values[o] > maximum) maximum = values[o];
    if (values[o] == maximum) winner = o;
  }
  return winner;
}

double secondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t whole = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const auto fraction = now - system_clock::from_time_t(whole);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + duration<double>(fraction).count();
}

void drawRandomWeights(Network& n, double timeOfDay) {
  const auto bits = console::bitCast<std::uint64_t>(timeOfDay);
  std::seed_seq seed{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  std::mt19937_64 generator(seed);
  // 24 random bits, so 2r - 1 is exact in single precision and never reaches 1.
  auto draw = [&] {
    const double r = static_cast<double>(generator() >> 40) * 0x1p-24;
    return static_cast<float>(2 * r - 1);
  };
  for (int i = 1; i <= inputCount; ++i) {
    for (int m = 1; m <= middleCount - 1; ++m) n.inputLayerWeight[i][m] = draw();
  }
  for (int m = 1; m <= middleCount; ++m) {
    for (int o = 1; o <= outputCount; ++o) n.outputLayerWeight[m][o] = draw();
  }
}

void drawRandomWeights(Network& n) { drawRandomWeights(n, secondsSinceMidnight()); }

}  // namespace tutor
