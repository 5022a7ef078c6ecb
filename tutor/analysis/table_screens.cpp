#include "tutor/analysis/table_screens.h"

#include <array>
#include <string>

#include "tutor/analysis/analysis_drawing.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

using namespace analysis;

void startTable(console::Console& console) {
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
}

// Screen 1 leaves column 80 blue: its grid is 79 columns wide.
constexpr int transferWidth = 79;
constexpr std::array transferJoints = {14, 27, 40, 53, 66};

constexpr PlacedText transferTexts[] = {
    {6, 30, "NEURON TRANSFER VALUES"},
    {8, 5, "INPUT"},
    {8, 18, "VALUE "},
    {8, 31, "MIDDLE"},
    {8, 44, "VALUE "},
    {8, 57, "OUTPUT"},
    {8, 70, "VALUE"},
};

std::string transferGridRow(int row) {
  using namespace console::box;
  switch (row) {
    case 5: return ruledLine(transferWidth, topLeft, horizontal, topRight);
    case 6: return ruledLine(transferWidth, vertical, ' ', vertical);
    case 7: return ruledLine(transferWidth, teeRight, horizontal, teeLeft, teeDown, transferJoints);
    case 9: return ruledLine(transferWidth, teeRight, horizontal, teeLeft, cross, transferJoints);
    case 17: return ruledLine(transferWidth, bottomLeft, horizontal, bottomRight, teeUp, transferJoints);
    default: return ruledLine(transferWidth, vertical, ' ', vertical, vertical, transferJoints);
  }
}

std::string numbered(int n) { return "(" + std::to_string(n) + ")"; }

// Screens 2 and 3 share this grid and its labels.
constexpr std::array weightJoints = {20, 30, 40, 50, 60, 70};

std::string weightGridRow(int row) {
  using namespace console::box;
  switch (row) {
    case 5: return ruledLine(80, topLeft, horizontal, topRight);
    case 6: return ruledLine(80, vertical, ' ', vertical);
    case 7: return ruledLine(80, teeRight, horizontal, teeLeft, joinDown, weightJoints);
    case 9:
    case 15: return ruledLine(80, joinRight, thinHorizontal, joinLeft, thinCross, weightJoints);
    case 23: return ruledLine(80, bottomLeft, horizontal, bottomRight, joinUp, weightJoints);
    default: return ruledLine(80, vertical, ' ', vertical, thinVertical, weightJoints);
  }
}

constexpr PlacedText weightLabels[] = {
    {8, 8, "NEURON"},   {8, 22, "WEIGHT1"}, {8, 32, "WEIGHT2"}, {8, 42, "WEIGHT3"},
    {8, 52, "WEIGHT4"}, {8, 62, "WEIGHT5"}, {8, 72, "WEIGHT6"},
};

void drawWeightGrid(console::Console& console, const PlacedText& title) {
  startTable(console);
  clearPanel(console);
  for (int row = 5; row <= 23; ++row) printAt(console, row, 1, weightGridRow(row));
  printTexts(console, std::span(&title, 1));
  printTexts(console, weightLabels);
  for (int m = 1; m <= middleCount - 1; ++m) {
    printAt(console, 9 + m, 6, "MIDDLE (");
    printMaskedAt(console, 9 + m, 14, "#", m);
    printAt(console, 9 + m, 15, ")");
  }
  for (int o = 1; o <= outputCount; ++o) {
    printAt(console, 15 + o, 6, "OUTPUT (");
    printMaskedAt(console, 15 + o, 14, "#", o);
    printAt(console, 15 + o, 15, ")");
  }
}

}  // namespace

void showTransferValues(Tutor& tutor) {
  console::Console& console = tutor.console;
  const Network& n = tutor.network;
  startTable(console);
  for (int row = 5; row <= 17; ++row) printAt(console, row, 1, transferGridRow(row));
  printTexts(console, transferTexts);
  for (int i = 1; i <= inputCount; ++i) {
    printAt(console, 9 + i, 6, numbered(i));
    printMaskedAt(console, 9 + i, 18, "#.####", n.inputTransfer[i]);
  }
  for (int m = 1; m <= middleCount; ++m) {
    printAt(console, 9 + m, 32, numbered(m));
    printMaskedAt(console, 9 + m, 44, "#.####", n.middleTransfer[m]);
  }
  for (int o = 1; o <= outputCount; ++o) {
    printAt(console, 9 + o, 58, numbered(o));
    printMaskedAt(console, 9 + o, 70, "#.####", n.outputTransfer[o]);
  }
  console.waitAnyKey();
}

void showWeights(Tutor& tutor) {
  console::Console& console = tutor.console;
  const Network& n = tutor.network;
  drawWeightGrid(console, {6, 25, "WEIGHTS LEADING INTO EACH NEURON"});
  for (int m = 1; m <= middleCount - 1; ++m) {
    for (int i = 1; i <= inputCount; ++i) {
      printMaskedAt(console, 9 + m, 12 + 10 * i, "+##.###",
                    storeSingle(inputWeightBeforeChange(n, i, m), "previous input layer weight"));
    }
  }
  for (int o = 1; o <= outputCount; ++o) {
    for (int m = 1; m <= middleCount; ++m) {
      printMaskedAt(console, 15 + o, 12 + 10 * m, "+##.###",
                    storeSingle(outputWeightBeforeChange(n, m, o), "previous output layer weight"));
    }
  }
  console.waitAnyKey();
}

void showWeightChanges(Tutor& tutor) {
  console::Console& console = tutor.console;
  const Network& n = tutor.network;
  drawWeightGrid(console, {6, 20, "CHANGES IN WEIGHTS LEADING INTO EACH NEURON"});
  for (int m = 1; m <= middleCount - 1; ++m) {
    for (int i = 1; i <= inputCount; ++i)
      printMaskedAt(console, 9 + m, 11 + 10 * i, "+##.####", n.inputLayerChange[i][m]);
  }
  for (int o = 1; o <= outputCount; ++o) {
    for (int m = 1; m <= middleCount; ++m) {
      printMaskedAt(console, 15 + o, 11 + 10 * m, "+##.####", n.outputLayerChange[m][o]);
    }
  }
  console.waitAnyKey();
}

}  // namespace tutor
