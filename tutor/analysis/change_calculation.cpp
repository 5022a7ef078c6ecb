#include "tutor/analysis/change_calculation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "tutor/analysis/analysis_drawing.h"
#include "tutor/screen_base/frame.h"
#include "tutor/screen_base/key_choice.h"

namespace tutor {

namespace {

using namespace analysis;

// What tells screen 6 (output layer) from screen 7 (input layer) until the connection
// is designated.
struct Connection {
  PlacedText title;
  PlacedText exponent;
  PlacedText equation;
  std::string_view firstQuestion;
  char lastFirst;
  std::string_view echo;
  std::string_view secondQuestion;
  char lastSecond;
  std::string_view from;
  std::string_view to;
};

const std::string outputExponent = std::string(56, ' ') + "2";
const std::string inputExponent = std::string(62, ' ') + "2";
const std::string inputEquation =
    std::string("CHANGE = (SUM ") + deltaSign + " WEIGHTS) * (4/N) * (INPUT ) * (MIDDLE - MIDDLE )";

const Connection outputConnection = {
    {6, 12, "CALCULATION OF CHANGES IN OUTPUT LAYER CONNECTION WEIGHTS"},
    {10, 11, outputExponent},
    {11, 5, "delta WEIGHT = (TARGET - OUTPUT) * (MIDDLE) * (OUTPUT - OUTPUT ) * 4"},
    "From which middle neuron (1-6)?",
    '6',
    "      From middle neuron",
    "  to which output neuron (1-7)?",
    '7',
    "connection from middle neuron (",
    ") to output neuron (",
};

// Its second range reaches "6", the middle bias neuron, which only gets a notice.
const Connection inputConnection = {
    {6, 13, "CALCULATION OF CHANGES IN INPUT LAYER CONNECTION WEIGHTS"},
    {8, 15, inputExponent},
    {9, 15, inputEquation},
    "From which input neuron (1-4)?",
    '4',
    "      From input neuron",
    "  to which middle neuron (1-6)?",
    '6',
    "connection from input neuron (",
    ") to middle neuron (",
};

struct Designated {
  int first = 0;  // 0: Escape at the first question
  int second = 0;
};

// A neuron from "1" to `last`, or 0 for Escape.
int neuronKey(console::Console& console, char last) { return digitOrEscape(console, '1', last).value_or(0); }

Designated designate(console::Console& console, const Connection& connection) {
  drawCalculationPanel(console);
  const PlacedText texts[] = {connection.title, connection.exponent, connection.equation};
  printTexts(console, texts);
  printAt(console, 14, 30, "DESIGNATE THE CONNECTION");
  for (;;) {
    printAt(console, 20, 27, std::string(32, ' '));
    printAt(console, 17, 27, connection.firstQuestion);
    designationBox(console);
    const int first = neuronKey(console, connection.lastFirst);
    if (first == 0) return {};

    printAt(console, 17, 26, std::string(32, ' '));
    printAt(console, 17, 26, connection.echo);
    console.printNumber(first);
    printAt(console, 20, 26, connection.secondQuestion);
    if (const int second = neuronKey(console, connection.lastSecond)) return {first, second};
  }
}

void drawResultFrame(console::Console& console, const Connection& connection, Designated designated) {
  using namespace console::box;
  for (int row = 13; row <= 22; ++row) printAt(console, row, 20, std::string(41, ' '));
  printAt(console, 21, 1, ruledLine(80, teeRight, horizontal, teeLeft));
  printAt(console, 22, 14, connection.from);
  console.printMasked("#", designated.first);
  console.printText(connection.to);
  console.printMasked("#", designated.second);
  console.printText(")");
}

// The pattern the last training step presented; a run that ended at the cycle limit
// leaves patternNumber one past pattern 7.
int lastPattern(const Counters& counters) {
  return std::clamp(static_cast<int>(counters.patternNumber), 0, patternCount);
}

void showOutputRows(console::Console& console, const Tutor& tutor, int m, int o) {
  const Network& n = tutor.network;
  const double target = tutor.patterns.targetPattern[lastPattern(tutor.counters)][o];
  const double output = n.outputTransfer[o];
  const double middle = n.middleTransfer[m];
  const double square = std::pow(output, 2);
  const float delta = storeSingle(((output - square) * middle) * (target - output) * 4, "delta WEIGHT");

  printMaskedAt(console, 17, 21, "+#.####", delta);
  printMaskedAt(console, 14, 21, "#.####", target);
  printMaskedAt(console, 14, 30, "#.####", output);
  printMaskedAt(console, 14, 41, "#.####", middle);
  printMaskedAt(console, 14, 52, "#.####", output);
  printMaskedAt(console, 14, 61, "#.####", storeSingle(square, "OUTPUT squared"));
  printAt(console, 14, 9, deltaSign);
  constexpr PlacedText texts[] = {
      {14, 10, " WEIGHT ="}, {17, 18, "= ("},   {17, 28, ")"}, {14, 20, "("},     {14, 28, "-"},
      {14, 36, ") * ("},     {14, 47, ") * ("}, {14, 59, "-"}, {14, 67, ") * 4"},
  };
  printTexts(console, texts);
}

const std::string sumLabel = std::string("SUM ") + deltaSign + " WEIGHTS is the sum of the changes";

void showInputRows(console::Console& console, const Network& n, int i, int m) {
  using namespace console::box;
  printAt(console, 7, 13, teeDown);
  for (int row = 8; row <= 20; ++row) printAt(console, row, 13, vertical);
  printAt(console, 21, 13, teeUp);
  for (int row : {9, 17, 19}) printAt(console, row, 1, ruledLine(13, joinRight, thinHorizontal, joinLeft));
  printAt(console, 8, 3, deltaSign);
  console.printText(" WEIGHTS");

  float sum = 0;
  for (int o = 1; o <= outputCount; ++o) {
    sum = storeSingle(static_cast<double>(sum) + n.outputLayerChange[m][o], "SUM delta WEIGHTS");
    printMaskedAt(console, 9 + o, 3, "+#.######", n.outputLayerChange[m][o]);
  }
  printMaskedAt(console, 18, 3, "+#.######", sum);
  printAt(console, 20, 6, "SUM");

  const double input = n.inputTransfer[i];
  const double middle = n.middleTransfer[m];
  const double square = std::pow(middle, 2);
  printAt(console, 11, 22, "= (");
  printMaskedAt(console, 11, 25, "+#.##########", sum);
  console.printText(") * (4/7) * (");
  console.printMasked("#.####", input);
  console.printText(") * (");
  console.printMasked("#.####", middle);
  console.printText(" - ");
  console.printMasked("#.####", storeSingle(square, "MIDDLE squared"));
  console.printText(")");

  const float change = storeSingle((middle - square) * input * sum * 4 / outputCount, "CHANGE");
  printAt(console, 13, 22, "= (");
  printMaskedAt(console, 13, 25, "+#.####", change);
  printAt(console, 13, 32, ")");

  printAt(console, 15, 13, ruledLine(68, teeRight, horizontal, teeLeft));
  const PlacedText explanation[] = {
      {17, 27, sumLabel},
      {18, 27, "in  the weights leading into the middle"},
      {19, 27, "neuron from the output  neurons  below."},
  };
  printTexts(console, explanation);
}

}  // namespace

void designationBox(console::Console& console) {
  using namespace console::box;
  printAt(console, 13, 25, ruledLine(35, thinTopLeft, thinHorizontal, thinTopRight));
  printAt(console, 15, 25, ruledLine(35, thinTeeRight, thinHorizontal, thinTeeLeft));
  for (int row : {14, 16, 17, 18, 19, 20, 21}) {
    printAt(console, row, 25, thinVertical);
    printAt(console, row, 59, thinVertical);
  }
  printAt(console, 22, 25, ruledLine(35, thinBottomLeft, thinHorizontal, thinBottomRight));
}

void showOutputChangeCalculation(Tutor& tutor) {
  console::Console& console = tutor.console;
  const Designated designated = designate(console, outputConnection);
  if (designated.first == 0) return;
  drawResultFrame(console, outputConnection, designated);
  showOutputRows(console, tutor, designated.first, designated.second);
  console.waitAnyKey();
}

void showInputChangeCalculation(Tutor& tutor) {
  console::Console& console = tutor.console;
  const Designated designated = designate(console, inputConnection);
  if (designated.first == 0) return;
  if (designated.second == middleCount) {
    showNotice(console, {12, 24, "MIDDLE NEURON (6) IS A BIAS NEURON"},
               {14, 23, "IT THEREFORE HAS NO INCOMING WEIGHTS"});
    return;
  }
  drawResultFrame(console, inputConnection, designated);
  showInputRows(console, tutor.network, designated.first, designated.second);
  console.waitAnyKey();
}

}  // namespace tutor
