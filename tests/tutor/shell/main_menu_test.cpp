#include "tutor/shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shell_fixture.h"
#include "tutor/screen_base/error_trap.h"
#include "support/working_folder.h"

namespace tutor::testing {
namespace {

using console::Key;

using MainMenuTest = ShellFixture;

struct Placed {
  int row;
  int column;
  const char* text;
};

TEST_F(MainMenuTest, DrawsSkeletonAndTextsInWhiteOnRed) {
  tutor.armErrorTrap(ErrorRoute::DivisionByZero);
  drawMainMenu(tutor);

  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(console.border(), 1);
  EXPECT_TRUE(textAt(1, 38, "DENDRA"));
  EXPECT_TRUE(attributeOver(screen(), 1, 1, 4, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 23, 80, whiteOnRed));
  EXPECT_TRUE(attributeOver(screen(), 24, 1, 25, 80, whiteOnBlue));

  const Placed texts[] = {
      {7, 26, "MAIN MENU - PRESS INDICATED KEY"}, {12, 8, "[1]  GETTING STARTED"},
      {12, 47, "[6]  SAVE TRAINED WEIGHTS"},      {14, 8, "[2]  TRAIN NETWORK"},
      {14, 47, "[7]  LOAD TRAINED WEIGHTS"},      {16, 8, "[3]  TEST NETWORK"},
      {16, 47, "[8]  LOAD STANDARD WEIGHTS"},     {18, 8, "[4]  NUMERICAL ANALYSIS"},
      {18, 47, "[9]  RANDOMIZE WEIGHTS"},         {20, 8, "[5]  GRAPHICAL ANALYSIS"},
      {20, 47, "[X]  EXIT PROGRAM"},
  };
  for (const Placed& placed : texts) {
    EXPECT_TRUE(textAt(placed.row, placed.column, placed.text));
    EXPECT_EQ(screen().character(placed.row, placed.column - 1), ' ') << placed.text;
  }
  for (int row : {6, 8, 10, 11, 13, 15, 17, 19, 21, 22}) {
    EXPECT_TRUE(blankOver(screen(), row, 2, row, 39)) << row;
    EXPECT_TRUE(blankOver(screen(), row, 41, row, 79)) << row;
  }

  const std::string rule(38, box::horizontal);
  const std::string ruleRight(39, box::horizontal);
  EXPECT_TRUE(textAt(5, 1, box::topLeft + rule + box::horizontal + ruleRight + box::topRight));
  EXPECT_TRUE(textAt(9, 1, box::teeRight + rule + box::teeDown + ruleRight + box::teeLeft));
  EXPECT_TRUE(textAt(23, 1, box::bottomLeft + rule + box::teeUp + ruleRight + box::bottomRight));
  for (int row = 10; row <= 22; ++row) EXPECT_EQ(screen().character(row, 40), box::code(box::vertical)) << row;
}

// Every screen the device was shown, named by the text that tells it apart.
std::vector<std::string> shownScreens(const console::ScriptedDevice& device) {
  const std::pair<int, std::string> marks[] = {
      {7, "MAIN MENU"},   {7, "INTRODUCTION"}, {7, "WHO CARES?"},      {7, "USING THIS PROGRAM"},
      {7, "LEARNING THE"}, {9, "is a product of"}, {12, "UNEXPECTED CONDITION"},
      {7, "SCORE ="},     {6, "INPUT NEURONS"},    {13, "LOAD WHICH FILE"}, {13, "PLEASE WAIT..."},
      {13, "HASN'T BEEN SAVED"},
  };
  std::vector<std::string> names;
  for (const console::TextScreen& shown : device.presented()) {
    std::string name = "blank";
    for (const auto& [row, text] : marks) {
      if (shown.text(row).find(text) != std::string::npos) name = text;
    }
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

TEST_F(MainMenuTest, ExitKeysEndWithStatusZeroOnABlackScreen) {
  for (const char* exitKey : {"x", "X"}) {
    console::ScriptedDevice keys;
    console::Console menuConsole(keys);
    Tutor menuTutor(menuConsole);
    keys.keyAfterPolls(Key::ordinary(static_cast<std::uint8_t>(exitKey[0])), 1).type("q");

    EXPECT_EQ(mainMenu(menuTutor), 0) << exitKey;
    EXPECT_EQ(shownScreens(keys), (std::vector<std::string>{"MAIN MENU", "is a product of", "blank"})) << exitKey;
    EXPECT_EQ(keys.lastBorder(), 0);
    EXPECT_TRUE(attributeOver(keys.lastPresented(), 1, 1, 25, 80, whiteOnBlack));
    EXPECT_EQ(keys.keysLeft(), 0u);
  }
}

// Keys outside the table are skipped without discarding the keys behind them.
TEST_F(MainMenuTest, IgnoresKeysOutsideItsTable) {
  device.keyAfterPolls(Key::ordinary('0'), 1)
      .type("aQ!y ")
      .key(console::escapeKey)
      .key(Key::ordinary(console::keycode::enter))
      .key(Key::extended(console::scan::f1))
      .key(Key::extended(console::scan::up))
      .key(Key::extended(45))  // Alt+X: an extended key, not the letter
      .type("xq");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_EQ(shownScreens(device), (std::vector<std::string>{"MAIN MENU", "is a product of", "blank"}));
  EXPECT_EQ(device.keysLeft(), 0u);
}

TEST_F(MainMenuTest, WaitsInsideTheDeviceForItsKey) {
  device.keyAfterPolls(Key::ordinary('x'), 20).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_GT(device.waits(), 0);
}

TEST_F(MainMenuTest, DiscardsKeysTypedWhileItDraws) {
  device.type("1x").keyAfterPolls(Key::ordinary('X'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_EQ(shownScreens(device), (std::vector<std::string>{"MAIN MENU", "is a product of", "blank"}));
}

TEST_F(MainMenuTest, GettingStartedShowsTheFourPagesThenTheMenuAgain) {
  device.keyAfterPolls(Key::ordinary('1'), 1);
  for (int page = 1; page <= 4; ++page) device.keyAfterPolls(Key::ordinary(' '), 1);
  device.keyAfterPolls(Key::ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_EQ(shownScreens(device),
            (std::vector<std::string>{"MAIN MENU", "INTRODUCTION", "WHO CARES?", "USING THIS PROGRAM", "LEARNING THE",
                                      "MAIN MENU", "is a product of", "blank"}));
}

TEST_F(MainMenuTest, TestKeyQuizzesThenRedrawsTheMenu) {
  device.keyAfterPolls(Key::ordinary('3'), 1).keyAfterPolls(Key::ordinary(' '), 1);
  device.keyAfterPolls(Key::ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_EQ(shownScreens(device),
            (std::vector<std::string>{"MAIN MENU", "SCORE =", "MAIN MENU", "is a product of", "blank"}));
}

// A run in an empty folder recreates the state files, trains until the key and is back.
TEST_F(MainMenuTest, TrainKeyRunsTrainingUntilAKeyThenRedrawsTheMenu) {
  WorkingFolder folder;
  tutor.untrainedFlag = true;
  device.watch(&console.screen());
  device.keyAfterPolls(Key::ordinary('2'), 1).keyWhenText(Key::ordinary(' '), "INPUT NEURONS");
  device.keyAfterPolls(Key::ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);

  // The menu waits twice, before "2" and after the run; the run draws between them.
  int menuWaits = 0;
  for (const console::TextScreen& shown : device.presented()) {
    if (shown.text(7).find("MAIN MENU") != std::string::npos) ++menuWaits;
  }
  EXPECT_EQ(menuWaits, 2);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_FALSE(tutor.untrainedFlag);
  EXPECT_EQ(tutor.counters.trainingCycle, 1);
  EXPECT_TRUE(std::filesystem::exists("STATUS"));
}

// Loading a weight file never saved runs the WeightFileMissing route from the menu.
TEST_F(MainMenuTest, LoadKeyWithAMissingFileReportsItThenRedrawsTheMenu) {
  WorkingFolder folder;
  device.keyAfterPolls(Key::ordinary('7'), 1).keyAfterPolls(Key::ordinary('4'), 1);
  device.keyAfterPolls(Key::ordinary(' '), 1).keyAfterPolls(Key::ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  // The wait notice reaches the screen before the file is looked for.
  EXPECT_EQ(shownScreens(device), (std::vector<std::string>{"MAIN MENU", "LOAD WHICH FILE", "PLEASE WAIT...",
                                                            "HASN'T BEEN SAVED", "MAIN MENU", "is a product of",
                                                            "blank"}));
  EXPECT_EQ(tutor.lastWeightFileNumber, 4);
  EXPECT_TRUE(textOn(device.presented()[3], 13, 23, "     FILE 4 HASN'T BEEN SAVED YET "));
}

struct FailingMenuTest : ::testing::Test {
  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

TEST_F(FailingMenuTest, FailureShowsItsRouteScreenThenRedrawsTheMenu) {
  device.failOnPoll(1);
  device.type("k").keyAfterPolls(Key::ordinary('x'), 1).type("q");
  EXPECT_EQ(mainMenu(tutor), 0);
  EXPECT_EQ(shownScreens(device),
            (std::vector<std::string>{"UNEXPECTED CONDITION", "MAIN MENU", "is a product of", "blank"}));
}

TEST_F(FailingMenuTest, FailureInsideTheRecoveryEndsTheRun) {
  device.failOnPoll(1).failOnPoll(2);
  device.type("kxq");
  try {
    mainMenu(tutor);
    FAIL() << "the menu carried on";
  } catch (const RecoveryFailed& stopped) {
    const std::string message = stopped.what();
    EXPECT_NE(message.find("poll 2"), std::string::npos) << message;
    EXPECT_NE(message.find("poll 1"), std::string::npos) << message;
    EXPECT_NE(message.find("UnexpectedCondition"), std::string::npos) << message;
  }
  EXPECT_EQ(device.keysLeft(), 3u);
}

}  // namespace
}  // namespace tutor::testing
