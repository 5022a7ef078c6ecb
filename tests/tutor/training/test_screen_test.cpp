#include "tutor/training/test_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/box_chars.h"
#include "console/failure.h"
#include "console/scripted_device.h"
#include "tutor/files/weight_files.h"
#include "tutor/model/patterns.h"

namespace tutor {
namespace {

namespace box = console::box;

using console::Key;
using console::makeAttribute;

class TestScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    buildPatternTables(tutor.patterns);
    device.watch(&console.screen());
  }
  // A key typed ahead (flushed) and the one that closes the screen.
  void quiz() {
    device.type("a").keyAfterPolls(Key::ordinary(' '), 1);
    EXPECT_THROW(testScreen(tutor), GoToMainMenu);
    EXPECT_EQ(device.keysLeft(), 0u);
  }
  std::string text(int row, int first, int last) const { return console.screen().text(row, first, last); }
  std::uint8_t attribute(int row, int column) const { return console.screen().attribute(row, column); }

  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

const char* const sentences[] = {"Blue by itself gives ",  "Red by itself gives ",   "Yellow by itself gives ",
                                 "Blue plus red gives ",   "Blue plus yellow gives ", "Red plus yellow gives ",
                                 "Blue plus red plus yellow gives "};

TEST_F(TestScreen, ZeroNetworkAnswersBrownEverywhereAndScoresOne) {
  quiz();
  for (int k = 0; k < 7; ++k) {
    const int row = 11 + k;
    const std::string line = std::string(sentences[k]) + "brown.";
    EXPECT_EQ(text(row, 22, 21 + static_cast<int>(line.size())), line) << row;
    EXPECT_EQ(text(row, 20, 20), k == 6 ? "\xFB" : " ");
    EXPECT_EQ(attribute(row, 22), makeAttribute(0, 7));
  }
  EXPECT_EQ(attribute(17, 20), makeAttribute(4, 7));
  EXPECT_EQ(text(7, 34, 47), "SCORE =  1 / 7");
  EXPECT_EQ(attribute(7, 34), makeAttribute(15, 4));
  EXPECT_EQ(text(21, 35, 49), "HOW AM I DOING?");
  EXPECT_EQ(attribute(21, 35), makeAttribute(15, 4, true));
}

TEST_F(TestScreen, DrawsTheWhiteBoxInsideTheRedPanel) {
  quiz();
  EXPECT_EQ(text(9, 18, 64), box::thinTopLeft + std::string(45, box::thinHorizontal) + box::thinTopRight);
  EXPECT_EQ(text(19, 18, 64), box::thinBottomLeft + std::string(45, box::thinHorizontal) + box::thinBottomRight);
  for (int row = 10; row <= 18; ++row) {
    EXPECT_EQ(text(row, 18, 18) + text(row, 64, 64), "\xB3\xB3") << row;
    EXPECT_EQ(attribute(row, 18), makeAttribute(0, 7));
    EXPECT_EQ(attribute(row, 63), makeAttribute(0, 7));
    EXPECT_EQ(attribute(row, 17), makeAttribute(15, 4));
  }
  EXPECT_EQ(text(18, 19, 63), std::string(45, ' '));
  EXPECT_EQ(text(5, 1, 1) + text(23, 80, 80), "\xC9\xBC");  // the panel frame
}

TEST_F(TestScreen, StandardWeightsAnswerEveryMixtureRight) {
  setStandardWeights(tutor.network);
  quiz();
  const char* const words[] = {"blue.", "red.", "yellow.", "violet.", "green.", "orange.", "brown."};
  for (int k = 0; k < 7; ++k) {
    const std::string line = std::string(sentences[k]) + words[k];
    EXPECT_EQ(text(11 + k, 22, 21 + static_cast<int>(line.size())), line);
    EXPECT_EQ(text(11 + k, 20, 20), "\xFB");
  }
  EXPECT_EQ(text(7, 34, 47), "SCORE =  7 / 7");
}

TEST_F(TestScreen, AsksTheNetworkAsItStoodBeforeTheLastChange) {
  // Stored weights are all zero (brown everywhere); the previous bias weight into
  // output 1 was 1, which makes blue the answer to every question.
  tutor.network.outputLayerChange[6][1] = -1;
  const Network before = tutor.network;
  quiz();
  EXPECT_EQ(text(11, 20, 47), "\xFB Blue by itself gives blue.");
  EXPECT_EQ(text(17, 20, 58), "  Blue plus red plus yellow gives blue.");
  EXPECT_EQ(text(7, 34, 47), "SCORE =  1 / 7");
  EXPECT_EQ(tutor.network.outputLayerChange, before.outputLayerChange);
  EXPECT_EQ(tutor.network.outputLayerWeight, before.outputLayerWeight);
  EXPECT_EQ(tutor.network.outputTransfer, before.outputTransfer);
}

TEST_F(TestScreen, RightAfterALearningStepAnswersAsTheStepsForwardPassDid) {
  drawRandomWeights(tutor.network, 555.5);
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) tutor.network.outputLayerWeight[m][o] *= 8;  // decided answers
  for (int p = 1; p <= 7; ++p) {
    Network stepped = tutor.network;
    forwardPass(stepped, tutor.patterns, p);
    const int shown = winningOutput(stepped.outputTransfer);
    learningStep(stepped);
    const auto& in = tutor.patterns.inputPattern[p];
    EXPECT_EQ(quizAnswer(stepped, in[1], in[2], in[3]), shown) << p;
  }
}

TEST_F(TestScreen, OverflowInTheQuizIsAFailure) {
  tutor.network.inputLayerWeight[4][1] = -1000;
  device.key(Key::ordinary(' '));
  EXPECT_THROW(testScreen(tutor), console::Failure);
}

}  // namespace
}  // namespace tutor
