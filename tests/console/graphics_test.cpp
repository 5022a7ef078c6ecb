#include "console/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/scripted_device.h"

namespace console {
namespace {

// The lit pixels, listed, when they are few; for failure messages.
std::string litPixels(const GraphicsScreen& screen) {
  std::string list;
  for (int y = 0; y < GraphicsScreen::height; ++y) {
    for (int x = 0; x < GraphicsScreen::width; ++x) {
      if (screen.pixel(x, y)) list += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  return list;
}

TEST(GraphicsScreenTest, PlotPointLightsExactlyTheNearestPixel) {
  GraphicsScreen screen;
  screen.plotPoint(629.0f, 185.0f);
  EXPECT_TRUE(screen.pixel(629, 185));
  EXPECT_EQ(screen.litCount(), 1) << litPixels(screen);
  EXPECT_EQ(screen.currentX(), 629);
  EXPECT_EQ(screen.currentY(), 185);

  GraphicsScreen rounded;
  rounded.plotPoint(143.667f, 34.4f);
  rounded.plotPoint(73.5f, 184.49f);
  EXPECT_EQ(litPixels(rounded), "(144,34)(74,184)");
}

TEST(GraphicsScreenTest, FramePathLightsTheFourEdgesAndNothingElse) {
  GraphicsScreen screen;
  screen.plotPoint(0, 0);
  screen.drawPath("R639 D199 L639 U199");
  for (int y = 0; y < GraphicsScreen::height; ++y) {
    for (int x = 0; x < GraphicsScreen::width; ++x) {
      const bool edge = x == 0 || x == 639 || y == 0 || y == 199;
      ASSERT_EQ(screen.pixel(x, y), edge) << x << "," << y;
    }
  }
  EXPECT_EQ(screen.currentX(), 0);
  EXPECT_EQ(screen.currentY(), 0);
}

TEST(GraphicsScreenTest, RuleFromRow21IsOneFullPixelRow) {
  GraphicsScreen screen;
  screen.plotPoint(0, 21);
  screen.drawPath("R639");
  for (int x = 0; x < GraphicsScreen::width; ++x) ASSERT_TRUE(screen.pixel(x, 21)) << x;
  EXPECT_EQ(screen.litCount(), 640);
  EXPECT_EQ(screen.currentX(), 639);
}

TEST(GraphicsScreenTest, PointsAndLinesOffTheScreenAreClippedButMoveTheCurrentPoint) {
  GraphicsScreen screen;
  screen.plotPoint(-3, 5);
  EXPECT_EQ(screen.litCount(), 0);
  screen.drawPath("R5");  // x -3 to 2
  EXPECT_EQ(litPixels(screen), "(0,5)(1,5)(2,5)");
  screen.plotPoint(1e30f, -1e30f);
  screen.drawPath("D10 L1000000");
  EXPECT_EQ(screen.litCount(), 3);
  screen.plotPoint(638, 199);
  screen.drawPath("R5 D5");
  EXPECT_EQ(screen.litCount(), 5);
  EXPECT_TRUE(screen.pixel(639, 199));
}

TEST(GraphicsScreenTest, MalformedPathIsAFault) {
  for (const char* path : {"X5", "R", "R5  D5", "R-5", "R5 ", "r5"}) {
    GraphicsScreen screen;
    EXPECT_THROW(screen.drawPath(path), Failure) << path;
  }
}

TEST(GraphicsScreenTest, BrailleDotsFollowTheUnicodeOrder) {
  GraphicsScreen screen;
  // Cell (2, 3) covers pixels x 16-23, y 8-15.
  screen.setPixel(16, 8);   // left, dot row 0: dot 1
  screen.setPixel(23, 11);  // right, dot row 1: dot 5
  screen.setPixel(19, 13);  // left, dot row 2: dot 3
  screen.setPixel(20, 15);  // right, dot row 3: dot 8
  screen.setPixel(24, 8);   // next cell
  // dots 1, 3, 5, 8: 0x01 + 0x04 + 0x10 + 0x80
  EXPECT_EQ(brailleGlyph(screen, 2, 3), U'\u2895');
  EXPECT_EQ(brailleGlyph(screen, 2, 4), U'\u2801');
  EXPECT_EQ(brailleGlyph(screen, 1, 1), U'\u2800');
  screen.setPixel(0, 7);  // left, dot row 3: dot 7
  screen.setPixel(7, 0);  // right, dot row 0: dot 4
  EXPECT_EQ(brailleGlyph(screen, 1, 1), U'\u2848');
}

TEST(GraphicsScreenTest, BlockGlyphsFillEachPartWithAnyPixelOn) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // within the cell at row 3, column 5
    char32_t quadrants, halves, whole;
  };
  const Case cases[] = {
      {"nothing", {}, U' ', U' ', U' '},
      {"upper left corner", {{0, 0}}, U'\u2598', U'\u2580', U'\u2588'},
      {"lower right corner", {{7, 7}}, U'\u2597', U'\u2584', U'\u2588'},
      {"upper right, last row of the upper half", {{4, 3}}, U'\u259D', U'\u2580', U'\u2588'},
      {"lower left, first row of the lower half", {{3, 4}}, U'\u2596', U'\u2584', U'\u2588'},
      {"a diagonal", {{0, 0}, {7, 7}}, U'\u259A', U'\u2588', U'\u2588'},
      {"the other diagonal", {{7, 0}, {0, 7}}, U'\u259E', U'\u2588', U'\u2588'},
      {"left column", {{0, 0}, {0, 7}}, U'\u258C', U'\u2588', U'\u2588'},
      {"all but the lower right", {{0, 0}, {7, 0}, {0, 7}}, U'\u259B', U'\u2588', U'\u2588'},
      {"all four", {{1, 1}, {6, 1}, {1, 6}, {6, 6}}, U'\u2588', U'\u2588', U'\u2588'},
  };
  for (const Case& c : cases) {
    GraphicsScreen screen;
    for (const auto& [x, y] : c.pixels) screen.setPixel(4 * 8 + x, 2 * 8 + y);
    // The neighbours stay out of it.
    screen.setPixel(4 * 8 - 1, 2 * 8);
    screen.setPixel(5 * 8, 3 * 8 - 1);
    EXPECT_EQ(blockGlyph(screen, 3, 5, BlockSet::quadrants), c.quadrants) << c.name;
    EXPECT_EQ(blockGlyph(screen, 3, 5, BlockSet::halves), c.halves) << c.name;
    EXPECT_EQ(blockGlyph(screen, 3, 5, BlockSet::whole), c.whole) << c.name;
  }
}

class GraphicsConsoleTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  Console console{device};
};

TEST_F(GraphicsConsoleTest, TextReplacesTheCellsPixels) {
  console.enterGraphicsScreen();
  GraphicsScreen& g = console.graphics();
  g.plotPoint(16, 8);
  g.drawPath("R7 D7 L7 U7");  // cell (2, 3) outlined
  g.plotPoint(24, 8);         // cell (2, 4)
  console.moveCursor(2, 3);
  console.printText("A");
  EXPECT_EQ(g.text(2, 3), std::optional<std::uint8_t>('A'));
  for (int line = 0; line < 8; ++line) EXPECT_EQ(g.cellLine(2, 3, line), 0) << line;
  EXPECT_TRUE(g.pixel(24, 8));
  EXPECT_EQ(g.text(2, 4), std::nullopt);
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 4);
  EXPECT_EQ(console.screen(), TextScreen{}) << "the text screen stays untouched";
}

