#include "tutor/screen_base/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shell_fixture.h"

namespace tutor::testing {
namespace {

using console::Key;

const console::Failure someFailure(console::Failure::Kind::file, "File not found", "open STATUS");

struct ScreenRoute {
  ErrorRoute route;
  const char* text;
  int column;
};

const ScreenRoute screenRoutes[] = {
    {ErrorRoute::UnexpectedCondition, "UNEXPECTED CONDITION", 31},
    {ErrorRoute::DivisionByZero, "WEIGHT SIZES RESULT IN DIVISION BY ZERO", 22},
    {ErrorRoute::NoColorGraphics, "COLOR GRAPHICS ADAPTER ABSENT", 26},
};

using ErrorTrapTest = ShellFixture;

// A key typed before the screen closes it at once: were keys flushed first, the wait
// would find the script empty and throw ScriptExhausted instead.
TEST_F(ErrorTrapTest, ScreenRoutesShowTheirMessageThenGoToTheMenu) {
  for (const ScreenRoute& route : screenRoutes) {
    console.setColours(0, 7, 0);
    console.clearScreen();
    tutor.armErrorTrap(route.route);
    device.type("k");
    EXPECT_THROW(recover(tutor, someFailure), GoToMainMenu) << route.text;
    EXPECT_EQ(device.keysLeft(), 0u);

    const auto& shown = device.lastPresented();
    EXPECT_EQ(device.lastBorder(), 1);
    EXPECT_TRUE(textOn(shown, 1, 38, "DENDRA"));
    EXPECT_TRUE(textOn(shown, 12, route.column - 1, std::string(" ") + route.text + " "));
    EXPECT_TRUE(textOn(shown, 14, 30, " OPERATION TERMINATED "));
    EXPECT_EQ(shown.character(9, 18), box::code(box::topLeft));
    EXPECT_EQ(shown.character(17, 64), box::code(box::bottomRight));
    EXPECT_TRUE(attributeOver(shown, 9, 18, 17, 64, whiteOnRed));
    EXPECT_TRUE(attributeOver(shown, 18, 1, 25, 80, whiteOnBlue));
    EXPECT_TRUE(blankOver(shown, 10, 19, 11, 63));
    EXPECT_TRUE(blankOver(shown, 13, 19, 13, 63));
    EXPECT_TRUE(blankOver(shown, 15, 19, 16, 63));
  }
}

TEST_F(ErrorTrapTest, ArmingReplacesTheRouteBefore) {
  tutor.armErrorTrap(ErrorRoute::DivisionByZero);
  tutor.armErrorTrap(ErrorRoute::StartupReset);
  tutor.armErrorTrap(ErrorRoute::NoColorGraphics);
  device.type("k");
  EXPECT_THROW(recover(tutor, someFailure), GoToMainMenu);
  EXPECT_TRUE(textOn(device.lastPresented(), 12, 26, "COLOR GRAPHICS ADAPTER ABSENT"));
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::NoColorGraphics);
}

// The load dialog's screen stays; only the line is printed over it, in its colours.
TEST_F(ErrorTrapTest, MissingWeightFilePrintsOneLineOverTheDialog) {
  console.setColours(7, 0);
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.printText(std::string(80, '.'));
  }
  console.setColours(15, 4, 1);
  tutor.lastWeightFileNumber = 3;
  tutor.armErrorTrap(ErrorRoute::WeightFileMissing);
  device.type("k");
  EXPECT_THROW(recover(tutor, someFailure), GoToMainMenu);
  EXPECT_EQ(device.keysLeft(), 0u);

  const auto& shown = device.lastPresented();
  const std::string line = "     FILE 3 HASN'T BEEN SAVED YET ";
  EXPECT_TRUE(textOn(shown, 13, 22, "." + line + "."));
  EXPECT_TRUE(attributeOver(shown, 13, 23, 13, 22 + static_cast<int>(line.size()), whiteOnRed));
  EXPECT_EQ(shown.attribute(13, 23 + static_cast<int>(line.size())), console::makeAttribute(7, 0));
  for (int row : {1, 12, 14, 25}) EXPECT_TRUE(textOn(shown, row, 1, std::string(80, '.'))) << row;
}

TEST_F(ErrorTrapTest, MonochromeIsAskedAtEachCall) {
  device.setMonochrome(true);
  EXPECT_TRUE(monochromeDisplay(tutor));
  device.setMonochrome(false);
  EXPECT_FALSE(monochromeDisplay(tutor));
}

}  // namespace
}  // namespace tutor::testing
