#include "tutor/model/network.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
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

// How the one step below stores a result: `CheckedStore` refuses, at once and by its place,
// a value single precision cannot hold (storeSingle, transfer); `PlainStore` stores what the
// conversion gives, for values that are known to fit. The checked stores take the neurons
// of a layer one after another, as the formulas read, so that a failure leaves the values
// before it computed and those after it as they were; the plain ones take them side by side.

struct CheckedStore {
  static constexpr bool neuronByNeuron = true;
  static float store(double value, std::string_view place) { return storeSingle(value, place); }
  static float transfer(float sum) { return tutor::transfer(sum); }
};

struct PlainStore {
  static constexpr bool neuronByNeuron = false;
  static float store(double value, std::string_view) { return static_cast<float>(value); }
  // For a sum of at least exponentLimit: 1 / (e + 1) lies in (0, 1] for every finite e.
  static float transfer(float sum) { return static_cast<float>(1.0 / (std::exp(-static_cast<double>(sum)) + 1.0)); }
};

// The least sum whose EXP(-sum) the plain stores take: EXP(709) is well inside double.
constexpr float exponentLimit = -709.0f;

// value x weight + sum, the term of a weighted sum.
double weightedTerm(float value, float weight, float sum) { return static_cast<double>(value) * weight + sum; }

// The forward pass and the learning step, written once: each value with the operations of
// its formula, every result stored through the policy where it is assigned.

// One layer of the forward pass: for each neuron the sum of the layer's values times its
// weights, term by term in the order of the values and stored after each term, then its
// transfer value. Side by side, the sums are kept apart until every exponential is known to
// fit; false, with nothing of the layer stored, when one might not.
template <typename Stores, std::size_t V, std::size_t S, std::size_t T>
bool layerWith(const std::array<float, V>& value, const std::array<std::array<float, S>, V>& weight,
               std::array<float, S>& sum, std::array<float, T>& transfer, Stores& stores, std::string_view place) {
  constexpr int values = static_cast<int>(V) - 1;
  constexpr int neurons = static_cast<int>(S) - 1;
  if constexpr (Stores::neuronByNeuron) {
    for (int k = 1; k <= neurons; ++k) {
      sum[k] = 0;
      for (int j = 1; j <= values; ++j) sum[k] = stores.store(weightedTerm(value[j], weight[j][k], sum[k]), place);
      transfer[k] = stores.transfer(sum[k]);
    }
  } else {
    float sums[neurons] = {};
    for (int j = 1; j <= values; ++j) {
      for (int k = 0; k < neurons; ++k) sums[k] = stores.store(weightedTerm(value[j], weight[j][k + 1], sums[k]), place);
    }
    bool low = false;
    for (const float s : sums) low |= !(s >= exponentLimit);
    if (low) return false;
    for (int k = 0; k < neurons; ++k) {
      sum[k + 1] = sums[k];
      transfer[k + 1] = stores.transfer(sums[k]);
    }
  }
  return true;
}

