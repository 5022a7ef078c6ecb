#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

TEST(TextScreen, CellsAreCharacterThenAttributeRowByRow) {
  TextScreen screen;
  EXPECT_EQ(screen.character(1, 1), ' ');
  EXPECT_EQ(screen.attribute(25, 80), 0x07);
  screen.put(1, 1, 'A', 0x1F);
  screen.put(2, 1, 'B', 0x20);
  screen.put(25, 80, 0xDB, 0x8E);
  const auto bytes = screen.bytes();
  EXPECT_EQ(bytes[0], 'A');
  EXPECT_EQ(bytes[1], 0x1F);
  EXPECT_EQ(bytes[160], 'B');
  EXPECT_EQ(bytes[161], 0x20);
  EXPECT_EQ(bytes[3998], 0xDB);
  EXPECT_EQ(bytes[3999], 0x8E);
  screen.bytes()[2] = 'C';
  EXPECT_EQ(screen.character(1, 2), 'C');
}

TEST(TextScreen, ScrollUpMovesOnlyTheRowsOfTheRegion) {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::rows; ++row) screen.put(row, 1, static_cast<std::uint8_t>('a' + row - 1), 0x07);
  screen.scrollUp(1, 24, 0x30);
  EXPECT_EQ(screen.character(1, 1), 'b');
  EXPECT_EQ(screen.character(23, 1), 'x');
  EXPECT_EQ(screen.text(24), std::string(80, ' '));
  EXPECT_EQ(screen.attribute(24, 40), 0x30);
  EXPECT_EQ(screen.character(25, 1), 'y');
  EXPECT_EQ(screen.attribute(25, 1), 0x07);
}

TEST(TextScreen, AttributeBitsHoldForegroundBackgroundAndBlink) {
  EXPECT_EQ(makeAttribute(15, 1), 0x1F);
  EXPECT_EQ(makeAttribute(4, 7, true), 0xF4);
  EXPECT_EQ(makeAttribute(0, 0), 0x00);
}

}  // namespace
}  // namespace console
