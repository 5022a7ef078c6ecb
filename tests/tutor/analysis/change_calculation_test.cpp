#include "tutor/analysis/change_calculation.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "console/number_text.h"

namespace tutor::testing {
namespace {

using ChangeCalculationTest = AnalysisFixture;

const std::string thinRule(33, box::thinHorizontal);
const std::string doubleRule(78, box::horizontal);

TEST_F(ChangeCalculationTest, OutputLayerDesignationAsksTwiceIgnoringKeysOutOfRange) {
  tutor.counters.patternNumber = 3;
  tutor.network.outputTransfer[3] = 0.75f;
  tutor.network.middleTransfer[6] = 1;
  device.type("7683 ");  // 7 is no middle neuron, 8 no output neuron
  showOutputChangeCalculation(tutor);
  EXPECT_EQ(device.keysLeft(), 0u);

  const auto& shown = device.presented();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(textsOn(shown[0], {
      {6, 12, "CALCULATION OF CHANGES IN OUTPUT LAYER CONNECTION WEIGHTS"},
      {10, 66, " 2"},
      {11, 5, "delta WEIGHT = (TARGET - OUTPUT) * (MIDDLE) * (OUTPUT - OUTPUT ) * 4"},
      {11, 61, "OUTPUT "},  // the square's "2" stands over the blank after it
      {13, 25, (box::thinTopLeft + thinRule + box::thinTopRight).c_str()},
      {14, 25, "\xB3    DESIGNATE THE CONNECTION"}, {14, 59, "\xB3"},
      {15, 25, (box::thinTeeRight + thinRule + box::thinTeeLeft).c_str()},
      {17, 25, "\xB3 From which middle neuron (1-6)?"}, {17, 59, "\xB3"},
      {21, 25, "\xB3"}, {21, 59, "\xB3"},
      {22, 25, (box::thinBottomLeft + thinRule + box::thinBottomRight).c_str()},
      {7, 1, (box::teeRight + doubleRule + box::teeLeft).c_str()},
  }));
  EXPECT_TRUE(blankOver(shown[0], 20, 26, 20, 58));
  EXPECT_TRUE(textsOn(shown[2], {{17, 25, "\xB3      From middle neuron 6 "},
                                 {20, 25, "\xB3  to which output neuron (1-7)?"}}));
  EXPECT_TRUE(blankOver(shown[2], 17, 53, 17, 58));

  EXPECT_TRUE(texts({
      {14, 9, "\xEB WEIGHT = (1.0000 - 0.7500) * (1.0000) * (0.7500 - 0.5625) * 4"},
      {17, 18, "= (+0.1875)"},
      {21, 1, (box::teeRight + doubleRule + box::teeLeft).c_str()},
      {22, 14, "connection from middle neuron (6) to output neuron (3)"},
  }));
  EXPECT_TRUE(blankOver(screen(), 13, 20, 13, 60));  // the box is gone
  EXPECT_TRUE(blankOver(screen(), 18, 20, 20, 60));
  EXPECT_TRUE(blankOver(screen(), 22, 68, 22, 79));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 23, 80, whiteOnRed));
}

// delta = ((O - O^2) x M) x (T - O) x 4 with T the target of the pattern last presented.
TEST_F(ChangeCalculationTest, OutputLayerChangeWorkedThroughByHand) {
  struct Case {
    std::int16_t patternNumber;
    int m, o;
    float output, middle;
    const char* row14;
    const char* row17;
  };
  const Case cases[] = {
      // T = 0 = O: no change.
      {3, 2, 1, 0, 0.5f, "(0.0000 - 0.0000) * (0.5000) * (0.0000 - 0.0000) * 4", "= (+0.0000)"},
      // 0.1875 x 0.5 x -0.25 x 4 = -0.09375, half-up to -0.0938.
      {1, 3, 2, 0.25f, 0.5f, "(0.0000 - 0.2500) * (0.5000) * (0.2500 - 0.0625) * 4", "= (-0.0938)"},
      // A run ended at the cycle limit leaves 8: the pattern last presented is 7.
      {8, 1, 7, 0.5f, 0.5f, "(1.0000 - 0.5000) * (0.5000) * (0.5000 - 0.2500) * 4", "= (+0.2500)"},
  };
  for (const Case& c : cases) {
    AnalysisRig run;
    run.tutor.counters.patternNumber = c.patternNumber;
    run.tutor.network.outputTransfer[c.o] = c.output;
    run.tutor.network.middleTransfer[c.m] = c.middle;
    run.device.type(std::string{char('0' + c.m), char('0' + c.o), ' '});
    showOutputChangeCalculation(run.tutor);
    EXPECT_TRUE(textsOn(run.console.screen(), {{14, 20, c.row14}, {17, 18, c.row17}})) << c.patternNumber;
  }
}

