#include "tutor/shell/text_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shell_fixture.h"

namespace tutor::testing {
namespace {

using console::Key;

struct PageCase {
  int page;
  const char* title;
  int titleColumn;
  int row;  // a body row, with its text from column 2 (column 1 is the frame's)
  const char* text;
  int lastRow;
  const char* lastText;
};

const PageCase pageCases[] = {
    {1, "INTRODUCTION", 35, 11, "      CONGRATULATIONS!!!   You are the proud  parent  of  a baby  neural", 21,
     "      working so hard!"},
    {2, "WHO CARES?", 36, 17, "      in a manner which can be easily understood, or at least memorized,", 21,
     "      may or may not be obvious in many different kinds of data.        "},
    {3, "USING THIS PROGRAM", 33, 14, "      the  menu  selections  of this program.  Randomize the weights and", 21,
     "      training the network for extended periods of time.                "},
    {4, "LEARNING THE ALGORITHM", 30, 16, "      concept is the exponential function in screens 4 and 5.  You don't",
     21, "      When you understand screens 4 through 7, you will be an expert!"},
};

class IntroductionPageTest : public ShellFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(IntroductionPageTest, DrawsTitleBodyAndFrame) {
  const PageCase& c = GetParam();
  device.keyAfterPolls(Key::ordinary(' '), 1);
  showIntroductionPage(console, c.page);
  const auto& shown = device.lastPresented();

  EXPECT_EQ(device.lastBorder(), 1);
  EXPECT_TRUE(textOn(shown, 1, 38, "DENDRA"));
  EXPECT_TRUE(textOn(shown, 7, c.titleColumn, c.title));
  EXPECT_EQ(shown.character(7, c.titleColumn - 1), ' ');
  EXPECT_EQ(shown.character(7, c.titleColumn + static_cast<int>(std::string(c.title).size())), ' ');
  EXPECT_TRUE(textOn(shown, c.row, 2, c.text));
  EXPECT_TRUE(textOn(shown, c.lastRow, 2, c.lastText));
  EXPECT_TRUE(blankOver(shown, c.lastRow, 2 + static_cast<int>(std::string(c.lastText).size()), c.lastRow, 79));
  EXPECT_TRUE(blankOver(shown, c.page == 2 ? 22 : c.lastRow + 1, 2, 22, 79));

