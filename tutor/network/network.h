#pragma once
// The 3-5-7 network with its bias neurons: flat arrays indexed from 1, single precision.

#include <array>
#include <cstdint>

namespace tutor {

constexpr int inputCount = 4;   // 3 colours and the bias input
constexpr int middleCount = 6;  // 5 neurons and the bias neuron
constexpr int outputCount = 7;
constexpr int patternCount = 7;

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

}  // namespace tutor
