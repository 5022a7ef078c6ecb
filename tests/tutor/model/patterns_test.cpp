#include "tutor/model/patterns.h"

#include <gtest/gtest.h>

namespace tutor {
namespace {

TEST(PatternTables, HoldTheSevenMixturesOfThePrimaryColours) {
  Patterns patterns;
  buildPatternTables(patterns);
  // Inputs blue, red, yellow for each pattern, worked out from the colour mixtures.
  const float inputs[8][3] = {{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  int ones = 0;
  for (int p = 1; p <= 7; ++p) {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(patterns.inputPattern[p][i], inputs[p][i - 1]) << "pattern " << p << " input " << i;
      ones += patterns.inputPattern[p][i] == 1;
    }
    for (int o = 1; o <= 7; ++o) EXPECT_EQ(patterns.targetPattern[p][o], o == p ? 1.0f : 0.0f) << p << "," << o;
  }
  EXPECT_EQ(ones, 12);
}

TEST(PatternTables, LeaveUnusedIndexZeroAlone) {
  Patterns patterns;
  buildPatternTables(patterns);
  for (int p = 0; p <= 7; ++p) {
    EXPECT_EQ(patterns.inputPattern[p][0], 0);
    EXPECT_EQ(patterns.targetPattern[p][0], 0);
  }
  for (int o = 0; o <= 7; ++o) EXPECT_EQ(patterns.targetPattern[0][o], 0);
}

TEST(NeuronNames, AnswerNamesAreSixCharactersAndNoScreenSaysPurple) {
  for (int o = 1; o <= 7; ++o) {
    EXPECT_EQ(outputNeurons[o].answerName.size(), 6u) << o;
    EXPECT_NE(outputNeurons[o].label, "PURPLE");
    EXPECT_NE(outputNeurons[o].answerName, "PURPLE");
  }
  EXPECT_EQ(outputNeurons[4].dataWord, "PURPLE");
  EXPECT_EQ(outputNeurons[4].testWord, "violet");
}

TEST(NeuronColours, OnlyLightBlueTurnsWhiteOnMonochrome) {
  EXPECT_EQ(displayColour(9, true), 7);
  EXPECT_EQ(displayColour(9, false), 9);
  for (int c : {2, 4, 5, 6, 12, 14}) EXPECT_EQ(displayColour(c, true), c);
}

}  // namespace
}  // namespace tutor
