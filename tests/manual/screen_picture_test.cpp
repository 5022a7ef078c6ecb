#include "tools/manual/screen_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "console/box_chars.h"
#include "console/cp437.h"
#include "tools/manual/session.h"

namespace manual {
namespace {

// The box characters of a screen join up: wherever two box characters meet, the arm of one
// has the style (none, single, double) of the other's arm towards it. A wrong entry in the
// arms table shows as a gap or a stray stub in every picture that uses the character.
::testing::AssertionResult boxLinesJoin(const console::TextScreen& screen) {
  using console::TextScreen;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      const BoxArms here = boxArms(screen.character(row, column));
      if (!here.any()) continue;
      auto check = [&](int r, int c, Side towards, Side back) -> ::testing::AssertionResult {
        const BoxArms there = boxArms(screen.character(r, c));
        if (!there.any() || here.arm[towards] == there.arm[back]) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << console::cp437ToUtf8(std::string(1, static_cast<char>(screen.character(row, column)))) << " at "
               << row << "," << column << " and "
               << console::cp437ToUtf8(std::string(1, static_cast<char>(screen.character(r, c)))) << " at " << r << ","
               << c << " do not join";
      };
      if (column < TextScreen::columns) {
        if (auto result = check(row, column + 1, right, left); !result) return result;
      }
      if (row < TextScreen::rows) {
        if (auto result = check(row + 1, column, down, up); !result) return result;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ScreenPicture, BoxLinesOfTheRealScreensJoinUp) {
  // The frames of dendra use nearly every joint there is: double and single lines, tees,
  // crosses and the mixed joints of the analysis grids.
  Script script;
  script.press(' ').press('8', "menu").press(' ').press('2').pressAfterPolls(' ', 0, "training").press('4');
  for (char screen : {'1', '2', '3'}) script.press(screen).press(' ', std::string("analysis ") + screen);
  script.press('4').press('1').press(' ', "analysis 4");
  script.press('5').press('1').press(' ', "analysis 5");
  script.press('6').press('1').press('1').press(' ', "analysis 6");
  script.press('7').press('1').press('1').press(' ', "analysis 7");
  const DendraRun run = runDendra(script);
  ASSERT_EQ(run.screens.size(), 9u);
  for (const auto& [name, moment] : run.screens) EXPECT_TRUE(boxLinesJoin(moment.text)) << name;
}

TEST(ScreenPicture, ArmsOfTheBoxCharacters) {
  struct Case {
    std::uint8_t character;
    BoxArms arms;
  };
  using namespace console::box;
  const Case cases[] = {
      {code(thinVertical), {{1, 0, 1, 0}}},
      {code(vertical), {{2, 0, 2, 0}}},
      {code(thinHorizontal), {{0, 1, 0, 1}}},
      {code(horizontal), {{0, 2, 0, 2}}},
      {code(topLeft), {{0, 2, 2, 0}}},
      {code(bottomRight), {{2, 0, 0, 2}}},
      {code(thinTopLeft), {{0, 1, 1, 0}}},
      {code(thinBottomRight), {{1, 0, 0, 1}}},
      {code(joinRight), {{2, 1, 2, 0}}},
      {code(joinLeft), {{2, 0, 2, 1}}},
      {code(joinDown), {{0, 2, 1, 2}}},
      {code(joinUp), {{1, 2, 0, 2}}},
      {code(ruleCross), {{1, 2, 1, 2}}},
      {code(ruleTeeRight), {{1, 2, 1, 0}}},
      {code(cross), {{2, 2, 2, 2}}},
      {code(thinCross), {{1, 1, 1, 1}}},
      {0xD7, {{2, 1, 2, 1}}},  // ╫
      {'A', {}},
      {178, {}},
      {219, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(boxArms(c.character).arm, c.arms.arm) << int(c.character);
}

TEST(ScreenPicture, TextIsEscapedAndPlacedOnItsCell) {
  console::TextScreen screen;
  screen.fill(' ', console::makeAttribute(7, 0));
  const std::string text = "a<b & c";
  for (std::size_t k = 0; k < text.size(); ++k) {
    screen.put(3, 11 + static_cast<int>(k), static_cast<std::uint8_t>(text[k]), console::makeAttribute(15, 1));
  }
  screen.put(5, 1, 0xEB, console::makeAttribute(14, 4, true));  // a blinking delta
  const std::string svg = textScreenPicture(screen, 1, "a <test>");

  EXPECT_NE(svg.find("<title>a &lt;test&gt;</title>"), std::string::npos);
  // Each word on its own, at 12 + (column - 1) x 10, on the baseline of row 3.
  EXPECT_NE(svg.find("<text x=\"112\" y=\"67\" textLength=\"30\">a&lt;b</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"152\" y=\"67\" textLength=\"10\">&amp;</text>"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"172\" y=\"67\" textLength=\"10\">c</text>"), std::string::npos);
  // The blinking cell blinks, in its own group; the steady text does not.
  const std::size_t blink = svg.find("<animate");
  ASSERT_NE(blink, std::string::npos);
  EXPECT_NE(svg.find("\xCE\xB4", blink), std::string::npos);  // δ in UTF-8
  EXPECT_EQ(svg.find("<animate", blink + 1), std::string::npos);
  EXPECT_LT(svg.find("a&lt;b"), svg.find("<g fill=\"#FFFF55\">"));
}

// Scaled by a viewer, shapes that only touch show a hair-line between them: a bar is one
// shape, and every filled edge falls on whole device pixels.
TEST(ScreenPicture, BarsAndBackgroundsHaveNoSeams) {
  console::TextScreen screen;
  screen.fill(' ', console::makeAttribute(7, 0));
  for (int column = 31; column <= 50; ++column) screen.put(8, column, 0xB2, console::makeAttribute(9, 0));
  for (int column = 55; column <= 56; ++column) screen.put(8, column, 0xDD, console::makeAttribute(9, 0));
  for (int column = 1; column <= 80; ++column) screen.put(2, column, ' ', console::makeAttribute(15, 1));
  const std::string svg = textScreenPicture(screen, 1, "bars");

  EXPECT_NE(svg.find("<rect x=\"312\" y=\"152\" width=\"200\" height=\"20\" opacity=\"0.75\"/>"), std::string::npos)
      << svg;
  // Half blocks stay one to a cell.
  EXPECT_NE(svg.find("<rect x=\"552\" y=\"152\" width=\"5\" height=\"20\"/><rect x=\"562\""), std::string::npos);
  std::size_t rects = 0;
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    if (tag.find("fill=") == std::string::npos) continue;  // a foreground shape, in its group below
    ++rects;
    if (tag.find("x=\"0\" y=\"0\"") != std::string::npos) continue;  // the border, under everything
    EXPECT_NE(tag.find("shape-rendering=\"crispEdges\""), std::string::npos) << tag;
  }
  EXPECT_EQ(rects, 1u + 25);  // the border, and one background run a row
  EXPECT_NE(svg.find("<g shape-rendering=\"crispEdges\"><rect x=\"312\""), std::string::npos);
}

}  // namespace
}  // namespace manual