// SUM = 0.125 - 0.25 + 0.0625 + 0 + 0 - 0.5 + 0.03125 = -0.53125;
// change = (0.75 - 0.5625) x I x SUM x 4 / 7 = -0.0569196 with I = 1, zero with I = 0.
TEST_F(ChangeCalculationTest, InputLayerChangeWorkedThroughByHand) {
  struct Case {
    char input;
    float transfer;
    const char* row11;
    const char* row13;
  };
  const Case cases[] = {
      {'4', 1, "= (-0.5312500000) * (4/7) * (1.0000) * (0.7500 - 0.5625)", "= (-0.0569)"},
      {'2', 0, "= (-0.5312500000) * (4/7) * (0.0000) * (0.7500 - 0.5625)", "= (+0.0000)"},
  };
  for (const Case& c : cases) {
    AnalysisRig run;
    Network& n = run.tutor.network;
    n.inputTransfer = {0, 1, 0, 1, 1};
    n.inputTransfer[c.input - '0'] = c.transfer;
    n.middleTransfer[2] = 0.75f;
    const float changes[] = {0.125f, -0.25f, 0.0625f, 0, 0, -0.5f, 0.03125f};
    for (int o = 1; o <= 7; ++o) n.outputLayerChange[2][o] = changes[o - 1];
    run.device.type("56789").type(std::string{c.input}).type("2 ");  // 5 to 9 are no input neurons
    showInputChangeCalculation(run.tutor);
    EXPECT_EQ(run.device.keysLeft(), 0u);

    const std::string connection = std::string("connection from input neuron (") + c.input + ") to middle neuron (2)";
    EXPECT_TRUE(textsOn(run.console.screen(), {
        {6, 13, "CALCULATION OF CHANGES IN INPUT LAYER CONNECTION WEIGHTS"},
        {8, 76, " 2"},
        {9, 15, "CHANGE = (SUM \xEB WEIGHTS) * (4/N) * (INPUT ) * (MIDDLE - MIDDLE )"},
        {8, 3, "\xEB WEIGHTS"},
        {10, 3, "+0.125000"}, {11, 3, "-0.250000"}, {12, 3, "+0.062500"}, {13, 3, "+0.000000"},
        {14, 3, "+0.000000"}, {15, 3, "-0.500000"}, {16, 3, "+0.031250"},
        {18, 3, "-0.531250"}, {20, 6, "SUM"},
        {11, 22, c.row11}, {13, 22, c.row13},
        {17, 27, "SUM \xEB WEIGHTS is the sum of the changes"},
        {18, 27, "in  the weights leading into the middle"},
        {19, 27, "neuron from the output  neurons  below."},
        {22, 14, connection.c_str()},
    })) << c.input;

    const std::uint8_t ruled[][3] = {
        {7, 13, 203},  {8, 13, 186},  {9, 1, 199},   {9, 12, 196},  {9, 13, 182},  {17, 1, 199},  {17, 13, 182},
        {19, 13, 182}, {20, 13, 186}, {15, 13, 204}, {15, 14, 205}, {15, 79, 205}, {15, 80, 185}, {21, 1, 204},
        {21, 13, 202}, {21, 14, 205}, {21, 80, 185}, {7, 1, 204},   {7, 14, 205},
    };
    for (const auto& [row, column, code] : ruled) {
      EXPECT_EQ(run.console.screen().character(row, column), code) << int(row) << "," << int(column);
    }
  }
}