  EXPECT_EQ(shown.character(9, 1), box::code(box::teeRight));
  EXPECT_EQ(shown.character(9, 40), box::code(box::horizontal));
  EXPECT_EQ(shown.character(9, 80), box::code(box::teeLeft));
  EXPECT_EQ(shown.character(5, 1), box::code(box::topLeft));
  EXPECT_EQ(shown.character(23, 80), box::code(box::bottomRight));
  for (int row : {6, 11, 21, 22}) {
    EXPECT_EQ(shown.character(row, 1), box::code(box::vertical)) << row;
    EXPECT_EQ(shown.character(row, 80), box::code(box::vertical)) << row;
  }
  EXPECT_TRUE(attributeOver(shown, 1, 1, 4, 80, whiteOnBlue));
  EXPECT_TRUE(attributeOver(shown, 5, 1, 23, 80, whiteOnRed));
  EXPECT_TRUE(attributeOver(shown, 24, 1, 25, 80, whiteOnBlue));
  EXPECT_TRUE(blankOver(shown, 24, 1, 25, 80));
}

INSTANTIATE_TEST_SUITE_P(Pages, IntroductionPageTest, ::testing::ValuesIn(pageCases),
                         [](const ::testing::TestParamInfo<PageCase>& param) {
                           return "Page" + std::to_string(param.param.page);
                         });

using TypedAheadTest = ShellFixture;

TEST_F(TypedAheadTest, PagesAndVersionScreenDiscardKeysTypedAhead) {
  for (int page = 1; page <= introductionPageCount; ++page) {
    device.type("ab").key(Key::extended(console::scan::f1)).keyAfterPolls(Key::ordinary('c'), 1).type("d");
    showIntroductionPage(console, page);
    EXPECT_EQ(device.keysLeft(), 1u) << "page " << page;
    console.flushKeys();
  }
  device.type("ab").keyAfterPolls(Key::ordinary('c'), 1).type("d");
  showVersionScreen(console);
  EXPECT_EQ(device.keysLeft(), 1u);
}

using NameBoxTest = ShellFixture;

// The name box: a red double-line box over rows 5 to 19, columns 18 to 63, on blue.
::testing::AssertionResult nameBox(const console::TextScreen& shown) {
  using namespace box;
  const std::string top = topLeft + std::string(44, horizontal) + topRight;
  const std::string bottom = bottomLeft + std::string(44, horizontal) + bottomRight;
  if (auto r = ShellFixture::textOn(shown, 5, 18, top); !r) return r;
  if (auto r = ShellFixture::textOn(shown, 19, 18, bottom); !r) return r;
  for (int row = 6; row <= 18; ++row) {
    if (shown.character(row, 18) != code(vertical) || shown.character(row, 63) != code(vertical)) {
      return ::testing::AssertionFailure() << "no sides on row " << row;
    }
  }
  if (auto r = ShellFixture::attributeOver(shown, 5, 18, 19, 63, whiteOnRed); !r) return r;
  if (auto r = ShellFixture::attributeOver(shown, 1, 1, 4, 80, whiteOnBlue); !r) return r;
  if (auto r = ShellFixture::attributeOver(shown, 20, 1, 25, 80, whiteOnBlue); !r) return r;
  if (auto r = ShellFixture::attributeOver(shown, 5, 1, 19, 17, whiteOnBlue); !r) return r;
  if (auto r = ShellFixture::attributeOver(shown, 5, 64, 19, 80, whiteOnBlue); !r) return r;
  if (auto r = ShellFixture::blankOver(shown, 1, 1, 4, 80); !r) return r;
  return ShellFixture::blankOver(shown, 20, 1, 25, 80);
}

// A line centred on column 41: its first and last columns add up to 82 (odd length)
// or 83 (even length, one more to the right), and it stays inside the box.
::testing::AssertionResult centredOn41(const console::TextScreen& shown, int row) {
  int first = 0;
  int last = 0;
  for (int column = 19; column <= 62; ++column) {
    if (shown.character(row, column) == ' ') continue;
    if (first == 0) first = column;
    last = column;
  }
  if (first == 0) return ::testing::AssertionFailure() << "row " << row << " is empty";
  const std::uint8_t side = box::code(box::vertical);
  if (shown.character(row, 18) != side || shown.character(row, 63) != side) {
    return ::testing::AssertionFailure() << "row " << row << " runs over the box sides";
  }
  const int width = last - first + 1;
  if (first + last != (width % 2 == 1 ? 82 : 83)) {
    return ::testing::AssertionFailure() << "row " << row << " spans " << first << " to " << last;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(NameBoxTest, VersionScreenCells) {
  console.setColours(0, 0, 0);
  console.clearScreen();
  device.keyAfterPolls(Key::ordinary(' '), 1);
  showVersionScreen(console);
  const auto& shown = device.lastPresented();

  EXPECT_TRUE(nameBox(shown));
  EXPECT_EQ(device.lastBorder(), 1);
  EXPECT_TRUE(textOn(shown, 7, 37, " DENDRA "));
  EXPECT_TRUE(textOn(shown, 9, 35, " Version 1.0 "));
  EXPECT_TRUE(textOn(shown, 11, 27, " " + std::string(26, box::thinHorizontal) + " "));
  for (int row : {13, 15, 17}) EXPECT_TRUE(centredOn41(shown, row));
  for (int row : {6, 8, 10, 12, 14, 16, 18}) EXPECT_TRUE(blankOver(shown, row, 19, row, 62)) << row;
}

TEST_F(NameBoxTest, ClosingScreenEndsBlankOnBlack) {
  console.setColours(2, 6, 3);
  console.clearScreen();
  device.keyAfterPolls(Key::ordinary(' '), 1);
  showClosingScreen(console);

  ASSERT_GE(device.presented().size(), 2u);
  const auto& waiting = device.presented()[device.presented().size() - 2];
  EXPECT_TRUE(nameBox(waiting));
  EXPECT_TRUE(textOn(waiting, 7, 37, " DENDRA "));
  EXPECT_TRUE(textOn(waiting, 9, 33, " is a product of "));
  for (int row : {11, 13, 15, 17}) EXPECT_TRUE(centredOn41(waiting, row));
  for (int row : {6, 8, 10, 12, 14, 16, 18}) EXPECT_TRUE(blankOver(waiting, row, 19, row, 62)) << row;

  const auto& last = device.lastPresented();
  EXPECT_EQ(device.lastBorder(), 0);
  EXPECT_TRUE(attributeOver(last, 1, 1, 25, 80, whiteOnBlack));
  EXPECT_TRUE(blankOver(last, 1, 1, 25, 80));
}

TEST_F(NameBoxTest, ClosingScreenEndsAtOnceWithAKeyTypedAhead) {
  device.key(Key::extended(console::scan::up)).type("q");
  showClosingScreen(console);
  EXPECT_EQ(device.keysLeft(), 1u);
}

}  // namespace
}  // namespace tutor::testing
