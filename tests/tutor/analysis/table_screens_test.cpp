#include "tutor/analysis/table_screens.h"

#include <gtest/gtest.h>

#include "analysis_fixture.h"

namespace tutor::testing {
namespace {

using TableScreenTest = AnalysisFixture;

TEST_F(TableScreenTest, TransferValuesShowTheBiasesAsOneInAGridOf79Columns) {
  Network& n = tutor.network;
  n.inputTransfer = {0, 1, 0, 1, 1};
  n.middleTransfer[1] = 0.25f;
  n.middleTransfer[6] = 1;
  n.outputTransfer[7] = 0.99996f;  // rounds up to the last digit shown
  device.type(" ");
  showTransferValues(tutor);

  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_TRUE(texts({
      {6, 30, "NEURON TRANSFER VALUES"},
      {8, 5, "INPUT"}, {8, 18, "VALUE"}, {8, 31, "MIDDLE"}, {8, 44, "VALUE"}, {8, 57, "OUTPUT"}, {8, 70, "VALUE"},
      {10, 6, "(1)"}, {10, 18, "1.0000"}, {11, 18, "0.0000"}, {13, 6, "(4)"}, {13, 18, "1.0000"},
      {10, 32, "(1)"}, {10, 44, "0.2500"}, {15, 32, "(6)"}, {15, 44, "1.0000"},
      {16, 58, "(7)"}, {16, 70, "1.0000"}, {10, 70, "0.0000"},
  }));
  EXPECT_TRUE(blankOver(screen(), 14, 2, 16, 13));  // only four input rows
  EXPECT_TRUE(blankOver(screen(), 16, 28, 16, 39));  // and six middle rows

  const std::uint8_t ruled[][3] = {
      {5, 1, 201},  {5, 14, 205}, {5, 79, 187}, {6, 1, 186},  {6, 14, 32},  {6, 79, 186},
      {7, 1, 204},  {7, 14, 203}, {7, 66, 203}, {7, 79, 185}, {8, 27, 186}, {9, 1, 204},
      {9, 40, 206}, {9, 53, 206}, {9, 79, 185}, {16, 66, 186}, {17, 1, 200}, {17, 53, 202},
      {17, 78, 205}, {17, 79, 188},
  };
  for (const auto& [row, column, code] : ruled) {
    EXPECT_EQ(screen().character(row, column), code) << int(row) << "," << int(column);
  }
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 17, 79, whiteOnRed));
  EXPECT_TRUE(attributeOver(screen(), 5, 80, 25, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 18, 1, 25, 80, whiteOnBlue));
  EXPECT_TRUE(blankOver(screen(), 5, 80, 25, 80));
}

// Weight 0.98 whose last change was -0.003: screen 2 shows the weight before the change,
// 0.983, and screen 3 the change; they add up to the stored weight in each cell.
TEST_F(TableScreenTest, WeightsAndTheirChangesAddUpToTheStoredWeight) {
  Network& n = tutor.network;
  n.outputLayerWeight[6][7] = 0.98f;
  n.outputLayerChange[6][7] = -0.003f;
  n.inputLayerWeight[4][5] = -0.5f;
  n.inputLayerChange[4][5] = 0.25f;
  n.inputLayerWeight[2][1] = 12.5f;

  device.type(" ");
  showWeights(tutor);
  const console::TextScreen weights = screen();
  device.type(" ");
  showWeightChanges(tutor);
  const console::TextScreen changes = screen();

  EXPECT_TRUE(textsOn(weights, {{6, 25, "WEIGHTS LEADING INTO EACH NEURON"},
                                {22, 72, " +0.983"},
                                {14, 52, " -0.750"},
                                {10, 32, "+12.500"},
                                {10, 22, " +0.000"},
                                {16, 72, " +0.000"}}));
  EXPECT_TRUE(textsOn(changes, {{6, 20, "CHANGES IN WEIGHTS LEADING INTO EACH NEURON"},
                                {22, 71, " -0.0030"},
                                {14, 51, " +0.2500"},
                                {10, 31, " +0.0000"}}));
  for (const console::TextScreen* shown : {&weights, &changes}) {
    EXPECT_TRUE(textsOn(*shown, {{8, 8, "NEURON"},
                                 {8, 22, "WEIGHT1"},
                                 {8, 72, "WEIGHT6"},
                                 {10, 6, "MIDDLE (1)"},
                                 {14, 6, "MIDDLE (5)"},
                                 {16, 6, "OUTPUT (1)"},
                                 {22, 6, "OUTPUT (7)"}}));
    EXPECT_TRUE(blankOver(*shown, 10, 61, 14, 69));  // no fifth or sixth weight into a middle neuron
    EXPECT_TRUE(blankOver(*shown, 10, 71, 14, 79));
    const std::uint8_t ruled[][3] = {
        {5, 1, 201},   {5, 20, 205},  {5, 80, 187},  {6, 15, 32},   {7, 1, 204},   {7, 20, 209},
        {7, 70, 209},  {7, 80, 185},  {8, 30, 179},  {9, 1, 199},   {9, 2, 196},   {9, 40, 197},
        {9, 80, 182},  {12, 50, 179}, {15, 1, 199},  {15, 60, 197}, {15, 80, 182}, {22, 70, 179},
        {23, 1, 200},  {23, 20, 207}, {23, 79, 205}, {23, 80, 188},
    };
    for (const auto& [row, column, code] : ruled) {
      EXPECT_EQ(shown->character(row, column), code) << int(row) << "," << int(column);
    }
    EXPECT_TRUE(attributeOver(*shown, 5, 1, 23, 80, whiteOnRed));
    EXPECT_TRUE(attributeOver(*shown, 1, 1, 4, 80, whiteOnBlue));
  }
  EXPECT_EQ(device.keysLeft(), 0u);
}

}  // namespace
}  // namespace tutor::testing
