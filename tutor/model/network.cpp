#include "tutor/model/network.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <string>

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

// How the one step below stores a result: `CheckedStore` refuses, at once and by its place,
// a value single precision cannot hold (storeSingle, transfer); `PlainStore` stores what the
// conversion gives and only notes whether the checked store would have refused any value.

struct CheckedStore {
  static float store(double value, std::string_view place) { return storeSingle(value, place); }
  static float transfer(float sum) { return tutor::transfer(sum); }
};

struct PlainStore {
  bool unfit = false;
  float store(double value, std::string_view) {
    unfit |= !(std::fabs(value) <= static_cast<double>(FLT_MAX));
    return static_cast<float>(value);
  }
  float transfer(float sum) {
    const double e = std::exp(-static_cast<double>(sum));
    unfit |= !(e <= DBL_MAX);
    // 1 / (e + 1) lies in (0, 1] for every finite e: it always fits.
    return static_cast<float>(1.0 / (e + 1.0));
  }
};

// The forward pass and the learning step, written once: each value in the order and with
// the operations of its formula, every result stored through the policy where it is assigned.

template <typename Stores>
void forwardPassWith(Network& n, const Patterns& patterns, int p, Stores& stores) {
  for (int i = 1; i <= 3; ++i) n.inputTransfer[i] = patterns.inputPattern[p][i];
  n.inputTransfer[4] = 1;

  for (int m = 1; m <= middleCount - 1; ++m) {
    n.middleSum[m] = 0;
    for (int i = 1; i <= inputCount; ++i) {
      n.middleSum[m] = stores.store(static_cast<double>(n.inputTransfer[i]) * n.inputLayerWeight[i][m] + n.middleSum[m],
                                    "forwardPass middleSum");
    }
    n.middleTransfer[m] = stores.transfer(n.middleSum[m]);
  }
  n.middleTransfer[middleCount] = 1;

  for (int o = 1; o <= outputCount; ++o) {
    n.outputSum[o] = 0;
    for (int m = 1; m <= middleCount; ++m) {
      n.outputSum[o] = stores.store(
          static_cast<double>(n.middleTransfer[m]) * n.outputLayerWeight[m][o] + n.outputSum[o], "forwardPass outputSum");
    }
    n.outputTransfer[o] = stores.transfer(n.outputSum[o]);
    n.outputError[o] = stores.store(static_cast<double>(patterns.targetPattern[p][o]) - n.outputTransfer[o],
                                    "forwardPass outputError");
  }
}

template <typename Stores>
void learningStepWith(Network& n, Stores& stores) {
  for (int o = 1; o <= outputCount; ++o) {
    const double y = n.outputTransfer[o];
    for (int m = 1; m <= middleCount; ++m) {
      n.outputLayerChange[m][o] =
          stores.store((y - y * y) * 4 * n.outputError[o] * n.middleTransfer[m], "learningStep outputLayerChange");
      n.outputLayerWeight[m][o] = stores.store(
          static_cast<double>(n.outputLayerWeight[m][o]) + n.outputLayerChange[m][o], "learningStep outputLayerWeight");
    }
  }

  for (int m = 1; m <= middleCount - 1; ++m) {
    n.changeSum[m] = 0;
    for (int o = 1; o <= outputCount; ++o) {
      n.changeSum[m] = stores.store(n.outputLayerChange[m][o] * fourSevenths + n.changeSum[m], "learningStep changeSum");
    }
  }

  for (int m = 1; m <= middleCount - 1; ++m) {
    const double t = n.middleTransfer[m];
    for (int i = 1; i <= inputCount; ++i) {
      n.inputLayerChange[i][m] =
          stores.store((t - t * t) * n.changeSum[m] * n.inputTransfer[i], "learningStep inputLayerChange");
      n.inputLayerWeight[i][m] = stores.store(
          static_cast<double>(n.inputLayerWeight[i][m]) + n.inputLayerChange[i][m], "learningStep inputLayerWeight");
    }
  }
}

void checkPatternNumber(int p) {
  if (p < 1 || p > patternCount) {
    throw console::Failure(console::Failure::Kind::fault, "Illegal function call",
                           "forwardPass (" + std::to_string(p) + ")");
  }
}

// What a forward pass writes, kept so that a pass that must be done again the checked way
// starts from the values as they stood.
struct ForwardValues {
  Vector<inputCount> inputTransfer;
  Vector<middleCount - 1> middleSum;
  Vector<middleCount> middleTransfer;
  Vector<outputCount> outputSum, outputTransfer, outputError;

  explicit ForwardValues(const Network& n)
      : inputTransfer(n.inputTransfer),
        middleSum(n.middleSum),
        middleTransfer(n.middleTransfer),
        outputSum(n.outputSum),
        outputTransfer(n.outputTransfer),
        outputError(n.outputError) {}
  void restore(Network& n) const {
    n.inputTransfer = inputTransfer;
    n.middleSum = middleSum;
    n.middleTransfer = middleTransfer;
    n.outputSum = outputSum;
    n.outputTransfer = outputTransfer;
    n.outputError = outputError;
  }
};

bool within(float value, float low, float high) { return value >= low && value <= high; }

// True when no value of a learning step on these values can leave single precision: with
// inputs in [-1, 1], transfer values in [0, 1] and errors in [-1, 1], no change exceeds 1.1
// and no change sum 4.1 in size, and a finite weight plus a change that small rounds to a
// float at most FLT_MAX in size. A forward pass that succeeds leaves the transfer values so
// and every weight finite.
bool learningStepFits(const Network& n) {
  bool fits = true;
  for (int i = 1; i <= inputCount; ++i) fits &= within(n.inputTransfer[i], -1, 1);
  for (int m = 1; m <= middleCount; ++m) fits &= within(n.middleTransfer[m], 0, 1);
  for (int o = 1; o <= outputCount; ++o) {
    fits &= within(n.outputTransfer[o], 0, 1);
    fits &= within(n.outputError[o], -1, 1);
  }
  for (const auto& row : n.inputLayerWeight)
    for (const float w : row) fits &= within(w, -FLT_MAX, FLT_MAX);
  for (const auto& row : n.outputLayerWeight)
    for (const float w : row) fits &= within(w, -FLT_MAX, FLT_MAX);
  return fits;
}

}  // namespace

void checkedForwardPass(Network& n, const Patterns& patterns, int p) {
  checkPatternNumber(p);
  CheckedStore stores;
  forwardPassWith(n, patterns, p, stores);
}

void checkedLearningStep(Network& n) {
  CheckedStore stores;
  learningStepWith(n, stores);
}

void forwardPass(Network& n, const Patterns& patterns, int p) {
  checkPatternNumber(p);
  const ForwardValues before(n);
  PlainStore stores;
  forwardPassWith(n, patterns, p, stores);
  if (stores.unfit) {
    before.restore(n);
    checkedForwardPass(n, patterns, p);
  }
}

void learningStep(Network& n) {
  if (!learningStepFits(n)) {
    checkedLearningStep(n);
    return;
  }
  PlainStore stores;
  learningStepWith(n, stores);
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
  const auto bits = std::bit_cast<std::uint64_t>(timeOfDay);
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