TEST_F(GraphicsConsoleTest, ScrollMovesTextRows2To24UpAndLeavesRow25) {
  console.enterGraphicsScreen();
  GraphicsScreen& g = console.graphics();
  g.setPixel(5, 0);     // text row 1: lost
  g.setPixel(10, 9);    // text row 2 -> row 1
  g.setPixel(20, 190);  // text row 24 -> row 23
  g.setPixel(630, 195);  // text row 25 stays
  console.moveCursor(24, 1);
  console.printText("Z");
  console.moveCursor(25, 1);
  console.printText("MINIMUM", Ending::lineEnd);
  EXPECT_EQ(litPixels(g), "(10,1)(20,182)(630,195)");
  EXPECT_EQ(g.text(23, 1), std::optional<std::uint8_t>('Z'));
  EXPECT_EQ(g.text(24, 1), std::nullopt);
  EXPECT_EQ(g.text(25, 1), std::optional<std::uint8_t>('M'));
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(GraphicsConsoleTest, ClearScreenTurnsEveryPixelOff) {
  console.enterGraphicsScreen();
  console.graphics().setPixel(100, 100);
  console.moveCursor(5, 5);
  console.printText("X");
  console.clearScreen();
  EXPECT_EQ(console.graphics(), GraphicsScreen{});
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(GraphicsConsoleTest, PresentsTheGraphicsScreenWhileItShows) {
  console.enterGraphicsScreen();
  console.graphics().setPixel(1, 2);
  device.type("k");
  console.waitAnyKey();
  EXPECT_TRUE(device.showingGraphics());
  EXPECT_TRUE(device.lastGraphics().pixel(1, 2));
}

TEST_F(GraphicsConsoleTest, LeavingShowsABlankTextScreenInTheColoursInForce) {
  console.setColours(14, 2);
  console.moveCursor(10, 10);
  console.printText("left behind");
  console.enterGraphicsScreen();
  console.setColours(15, 1);
  console.leaveGraphicsScreen();
  EXPECT_FALSE(console.graphicsShowing());
  EXPECT_FALSE(device.showingGraphics());
  TextScreen blank;
  blank.fill(' ', makeAttribute(15, 1));
  EXPECT_EQ(device.lastPresented(), blank);
  EXPECT_EQ(console.screen(), blank);
}

TEST_F(GraphicsConsoleTest, NoGraphicsIsAFailureAndTheTextScreenStays) {
  device.setGraphics(false);
  console.printText("kept");
  EXPECT_THROW(console.enterGraphicsScreen(), Failure);
  EXPECT_FALSE(console.graphicsShowing());
  EXPECT_EQ(console.screen().text(1, 1, 4), "kept");
}

}  // namespace
}  // namespace console
