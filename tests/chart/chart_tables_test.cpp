#include "chart/chart_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

using chart::chartCells;
using chart::ChartCell;

const ChartCell& cell(int row, int column) {
  return chartCells()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

TEST(ChartTables, SymbolsAreDistinctOneOrTwoLettersInAtomicNumberOrder) {
  const auto& symbols = chart::symbolList();
  std::set<std::string_view> seen;
  int oneLetter = 0;
  for (int z = 1; z <= chart::elementCount; ++z) {
    const auto symbol = symbols[static_cast<std::size_t>(z)];
    ASSERT_TRUE(symbol.size() == 1 || symbol.size() == 2) << z;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(symbol[0]))) << z;
    if (symbol.size() == 2) {
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(symbol[1]))) << z;
    }
    oneLetter += symbol.size() == 1;
    EXPECT_TRUE(seen.insert(symbol).second) << symbol;
  }
  EXPECT_EQ(oneLetter, 14);  // H B C N O F P S K V Y I W U
  EXPECT_EQ(symbols[1], "H");
  EXPECT_EQ(symbols[26], "Fe");
  EXPECT_EQ(symbols[46], "Pd");
  EXPECT_EQ(symbols[74], "W");
  EXPECT_EQ(symbols[103], "Lr");
  EXPECT_EQ(symbols[104], "Uq");
  EXPECT_EQ(symbols[107], "Us");
}

TEST(ChartTables, EveryElementStandsInExactlyOneCellAtItsScreenPlace) {
  std::multiset<int> elements;
  for (int row = 1; row <= chart::chartRows; ++row) {
    for (int column = 1; column <= chart::chartColumns; ++column) {
      const auto& c = cell(row, column);
      if (c.element == 0) {
        EXPECT_EQ(c, ChartCell{}) << row << "," << column;
        continue;
      }
      elements.insert(c.element);
      EXPECT_EQ(c.screenRow, 4 + 2 * row);
      EXPECT_EQ(c.screenColumn, 3 * column - 1);
      const auto place = chart::cellOf(c.element);
      EXPECT_EQ(place.chartRow, row);
      EXPECT_EQ(place.chartColumn, column);
    }
  }
  ASSERT_EQ(elements.size(), 107u);
  for (int z = 1; z <= 107; ++z) EXPECT_EQ(elements.count(z), 1u) << z;
  // The main-body places of lanthanum and actinium are left empty.
  EXPECT_EQ(cell(6, 3).element, 0);
  EXPECT_EQ(cell(7, 3).element, 0);
}

TEST(ChartTables, EveryChartRowAndColumnHoldsAnElement) {
  for (int row = 1; row <= chart::chartRows; ++row) {
    bool any = false;
    for (int column = 1; column <= chart::chartColumns; ++column) any = any || cell(row, column).element != 0;
    EXPECT_TRUE(any) << "row " << row;
  }
  for (int column = 1; column <= chart::chartColumns; ++column) {
    bool any = false;
    for (int row = 1; row <= chart::chartRows; ++row) any = any || cell(row, column).element != 0;
    EXPECT_TRUE(any) << "column " << column;
  }
}

TEST(ChartTables, PlacesAndColoursOfKnownElements) {
  struct Case {
    int element, screenRow, screenColumn, colour;
  };
  const Case cases[] = {
      {1, 6, 2, 10},    {2, 6, 53, 3},     {3, 8, 2, 10},     {4, 8, 5, 11},     {5, 8, 38, 13},
      {13, 10, 38, 12}, {14, 10, 41, 13},  {21, 12, 8, 9},    {30, 12, 35, 9},   {31, 12, 38, 12},
      {32, 12, 41, 12}, {33, 12, 44, 13},  {46, 14, 29, 9},   {51, 14, 44, 12},  {52, 14, 47, 13},
      {54, 14, 53, 3},  {72, 16, 11, 9},   {84, 16, 47, 12},  {85, 16, 50, 13},  {86, 16, 53, 3},
      {87, 18, 2, 10},  {88, 18, 5, 11},   {104, 18, 11, 9},  {107, 18, 20, 9},  {57, 20, 11, 6},
      {71, 20, 53, 6},  {89, 22, 11, 14},  {103, 22, 53, 14},
  };
  for (const auto& expected : cases) {
    const auto place = chart::cellOf(expected.element);
    const auto& c = cell(place.chartRow, place.chartColumn);
    EXPECT_EQ(c.element, expected.element);
    EXPECT_EQ(c.screenRow, expected.screenRow) << expected.element;
    EXPECT_EQ(c.screenColumn, expected.screenColumn) << expected.element;
    EXPECT_EQ(c.colour, expected.colour) << expected.element;
  }
}

TEST(ChartTables, TheStatusLineFillsTheRow) { EXPECT_EQ(chart::statusLine.size(), 80u); }

}  // namespace
