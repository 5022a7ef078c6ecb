#include "tutor/screen_base/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shell_fixture.h"

namespace tutor::testing {
namespace {

using FrameTest = ShellFixture;

std::string repeated(char character, int count) { return std::string(static_cast<std::size_t>(count), character); }

TEST_F(FrameTest, MenuSkeletonJoinsTheColumnDividerToTheDividerAndTheBottomEdge) {
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  drawPanelDivider(console, 9);
  drawColumnDivider(console, 9, 23, 40);

  using namespace box;
  EXPECT_TRUE(textAt(5, 1, topLeft + repeated(horizontal, 78) + topRight));
  EXPECT_TRUE(textAt(9, 1, teeRight + repeated(horizontal, 38) + teeDown + repeated(horizontal, 39) +
                               teeLeft));
  EXPECT_TRUE(textAt(23, 1, bottomLeft + repeated(horizontal, 38) + teeUp + repeated(horizontal, 39) +
                                bottomRight));
  for (int row = 6; row <= 22; ++row) {
    if (row == 9) continue;
    EXPECT_EQ(screen().character(row, 1), code(vertical)) << row;
    EXPECT_EQ(screen().character(row, 80), code(vertical)) << row;
    EXPECT_EQ(screen().character(row, 40), row > 9 ? code(vertical) : ' ') << row;
  }
  EXPECT_TRUE(blankOver(screen(), 6, 2, 8, 79));
  EXPECT_TRUE(attributeOver(screen(), 5, 1, 23, 80, whiteOnRed));
}

TEST_F(FrameTest, FrameLeavesTheInsideAndPanelLeavesTheOtherRows) {
  console.setColours(7, 0);
  for (int row : {1, 4, 12, 24, 25}) {
    console.moveCursor(row, 30);
    console.printText("keep");
  }
  console.setColours(15, 4);
  drawPanelFrame(console);
  EXPECT_TRUE(textAt(12, 30, "keep"));

  clearPanel(console);
  EXPECT_TRUE(blankOver(screen(), 5, 1, 23, 80));
  for (int row : {1, 4, 24, 25}) {
    EXPECT_TRUE(textAt(row, 30, "keep"));
    EXPECT_EQ(screen().attribute(row, 30), console::makeAttribute(7, 0)) << row;
  }
}

TEST_F(FrameTest, TitleClearsAllRowsAndCentresTheName) {
  console.setColours(7, 0);
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.printText(std::string(80, '*'));
  }
  console.setColours(15, 1, 1);
  drawTitle(console);

  EXPECT_TRUE(attributeOver(screen(), 1, 1, 25, 80, whiteOnBlue));
  EXPECT_TRUE(textAt(1, 37, " DENDRA "));
  EXPECT_TRUE(blankOver(screen(), 1, 1, 1, 37));
  EXPECT_TRUE(blankOver(screen(), 1, 44, 2, 80));
  EXPECT_TRUE(textAt(3, 1, "    "));
  EXPECT_NE(screen().character(3, 5), ' ');
  EXPECT_TRUE(blankOver(screen(), 4, 1, 25, 80));
  EXPECT_LE(titleNotice.size(), 72u);
  EXPECT_TRUE(textAt(3, 5, titleNotice));
}

// A character written into column 80 leaves the cursor waiting there; nothing scrolls,
// whichever row the divider is on.
TEST_F(FrameTest, DividerOnAnyRowUpTo23NeverScrolls) {
  for (int row = 1; row <= 23; ++row) {
    console.setColours(7, 0);
    console.clearScreen();
    console.moveCursor(24, 1);
    console.printText("bottom");
    drawPanelDivider(console, row);
    EXPECT_TRUE(textAt(24, 1, "bottom")) << "divider on row " << row;
    EXPECT_EQ(screen().character(row, 1), box::code(box::teeRight)) << row;
    EXPECT_EQ(screen().character(row, 80), box::code(box::teeLeft)) << row;
  }
}

TEST_F(FrameTest, MessageBoxSetsRedAndDrawsOnlyItsBox) {
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(2, 6, 3);
  messageBox(console);

  EXPECT_EQ(console.foreground(), 15);
  EXPECT_EQ(console.background(), 4);
  EXPECT_EQ(console.border(), 1);
  using namespace box;
  EXPECT_TRUE(textAt(9, 18, topLeft + repeated(horizontal, 45) + topRight));
  EXPECT_TRUE(textAt(17, 18, bottomLeft + repeated(horizontal, 45) + bottomRight));
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(screen().character(row, 18), code(vertical)) << row;
    EXPECT_EQ(screen().character(row, 64), code(vertical)) << row;
  }
  EXPECT_TRUE(blankOver(screen(), 10, 19, 16, 63));
  EXPECT_TRUE(attributeOver(screen(), 9, 18, 17, 64, whiteOnRed));
  EXPECT_TRUE(attributeOver(screen(), 9, 17, 17, 17, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 9, 65, 17, 65, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 8, 18, 8, 64, whiteOnBlue));
  EXPECT_TRUE(attributeOver(screen(), 18, 18, 18, 64, whiteOnBlue));
}

}  // namespace
}  // namespace tutor::testing
