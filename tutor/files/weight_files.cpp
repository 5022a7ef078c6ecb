#include "tutor/files/weight_files.h"

#include <optional>

#include "tutor/model/line_format.h"
#include "tutor/files/state_files.h"
#include "tutor/model/network.h"
#include "tutor/screen_base/frame.h"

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

}  // namespace tutor

namespace tutor {

namespace {

void pleaseWait(console::Console& console) {
  console.setColours(31, 4, 1);
  printAt(console, 13, 35, "PLEASE WAIT...");
}

// Waits for a digit from `lowest` to 9, redrawing the question after any other key.
// Empty when Escape is pressed.
template <typename Draw>
std::optional<int> askDigit(console::Console& console, char lowest, Draw drawQuestion) {
  for (;;) {
    drawQuestion();
    const console::Key key = console.waitKey();
    if (key.is('\x1B')) return std::nullopt;
    if (key.isOrdinary() && key.code >= lowest && key.code <= '9') return key.code - '0';
  }
}

}  // namespace

void adoptNewWeights(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  writeWeightFile(std::string(weightsFileName), tutor.network);
  writeZeroStatus();
  emptyHistoryFiles();
  for (auto& row : tutor.network.inputLayerChange) row.fill(0);
  for (auto& row : tutor.network.outputLayerChange) row.fill(0);
  tutor.counters.patternNumber = 0;
  tutor.counters.trainingCycle = 0;
  tutor.untrainedFlag = true;
}

void loadStandardWeights(Tutor& tutor) {
  console::Console& console = tutor.console;
  panelNoticeBox(console);
  pleaseWait(console);
  setStandardWeights(tutor.network);
  adoptNewWeights(tutor);
  messageBox(console);
  printAt(console, 12, 27, "STANDARD WEIGHTS LOADED AND");
  printAt(console, 14, 27, "  GRAPHICS FILES CLEARED");
  console.waitAnyKey();
}

void randomizeWeights(Tutor& tutor) {
  console::Console& console = tutor.console;
  panelNoticeBox(console);
  pleaseWait(console);
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  drawRandomWeights(tutor.network);
  adoptNewWeights(tutor);
  messageBox(console);
  printAt(console, 12, 30, "WEIGHTS RANDOMIZED AND");
  printAt(console, 14, 30, "GRAPHICS FILES CLEARED");
  console.waitAnyKey();
}

void loadWeightFile(Tutor& tutor) {
  console::Console& console = tutor.console;
  const std::optional<int> digit = askDigit(console, '0', [&] {
    panelNoticeBox(console);
    printAt(console, 13, 30, "LOAD WHICH FILE (0 - 9)?");
  });
  if (!digit) return;
  messageBox(console);
  pleaseWait(console);
  console.setColours(15, 4, 1);
  tutor.lastWeightFileNumber = static_cast<std::int16_t>(*digit);

  tutor.armErrorTrap(ErrorRoute::WeightFileMissing);
  {
    NumberReader file(weightFileName(*digit));
    readWeights(file, tutor.network);
  }
  adoptNewWeights(tutor);

  messageBox(console);
  printAt(console, 12, 26, " TRAINED WEIGHTS FILE");
  console.printNumber(*digit);
  console.printText("LOADED");
  printAt(console, 14, 26, "   AND GRAPHICS FILES CLEARED");
  console.waitAnyKey();
}

void saveWeightFile(Tutor& tutor) {
  console::Console& console = tutor.console;
  const std::optional<int> digit = askDigit(console, '1', [&] {
    console.setColours(15, 1, 1);
    drawTitle(console);
    messageBox(console);
    printAt(console, 13, 30, "SAVE WHICH FILE (1 - 9)?");
  });
  if (!digit) return;
  messageBox(console);
  pleaseWait(console);
  console.setColours(15, 4, 1);

  writeWeightFile(weightFileName(*digit), tutor.network);

  printAt(console, 13, 26, "     FILE " + std::to_string(*digit) + " HAS BEEN SAVED   ");
  console.waitAnyKey();
}

}  // namespace tutor
