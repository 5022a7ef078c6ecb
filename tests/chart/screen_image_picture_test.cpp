// The chart picture as kemtab loads it from kemtab.bsv.

#include <gtest/gtest.h>

#include "chart/chart_tables.h"
#include "chart/screen_image.h"
#include "console/cp437.h"
#include "tools/chart_picture.h"

namespace {

using console::makeAttribute;
using console::TextScreen;

class ChartPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    picture.fill(0, 0);
    ASSERT_EQ(chart::loadScreenImage(chart::screenImageBytes(tools::drawChartPicture()), picture), 4000u);
  }
  bool blank(int row, int first, int last) const {
    for (int column = first; column <= last; ++column)
      if (picture.character(row, column) != ' ') return false;
    return true;
  }
  TextScreen picture;
};

TEST_F(ChartPicture, ShowsEverySymbolAtItsPlaceInItsColourOnBlack) {
  int shown = 0;
  for (const auto& row : chart::chartCells()) {
    for (const auto& cell : row) {
      if (cell.element == 0) continue;
      ++shown;
      std::string symbol(chart::symbolList()[static_cast<std::size_t>(cell.element)]);
      symbol.resize(2, ' ');
      EXPECT_EQ(picture.text(cell.screenRow, cell.screenColumn, cell.screenColumn + 1), symbol) << cell.element;
      for (int column : {cell.screenColumn, cell.screenColumn + 1})
        EXPECT_EQ(picture.attribute(cell.screenRow, column), makeAttribute(cell.colour, 0)) << cell.element;
    }
  }
  EXPECT_EQ(shown, 107);
}

TEST_F(ChartPicture, DrawsTheDividersThatTheHighlightRedraws) {
  for (int column = 56; column <= 80; ++column) {
    const bool divider = (column - 56) % 3 == 0;
    EXPECT_EQ(picture.character(18, column), divider ? 0xB3 : ' ') << column;
    EXPECT_EQ(picture.attribute(18, column), makeAttribute(12, 0)) << column;
  }
  for (int column = 57; column <= 78; ++column) {
    const int expected = column == 57 ? 0xB4 : column == 78 ? 0xC3 : (column - 57) % 3 == 0 ? 0xB3 : ' ';
    EXPECT_EQ(picture.character(22, column), expected) << column;
    EXPECT_EQ(picture.attribute(22, column), makeAttribute(9, 0)) << column;
  }
}

TEST_F(ChartPicture, LabelsTheSidePanelAndLeavesItsValueCellsBlank) {
  struct Field {
    int row, column;
  };
  const Field fields[] = {{5, 61}, {6, 66}, {7, 66}, {8, 66}, {9, 66}, {10, 66}, {11, 66}, {12, 69}, {13, 69}, {14, 69}};
  for (const auto& field : fields) {
    EXPECT_FALSE(blank(field.row, 56, field.column - 2)) << "no label on row " << field.row;
    EXPECT_EQ(picture.character(field.row, field.column - 1), ' ') << field.row;
    EXPECT_TRUE(blank(field.row, field.column, 80)) << "row " << field.row << ": "
                                                    << console::cp437ToUtf8(picture.text(field.row));
  }
  EXPECT_FALSE(blank(18, 1, 55)) << "no label for the oxidation states";
  EXPECT_FALSE(blank(21, 57, 78)) << "no heading over the shells";
  EXPECT_TRUE(blank(24, 1, 80)) << "the status line's row holds something";
}

}  // namespace
