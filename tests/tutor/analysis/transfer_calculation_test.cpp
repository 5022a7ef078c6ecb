#include "tutor/analysis/transfer_calculation.h"

#include <gtest/gtest.h>

#include "analysis_fixture.h"

namespace tutor::testing {
namespace {

using TransferCalculationTest = AnalysisFixture;

// Middle neuron 2 on blue and yellow, its weights worked by hand in single precision:
// w1 = 0.98 - (-0.003) shows as 0.98300004 and stores as v1; red's input is 0, so its
// weight counts nothing; S = 0.98300004 - 2.5 - 0.125 = -1.64199996.
// E = exp(S) = 0.19359247, R = 1 / E = 5.16549015, D = exp(-S) + 1 = 6.16549015,
// T = 1 / D = 0.16219310.
TEST_F(TransferCalculationTest, MiddleNeuronWorkedThroughWithANegativeSum) {
  Network& n = tutor.network;
  n.inputTransfer = {0, 1, 0, 1, 1};
  n.inputLayerWeight[1][2] = 0.98f;
  n.inputLayerChange[1][2] = -0.003f;
  n.inputLayerWeight[2][2] = 0.5f;
  n.inputLayerWeight[3][2] = -2.25f;
  n.inputLayerChange[3][2] = 0.25f;
  n.inputLayerWeight[4][2] = -0.125f;
  device.type("2 ");
  showMiddleCalculation(tutor);

  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_TRUE(texts({
      {6, 3, "INPUT NEURON"},
      {6, 19, "TRANSFER VALUE   x   CONNECTION WEIGHT   =    VECTOR VALUE"},
      {9, 8, "(1)"},  {9, 21, "1.00000000"},  {9, 36, "x"},  {9, 42, " +0.98300004"},
      {9, 60, "="},   {9, 65, " +0.98300004"},
      {10, 8, "(2)"}, {10, 21, "0.00000000"}, {10, 42, " +0.50000000"}, {10, 65, " +0.00000000"},
      {11, 8, "(3)"}, {11, 21, "1.00000000"}, {11, 42, " -2.50000000"}, {11, 65, " -2.50000000"},
      {12, 8, "(4)"}, {12, 21, "1.00000000"}, {12, 42, " -0.12500000"}, {12, 65, " -0.12500000"},
      {15, 51, "SUM      =     -1.64199996"},
      {17, 4, "MIDDLE NEURON (2) TRANSFER VALUE  =  1 / ( 1 + 1 / EXP ( VECTOR SUM ))"},
      {18, 14, "                        =  1 / ( 1 + 1 / EXP (    -1.6420 ))"},
      {19, 14, "                        =  1 / ( 1 + 1 / (      +0.193592 ))"},
      {20, 14, "                        =  1 / ( 1 +       5.165490 )"},
      {21, 14, "                        =  1 / (      6.165490 )"},
      {22, 14, "                        =  0.1622"},
  }));
  EXPECT_TRUE(blankOver(screen(), 8, 2, 8, 15));  // rows 8 and 13 stay empty on this screen
  EXPECT_TRUE(blankOver(screen(), 13, 17, 13, 79));

  const std::uint8_t ruled[][3] = {
      {5, 16, 209}, {6, 16, 179}, {7, 1, 199},  {7, 16, 197}, {7, 80, 182}, {13, 16, 179}, {14, 1, 199},
      {14, 16, 193}, {14, 40, 196}, {16, 1, 199}, {16, 16, 196}, {16, 80, 182}, {23, 1, 200}, {22, 80, 186},
  };
  for (const auto& [row, column, code] : ruled) {
    EXPECT_EQ(screen().character(row, column), code) << int(row) << "," << int(column);
  }
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 23, 80, whiteOnRed));
}