TEST_F(ChangeCalculationTest, EscapeAtTheSecondQuestionAsksTheFirstAgain) {
  device.type("1\x1B\x1B");
  showInputChangeCalculation(tutor);
  EXPECT_EQ(device.keysLeft(), 0u);

  const auto& shown = device.presented();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(textsOn(shown[1], {{17, 26, "      From input neuron 1 "}, {20, 26, "  to which middle neuron (1-6)?"}}));
  EXPECT_TRUE(textsOn(shown[2], {{17, 25, "\xB3 From which input neuron (1-4)?"}}));
  EXPECT_TRUE(blankOver(shown[2], 17, 57, 17, 58));
  EXPECT_TRUE(blankOver(shown[2], 20, 26, 20, 58));
  EXPECT_EQ(shown[2].text(17), shown[0].text(17));
  EXPECT_EQ(shown[2].text(20), shown[0].text(20));
}

TEST_F(ChangeCalculationTest, MiddleNeuronSixIsTheBiasNoticeOnTheInputLayer) {
  device.type("16 ");
  showInputChangeCalculation(tutor);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_TRUE(texts({{1, 38, "DENDRA"},
                     {12, 24, "MIDDLE NEURON (6) IS A BIAS NEURON"},
                     {14, 23, "IT THEREFORE HAS NO INCOMING WEIGHTS"}}));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 8, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 9, 18, 17, 64, whiteOnRed));
}

TEST_F(ChangeCalculationTest, EscapeAtTheFirstQuestionLeavesAtOnce) {
  for (auto show : {showOutputChangeCalculation, showInputChangeCalculation}) {
    AnalysisRig run;
    run.device.type("\x1B" "1");
    show(run.tutor);
    EXPECT_EQ(run.device.keysLeft(), 1u);
    EXPECT_TRUE(ShellFixture::textOn(run.console.screen(), 14, 30, "DESIGNATE THE CONNECTION"));
  }
}

// The screens spell out the learning step's formulas; after a real step they agree with
// the changes it stored, to the four decimals shown.
TEST(ChangeCalculationAgreement, BothScreensMatchTheLastLearningStep) {
  AnalysisRig trained;
  Network& n = trained.tutor.network;
  drawRandomWeights(n, 4321.5);
  trained.tutor.counters.patternNumber = 6;
  forwardPass(n, trained.tutor.patterns, 6);
  learningStep(n);

  int nonZero = 0;
  auto shownChange = [&](void (*show)(Tutor&), int first, int second, int row, int column) {
    AnalysisRig run;
    run.tutor.network = n;
    run.tutor.counters = trained.tutor.counters;
    run.device.type(std::string{char('0' + first), char('0' + second), ' '});
    show(run.tutor);
    const std::string text = run.console.screen().text(row, column, column + 6);
    if (text != "+0.0000" && text != "-0.0000") ++nonZero;
    return text;
  };
  for (int m = 1; m <= 6; ++m) {
    for (int o = 1; o <= 7; ++o) {
      EXPECT_EQ(shownChange(showOutputChangeCalculation, m, o, 17, 21),
                console::maskedText("+#.####", n.outputLayerChange[m][o]))
          << m << "," << o;
    }
  }
  for (int i = 1; i <= 4; ++i) {
    for (int m = 1; m <= 5; ++m) {
      EXPECT_EQ(shownChange(showInputChangeCalculation, i, m, 13, 25),
                console::maskedText("+#.####", n.inputLayerChange[i][m]))
          << i << "," << m;
    }
  }
  EXPECT_GT(nonZero, 40);  // the step really changed the weights it is compared on
}

}  // namespace
}  // namespace tutor::testing
