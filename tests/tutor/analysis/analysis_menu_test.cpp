#include "tutor/analysis/analysis_menu.h"

#include <gtest/gtest.h>

#include "analysis_fixture.h"
#include "support/working_folder.h"
#include "tutor/shell/main_menu.h"

namespace tutor::testing {
namespace {

using console::Key;

using AnalysisMenuTest = AnalysisFixture;

constexpr Placed analysisMenuMark = {6, 26, "NUMERICAL ANALYSIS OF NETWORK"};

Key ordinary(char c) { return Key::ordinary(static_cast<std::uint8_t>(c)); }

TEST_F(AnalysisMenuTest, DrawsItsPanelUnderTheTitleLeftOnScreen) {
  drawMainMenu(tutor);
  device.keyAfterPolls(ordinary(escape), 1);
  EXPECT_THROW(numericalAnalysisMenu(tutor), GoToMainMenu);

  EXPECT_EQ(tutor.errorTrap, ErrorRoute::DivisionByZero);
  EXPECT_EQ(console.border(), 1);
  EXPECT_TRUE(textAt(1, 38, "DENDRA"));
  EXPECT_TRUE(attributeOver(screen(), 1, 1, 4, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 23, 80, whiteOnRed));
  EXPECT_TRUE(attributeOver(screen(), 24, 1, 25, 80, whiteOnBlue));
  EXPECT_TRUE(texts({
      {6, 26, "NUMERICAL ANALYSIS OF NETWORK"},
      {9, 17, "[1] TRANSFER VALUES OF NEURONS"},
      {11, 17, "[2] CONNECTION WEIGHTS BETWEEN NEURONS"},
      {13, 17, "[3] CHANGES IN CONNECTION WEIGHTS"},
      {15, 17, "[4] CALCULATION OF MIDDLE NEURON TRANSFER VALUES"},
      {17, 17, "[5] CALCULATION OF OUTPUT NEURON TRANSFER VALUES"},
      {19, 17, "[6] CALCULATION OF OUTPUT LAYER WEIGHT CHANGES"},
      {21, 17, "[7] CALCULATION OF INTPUT LAYER WEIGHT CHANGES"},
  }));
  const std::string rule(78, box::horizontal);
  EXPECT_TRUE(textAt(5, 1, box::topLeft + rule + box::topRight));
  EXPECT_TRUE(textAt(7, 1, box::teeRight + rule + box::teeLeft));
  EXPECT_TRUE(textAt(23, 1, box::bottomLeft + rule + box::bottomRight));
  EXPECT_TRUE(blankOver(screen(), 8, 2, 8, 79));  // the main menu's texts are gone
}

TEST_F(AnalysisMenuTest, OnlyTheSevenDigitsAndEscapeAct) {
  device.keyAfterPolls(ordinary('8'), 1)
      .type("90aAxXqQ \r")
      .key(Key::extended(console::scan::f1))
      .key(Key::extended(2))  // Alt+1 on some keyboards: not the digit
      .key(ordinary(escape));
  EXPECT_THROW(numericalAnalysisMenu(tutor), GoToMainMenu);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(shown({analysisMenuMark}), std::vector<std::string>{analysisMenuMark.text});
}

// Each key opens its screen; keys typed after the one that leaves it are discarded when
// the menu comes back, so the "2" never opens screen 2.
TEST(AnalysisMenuKeys, EachDigitOpensItsScreenAndTheMenuComesBack) {
  struct Case {
    char key;
    const char* leave;
    Placed title;
  };
  const Case cases[] = {
      {'1', " 2", {6, 30, "NEURON TRANSFER VALUES"}},
      {'2', " 2", {6, 25, "WEIGHTS LEADING INTO EACH NEURON"}},
      {'3', " 2", {6, 20, "CHANGES IN WEIGHTS LEADING INTO EACH NEURON"}},
      {'4', "\x1B" "2", {6, 20, "CALCULATION OF MIDDLE NEURON TRANSFER VALUES"}},
      {'5', "\x1B" "2", {6, 20, "CALCULATION OF OUTPUT NEURON TRANSFER VALUES"}},
      {'6', "\x1B" "2", {6, 12, "CALCULATION OF CHANGES IN OUTPUT LAYER CONNECTION WEIGHTS"}},
      {'7', "\x1B" "2", {6, 13, "CALCULATION OF CHANGES IN INPUT LAYER CONNECTION WEIGHTS"}},
  };
  for (const Case& c : cases) {
    AnalysisRig run;
    run.device.keyAfterPolls(ordinary(c.key), 1).type(c.leave).keyAfterPolls(ordinary(escape), 1);
    EXPECT_THROW(numericalAnalysisMenu(run.tutor), GoToMainMenu) << c.key;
    EXPECT_EQ(run.device.keysLeft(), 0u) << c.key;
    EXPECT_EQ(shownScreens(run.device, {analysisMenuMark, c.title}),
              (std::vector<std::string>{analysisMenuMark.text, c.title.text, analysisMenuMark.text}))
        << c.key;
  }
}

// The lock through the main menu: closed after start-up, open after a run that presented
// one pattern, closed again once the standard weights replace the trained ones.
TEST_F(AnalysisMenuTest, LockOpensWithTrainingAndClosesWithNewWeights) {
  WorkingFolder folder;
  tutor.untrainedFlag = true;
  device.keyAfterPolls(ordinary('4'), 1).keyAfterPolls(ordinary(' '), 1);
  device.keyAfterPolls(ordinary('2'), 1).keyWhenText(ordinary(' '), "INPUT NEURONS");
  device.keyAfterPolls(ordinary('4'), 1).keyAfterPolls(ordinary(escape), 1);
  device.keyAfterPolls(ordinary('8'), 1).keyAfterPolls(ordinary(' '), 1);
  device.keyAfterPolls(ordinary('4'), 1).keyAfterPolls(ordinary(' '), 1);
  device.keyAfterPolls(ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);

  const char* const menu = "MAIN MENU - PRESS INDICATED KEY";
  const char* const locked = "NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL";
  const char* const training = "INPUT NEURONS";
  const char* const wait = "PLEASE WAIT...";
  const char* const standard = "STANDARD WEIGHTS LOADED AND";
  EXPECT_EQ(shown({{7, 26, menu}, {12, 22, locked}, {6, 9, training}, analysisMenuMark, {13, 35, wait},
                   {12, 27, standard}}),
            (std::vector<std::string>{menu, locked, menu, training, menu, analysisMenuMark.text, menu, wait, standard,
                                      menu, locked, menu, "other"}));
  EXPECT_EQ(device.keysLeft(), 0u);
}

TEST_F(AnalysisMenuTest, UnavailableNoticeKeepsTheTitleAndTurnsThePanelBlue) {
  drawMainMenu(tutor);
  tutor.untrainedFlag = true;
  device.type(" ");
  EXPECT_THROW(numericalAnalysisMenu(tutor), GoToMainMenu);

  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::DivisionByZero);
  EXPECT_TRUE(textAt(1, 38, "DENDRA"));
  EXPECT_TRUE(texts({{12, 22, "NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL"},
                     {14, 22, "NETWORK TRAINED ON AT LEAST ONE PATTERN"}}));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 8, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 9, 18, 17, 64, whiteOnRed));
  EXPECT_TRUE(attributeOver(screen(), 18, 1, 25, 80, whiteOnBlue));
  EXPECT_TRUE(blankOver(screen(), 5, 1, 8, 80));
}

