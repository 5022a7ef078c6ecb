#include "tutor/analysis/transfer_calculation.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "tutor/analysis/analysis_drawing.h"
#include "tutor/screen_base/frame.h"
#include "tutor/screen_base/key_choice.h"

namespace tutor {

namespace {

using namespace analysis;

// What tells screen 4 (middle neurons) from screen 5 (output neurons).
struct Layer {
  std::string_view title;
  std::string_view prompt;
  char lastNeuron;  // keys "1" to this one open the calculation
  bool biasKey;     // "6" is the middle bias neuron, which has no inputs
  int sources;
  std::string_view header;
  int ruleColumn;
  int firstRow;  // row of source neuron 1
  std::string_view resultLabel;
  float (*sourceTransfer)(const Network&, int k);
  double (*weight)(const Network&, int k, int n);  // as it stood during the last forward pass
};

constexpr Layer middleLayer = {
    "CALCULATION OF MIDDLE NEURON TRANSFER VALUES",
    "Which neuron (1 - 6)?",
    '5',
    true,
    inputCount,
    "INPUT NEURON",
    16,
    9,
    "MIDDLE NEURON (",
    [](const Network& n, int k) { return n.inputTransfer[k]; },
    inputWeightBeforeChange,
};

constexpr Layer outputLayer = {
    "CALCULATION OF OUTPUT NEURON TRANSFER VALUES",
    "Which neuron (1 - 7)?",
    '7',
    false,
    middleCount,
    "MIDDLE NEURON",
    17,
    8,
    "OUTPUT NEURON (",
    [](const Network& n, int k) { return n.middleTransfer[k]; },
    outputWeightBeforeChange,
};

constexpr PlacedText skeleton[] = {
    {6, 19, "TRANSFER VALUE"},
    {6, 40, "CONNECTION WEIGHT"},
    {6, 65, "VECTOR VALUE"},
    {6, 36, "x"},
    {6, 60, "="},
    {15, 51, "SUM      ="},
    {17, 20, ") TRANSFER VALUE  =  1 / ( 1 + 1 / EXP ( VECTOR SUM ))"},
    {18, 14, "                        =  1 / ( 1 + 1 / EXP ("},
    {19, 14, "                        =  1 / ( 1 + 1 / ("},
    {20, 14, "                        =  1 / ( 1"},
    {21, 14, "                        =  1 / ("},
    {22, 14, "                        ="},
};

void drawPrompt(console::Console& console, const Layer& layer) {
  using namespace console::box;
  drawCalculationPanel(console);
  printAt(console, 6, 20, layer.title);
  printAt(console, 12, 25, ruledLine(35, thinTopLeft, thinHorizontal, thinTopRight));
  for (int row = 13; row <= 15; ++row) printAt(console, row, 25, ruledLine(35, thinVertical, ' ', thinVertical));
  printAt(console, 16, 25, ruledLine(35, thinBottomLeft, thinHorizontal, thinBottomRight));
  printAt(console, 14, 32, layer.prompt);
}

// The chosen neuron, or 0 for Escape; 6 on screen 4 is the bias neuron.
int chooseNeuron(console::Console& console, const Layer& layer) {
  return digitOrEscape(console, '1', layer.biasKey ? '6' : layer.lastNeuron).value_or(0);
}

void drawTableFrame(console::Console& console, const Layer& layer) {
  using namespace console::box;
  clearPanel(console);
  drawPanelFrame(console);
  for (int row : {7, 14, 16}) printAt(console, row, 1, ruledLine(80, joinRight, thinHorizontal, joinLeft));
  const int c = layer.ruleColumn;
  printAt(console, 5, c, joinDown);
  printAt(console, 6, c, thinVertical);
  printAt(console, 7, c, thinCross);
  for (int row = 8; row <= 13; ++row) printAt(console, row, c, thinVertical);
  printAt(console, 14, c, thinTeeUp);
}

[[noreturn]] void divisionByZero() {
  throw console::Failure(console::Failure::Kind::numeric, "Division by zero", "1 / EXP (VECTOR SUM)");
}

void showCalculation(console::Console& console, const Network& network, const Layer& layer, int n) {
  drawTableFrame(console, layer);
  printAt(console, 6, 3, layer.header);
  printTexts(console, skeleton);
  printAt(console, 17, 4, layer.resultLabel);
  printMaskedAt(console, 17, 19, "#", n);

  for (int k = 1; k <= layer.sources; ++k) {
    const int row = layer.firstRow + k - 1;
    printAt(console, row, 8, "(");
    printMaskedAt(console, row, 9, "#", k);
    printAt(console, row, 10, ")");
    printMaskedAt(console, row, 21, "#.########", layer.sourceTransfer(network, k));
    printAt(console, row, 36, "x");
    printMaskedAt(console, row, 42, "+##.########", storeSingle(layer.weight(network, k, n), "connection weight"));
    printAt(console, row, 60, "=");
  }

  float sum = 0;
  for (int k = 1; k <= layer.sources; ++k) {
    const float vector = storeSingle(layer.weight(network, k, n) * layer.sourceTransfer(network, k), "vector value");
    sum = storeSingle(static_cast<double>(sum) + vector, "vector sum");
    printMaskedAt(console, layer.firstRow + k - 1, 65, "+##.########", vector);
  }
  printMaskedAt(console, 15, 65, "+##.########", sum);

  const double s = sum;
  printMaskedAt(console, 18, 61, "+####.####", s);
  printAt(console, 18, 71, " ))");

  const double exponential = std::exp(s);
  printMaskedAt(console, 19, 58, "+#####.######", storeSingle(exponential, "EXP (VECTOR SUM)"));
  printAt(console, 19, 71, " ))");

  if (exponential == 0) divisionByZero();
  const float reciprocal = storeSingle(1 / exponential, "1 / EXP (VECTOR SUM)");
  printMaskedAt(console, 20, 51, "#######.######", reciprocal);
  printAt(console, 20, 65, " )");
  printAt(console, 20, 49, reciprocal > 0 ? "+" : "-");

  const double denominator = std::exp(-s) + 1;
  printMaskedAt(console, 21, 47, "######.######", storeSingle(denominator, "EXP (-VECTOR SUM) + 1"));
  printAt(console, 21, 60, " )");

  printMaskedAt(console, 22, 41, "#.####", storeSingle(1 / denominator, "transfer value"));
}

void showLayerCalculation(Tutor& tutor, const Layer& layer) {
  console::Console& console = tutor.console;
  drawPrompt(console, layer);
  const int n = chooseNeuron(console, layer);
  if (n == 0) return;
  if (n == 6 && layer.biasKey) {
    showNotice(console, {12, 24, "MIDDLE NEURON (6) IS A BIAS NEURON"},
               {14, 22, "ITS TRANSFER VALUE IS THEREFORE 1.0000"});
    return;
  }
  showCalculation(console, tutor.network, layer, n);
  console.waitAnyKey();
}

}  // namespace

void showMiddleCalculation(Tutor& tutor) { showLayerCalculation(tutor, middleLayer); }

void showOutputCalculation(Tutor& tutor) { showLayerCalculation(tutor, outputLayer); }

}  // namespace tutor
