#include "tutor/model/weight_format.h"

#include "tutor/model/state_format.h"

namespace tutor {

namespace {

constexpr float standardInputLayer[4][5] = {
    {-0.2792767f, 0.9153461f, 2.224281f, 1.100384f, 0.3775082f},
    {-2.069243f, -0.8519196f, -1.717401f, -1.090526f, -1.132011f},
    {0.2347449f, -1.362939f, -0.2905856f, 0.4163113f, -1.286873f},
    {0.421998f, 0.522578f, 0.8612873f, -0.9347816f, 0.7313215f},
};

constexpr float standardOutputLayer[6][7] = {
    {4.462227f, -0.5876148f, 28.93355f, -26.25801f, 7.753056f, 0.7776002f, -20.49094f},
    {12.58429f, 12.82519f, -8.821654f, 15.04311f, -6.926095f, -15.73495f, -10.69355f},
    {6.948497f, -20.6617f, -8.82129f, 9.937766f, 16.74795f, -16.49924f, 15.91217f},
    {-0.5484012f, -14.4423f, -4.794161f, -8.921018f, 19.78724f, -3.420782f, 8.830307f},
    {13.98968f, 18.4739f, 1.384388f, 3.34035f, -11.62787f, -10.51779f, -17.41459f},
    {-25.60364f, -1.199867f, -5.769107f, -9.618907f, -20.66426f, 12.21919f, -1.141041f},
};

}  // namespace

std::string weightFileName(int digit) { return "WEIGHTS" + std::to_string(digit); }

void setStandardWeights(Network& network) {
  for (int i = 1; i <= inputCount; ++i) {
    for (int m = 1; m <= middleCount - 1; ++m) network.inputLayerWeight[i][m] = standardInputLayer[i - 1][m - 1];
  }
  for (int m = 1; m <= middleCount; ++m) {
    for (int o = 1; o <= outputCount; ++o) network.outputLayerWeight[m][o] = standardOutputLayer[m - 1][o - 1];
  }
}

void adoptWeights(RunState& state) {
  writeAdoptedState(state.network);
  for (auto& row : state.network.inputLayerChange) row.fill(0);
  for (auto& row : state.network.outputLayerChange) row.fill(0);
  state.counters.patternNumber = 0;
  state.counters.trainingCycle = 0;
  state.untrainedFlag = true;
}

}  // namespace tutor