// A vector sum beyond single precision's exponential, either way, ends the screen on
// the DivisionByZero route, which the menu armed.
TEST_F(AnalysisMenuTest, HugeVectorSumShowsTheDivisionByZeroScreen) {
  for (float biasWeight : {1e30f, -100.0f, -1e30f}) {
    AnalysisRig run;
    run.tutor.network.inputTransfer[4] = 1;
    run.tutor.network.inputLayerWeight[4][1] = biasWeight;
    run.device.keyAfterPolls(ordinary('4'), 1).keyAfterPolls(ordinary('4'), 1).type("1 ");
    run.device.keyAfterPolls(ordinary('x'), 1).type("q");
    EXPECT_EQ(mainMenu(run.tutor), 0);

    const char* const menu = "MAIN MENU - PRESS INDICATED KEY";
    const char* const failed = "WEIGHT SIZES RESULT IN DIVISION BY ZERO";
    const Placed prompt = {14, 32, "Which neuron (1 - 6)?"};
    EXPECT_EQ(shownScreens(run.device, {{7, 26, menu}, analysisMenuMark, prompt, {12, 22, failed}}),
              (std::vector<std::string>{menu, analysisMenuMark.text, prompt.text, failed, menu, "other"}))
        << biasWeight;
    for (const console::TextScreen& presented : run.device.presented()) {
      if (textOn(presented, 12, 22, failed)) {
        EXPECT_TRUE(textOn(presented, 14, 31, "OPERATION TERMINATED"));
      }
    }
  }
}

}  // namespace
}  // namespace tutor::testing
