#include "tutor/model/network.h"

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

void forwardPass(Network& n, const Patterns& patterns, int p) {
  if (p < 1 || p > patternCount) {
    throw console::Failure(console::Failure::Kind::fault, "Illegal function call",
                           "forwardPass (" + std::to_string(p) + ")");
  }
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

void learningStep(Network& n) {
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
