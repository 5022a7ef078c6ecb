#pragma once
// The 3-5-7 network with its bias neurons: flat arrays indexed from 1, single precision.

#include <array>
#include <cstdint>
#include <string_view>

namespace tutor {

constexpr int inputCount = 4;   // 3 colours and the bias input
constexpr int middleCount = 6;  // 5 neurons and the bias neuron
constexpr int outputCount = 7;
constexpr int patternCount = 7;
// The output errors of one cycle, summed into errorSum: every output of every pattern.
constexpr int outputsPerCycle = patternCount * outputCount;

template <int N>
using Vector = std::array<float, N + 1>;  // element 0 unused
template <int I, int J>
using Matrix = std::array<std::array<float, J + 1>, I + 1>;

struct Network {
  Vector<inputCount> inputTransfer{};
  Vector<middleCount - 1> middleSum{};
  Vector<middleCount> middleTransfer{};
  Vector<outputCount> outputSum{};
  Vector<outputCount> outputTransfer{};
  Vector<outputCount> outputError{};
  Matrix<inputCount, middleCount - 1> inputLayerWeight{};
  Matrix<middleCount, outputCount> outputLayerWeight{};
  Matrix<inputCount, middleCount - 1> inputLayerChange{};
  Matrix<middleCount, outputCount> outputLayerChange{};
  Vector<middleCount - 1> changeSum{};
};

struct Patterns {
  Matrix<patternCount, 3> inputPattern{};
  Matrix<patternCount, outputCount> targetPattern{};
};

// The one way a computed value becomes single precision: a result that is not finite or
// too large for a float throws console::Failure (numeric). Results too small are kept as
// the float conversion gives them (subnormal or zero).
float storeSingle(double value, std::string_view place);

// 1 / (EXP(-sum) + 1); an overflowing exponential is a numeric failure.
float transfer(double sum);

// Presents pattern p (1..7): inputs, sums, transfer values and output errors.
void forwardPass(Network& network, const Patterns& patterns, int p);
// The learning step on what the last forwardPass left: changes, change sums, weights.
void learningStep(Network& network);
// The same two with every store checked where it is made: the first value that does not
// fit fails by its place, the values before it stand as computed and those after it as they
// were. forwardPass and learningStep give their results, bit for bit, from one written step;
// they take this way for a step with a value that does not fit.
void checkedForwardPass(Network& network, const Patterns& patterns, int p);
void checkedLearningStep(Network& network);
// forwardPass of pattern p, then learningStep, as a training run takes them: the same
// values and failures, bit for bit, with the bounds that let the plain stores serve tested
// once for the two.
void trainingStep(Network& network, const Patterns& patterns, int p);
// A weight as it stood before its last change (the weight minus its change), in double
// so the caller decides where it is narrowed.
[[nodiscard]] inline double inputWeightBeforeChange(const Network& n, int i, int m) {
  return static_cast<double>(n.inputLayerWeight[i][m]) - n.inputLayerChange[i][m];
}
[[nodiscard]] inline double outputWeightBeforeChange(const Network& n, int m, int o) {
  return static_cast<double>(n.outputLayerWeight[m][o]) - n.outputLayerChange[m][o];
}
// The quiz's own forward pass on the weights before their last change, for inputs blue,
// red and yellow; returns the winning output neuron and leaves the network as it is.
[[nodiscard]] int quizAnswer(const Network& network, float blue, float red, float yellow);

// The neuron 1..7 named as the answer: the highest-numbered one holding the largest value
// above zero, 7 when all are zero.
int winningOutput(const Vector<outputCount>& values);

// Seconds since local midnight, with their fraction.
double secondsSinceMidnight();
// Replaces the 62 weights with draws from [-1, 1) in weight-file order, the generator
// seeded from the given time of day. Touches nothing else.
void drawRandomWeights(Network& network, double timeOfDay);
void drawRandomWeights(Network& network);

}  // namespace tutor