// False when the plain stores met a sum they do not take; the checked stores answer true
// or fail.
template <typename Stores>
bool forwardPassWith(Network& n, const Patterns& patterns, int p, Stores& stores) {
  for (int i = 1; i <= 3; ++i) n.inputTransfer[i] = patterns.inputPattern[p][i];
  n.inputTransfer[4] = 1;
  if (!layerWith(n.inputTransfer, n.inputLayerWeight, n.middleSum, n.middleTransfer, stores, "forwardPass middleSum")) {
    return false;
  }
  n.middleTransfer[middleCount] = 1;
  if (!layerWith(n.middleTransfer, n.outputLayerWeight, n.outputSum, n.outputTransfer, stores, "forwardPass outputSum")) {
    return false;
  }
  for (int o = 1; o <= outputCount; ++o) {
    n.outputError[o] = stores.store(static_cast<double>(patterns.targetPattern[p][o]) - n.outputTransfer[o],
                                    "forwardPass outputError");
  }
  return true;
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

// Whether values lie within bounds, tested by their bits over whole arrays, so the
// compiler makes a few vector instructions of it: each value adds to the test a set top
// bit when it lies outside.
class Bounds {
 public:
  // |value| <= limit (no NaN).
  template <std::size_t N>
  void sizeAtMost(const std::array<float, N>& values, float limit) {
    const std::uint32_t headroom = 0x7fffffffu - console::bitCast<std::uint32_t>(limit);
    for (const float value : values) outside_ |= (console::bitCast<std::uint32_t>(value) & 0x7fffffffu) + headroom;
  }
  // 0 <= value <= 1, negative zero outside.
  template <std::size_t N>
  void fromZeroToOne(const std::array<float, N>& values) {
    const std::uint32_t headroom = 0x7fffffffu - console::bitCast<std::uint32_t>(1.0f);
    for (const float value : values) {
      const std::uint32_t bits = console::bitCast<std::uint32_t>(value);
      outside_ |= bits | (bits + headroom);
    }
  }
  // A matrix as one run of floats, its rows one after another.
  template <std::size_t N, std::size_t M>
  void sizeAtMost(const std::array<std::array<float, M>, N>& rows, float limit) {
    static_assert(sizeof rows == N * M * sizeof(float));
    sizeAtMost(console::bitCast<std::array<float, N * M>>(rows), limit);
  }
  bool hold() const { return (outside_ & 0x80000000u) == 0; }

 private:
  std::uint32_t outside_ = 0;
};

// The weights the plain stores take: no sum of six of them times values of at most 1 in
// size comes near the largest float.
constexpr float plainWeightLimit = 0x1p100f;

// True when no store of a forward pass of pattern p on these weights can fail but the
// exponential of a transfer: with inputs and targets at most 1 and weights at most 2^100 in
// size, every sum stays below 2^103, every transfer value in (0, 1] and every error at
// most 2 in size.
bool forwardPassFits(const Network& n, const Patterns& patterns, int p) {
  Bounds bounds;
  bounds.sizeAtMost(patterns.inputPattern[p], 1);
  bounds.sizeAtMost(patterns.targetPattern[p], 1);
  bounds.sizeAtMost(n.inputLayerWeight, plainWeightLimit);
  bounds.sizeAtMost(n.outputLayerWeight, plainWeightLimit);
  return bounds.hold();
}

// True when no store of a learning step on these values can fail: with inputs and errors
// at most 1 in size and transfer values in [0, 1], no change exceeds 1.1 and no change sum
// 4.1 in size, and a finite weight plus a change that small rounds to a float at most
// FLT_MAX in size. A forward pass leaves the values so whenever its pattern's values are.
bool learningStepFits(const Network& n) {
  Bounds bounds;
  bounds.sizeAtMost(n.inputTransfer, 1);
  bounds.fromZeroToOne(n.middleTransfer);
  bounds.fromZeroToOne(n.outputTransfer);
  bounds.sizeAtMost(n.outputError, 1);
  bounds.sizeAtMost(n.inputLayerWeight, FLT_MAX);
  bounds.sizeAtMost(n.outputLayerWeight, FLT_MAX);
  return bounds.hold();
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

// A step whose values are known to fit takes the plain stores; any other the checked ones.

void forwardPass(Network& n, const Patterns& patterns, int p) {
  checkPatternNumber(p);
  PlainStore plain;
  if (forwardPassFits(n, patterns, p) && forwardPassWith(n, patterns, p, plain)) return;
  CheckedStore checked;
  forwardPassWith(n, patterns, p, checked);
}

void learningStep(Network& n) {
  if (!learningStepFits(n)) {
    checkedLearningStep(n);
    return;
  }
  PlainStore stores;
  learningStepWith(n, stores);
}

// A forward pass on weights and a pattern within the plain bounds leaves transfer values in
// (0, 1] and errors at most 2 in size: then no change of the learning step after it exceeds
// 2, no change sum 8 in size, and the learning step fits without a test of its own.
void trainingStep(Network& n, const Patterns& patterns, int p) {
  checkPatternNumber(p);
  PlainStore plain;
  if (forwardPassFits(n, patterns, p) && forwardPassWith(n, patterns, p, plain)) {
    learningStepWith(n, plain);
    return;
  }
  CheckedStore checked;
  forwardPassWith(n, patterns, p, checked);
  learningStep(n);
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