// Output neuron 7 from five middle neurons at 0.5 through weights 0.25 and the bias at
// 1 through 0.375: S = 5 x 0.125 + 0.375 = 1, E = e, R = 1/e, D = 1/e + 1, T = 0.7311.
TEST_F(TransferCalculationTest, OutputNeuronTakesSixSourceRowsTheLastTheBias) {
  Network& n = tutor.network;
  n.middleTransfer = {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1};
  for (int m = 1; m <= 5; ++m) n.outputLayerWeight[m][7] = 0.25f;
  n.outputLayerWeight[6][7] = 0.375f;
  device.type("7 ");
  showOutputCalculation(tutor);

  EXPECT_TRUE(texts({
      {6, 3, "MIDDLE NEURON"},
      {8, 8, "(1)"}, {8, 21, "0.50000000"}, {8, 42, " +0.25000000"}, {8, 65, " +0.12500000"},
      {12, 8, "(5)"}, {12, 65, " +0.12500000"},
      {13, 8, "(6)"}, {13, 21, "1.00000000"}, {13, 42, " +0.37500000"}, {13, 65, " +0.37500000"},
      {15, 65, " +1.00000000"},
      {17, 4, "OUTPUT NEURON (7) TRANSFER VALUE"},
      {18, 38, "=  1 / ( 1 + 1 / EXP (    +1.0000 ))"},
      {19, 38, "=  1 / ( 1 + 1 / (      +2.718282 ))"},
      {20, 38, "=  1 / ( 1 +       0.367879 )"},
      {21, 38, "=  1 / (      1.367879 )"},
      {22, 38, "=  0.7311"},
  }));
  EXPECT_EQ(screen().character(5, 17), 209);
  EXPECT_EQ(screen().character(13, 17), 179);
  EXPECT_EQ(screen().character(14, 17), 193);
  EXPECT_EQ(screen().character(14, 16), 196);
}

TEST_F(TransferCalculationTest, OutputNeuronSixIsAnOrdinaryNeuron) {
  device.type("6 ");
  showOutputCalculation(tutor);
  EXPECT_TRUE(texts({{17, 4, "OUTPUT NEURON (6) TRANSFER VALUE"}, {22, 38, "=  0.5000"}}));
}

TEST_F(TransferCalculationTest, PromptIgnoresOtherKeysAndEscapeLeavesWithoutATable) {
  device.type("0897aA\r").key(console::Key::extended(console::scan::f1)).type("\x1B");
  showMiddleCalculation(tutor);

  EXPECT_EQ(device.keysLeft(), 0u);
  const std::string rule(33, box::thinHorizontal);
  EXPECT_TRUE(texts({
      {6, 20, "CALCULATION OF MIDDLE NEURON TRANSFER VALUES"},
      {12, 25, (box::thinTopLeft + rule + box::thinTopRight).c_str()},
      {13, 25, "\xB3"}, {13, 59, "\xB3"},
      {14, 25, "\xB3      Which neuron (1 - 6)?"}, {14, 59, "\xB3"},
      {16, 25, (box::thinBottomLeft + rule + box::thinBottomRight).c_str()},
  }));
  EXPECT_TRUE(textAt(7, 1, box::teeRight + std::string(78, box::horizontal) + box::teeLeft));
  EXPECT_TRUE(blankOver(screen(), 17, 2, 22, 79));
  for (const console::TextScreen& shown : device.presented()) {
    EXPECT_TRUE(textOn(shown, 14, 32, "Which neuron (1 - 6)?"));
  }
}

TEST_F(TransferCalculationTest, MiddleNeuronSixIsTheBiasNotice) {
  device.type("6 ");
  showMiddleCalculation(tutor);

  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_TRUE(texts({{1, 38, "DENDRA"},
                     {12, 24, "MIDDLE NEURON (6) IS A BIAS NEURON"},
                     {14, 22, "ITS TRANSFER VALUE IS THEREFORE 1.0000"}}));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 8, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 9, 18, 17, 64, whiteOnRed));
  EXPECT_TRUE(blankOver(screen(), 18, 1, 23, 80));
}

}  // namespace
}  // namespace tutor::testing
