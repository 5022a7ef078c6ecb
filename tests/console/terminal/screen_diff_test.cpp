#include "console/terminal/screen_diff.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(ChangedSpans, NoneForTheSameScreen) {
  TextScreen a;
  a.put(3, 4, 'x', 0x1E);
  EXPECT_TRUE(changedSpans(a, a).empty());
}

TEST(ChangedSpans, GroupsRunsOfChangedCellsPerRow) {
  TextScreen before;
  TextScreen after = before;
  after.put(1, 1, 'a', 0x07);
  after.put(1, 2, 'b', 0x07);
  after.put(1, 4, 'c', 0x07);
  after.setAttribute(2, 80, 0x81);       // an attribute alone counts
  after.put(25, 79, 'z', 0x07);
  after.put(25, 80, 'z', 0x07);
  after.put(10, 40, before.character(10, 40), before.attribute(10, 40));  // rewritten unchanged
  const std::vector<CellSpan> expected = {{1, 1, 2}, {1, 4, 4}, {2, 80, 80}, {25, 79, 80}};
  EXPECT_EQ(changedSpans(before, after), expected);
}

TEST(ChangedSpans, ARunDoesNotCrossIntoTheNextRow) {
  TextScreen before;
  TextScreen after = before;
  after.put(4, 80, 'x', 0x07);
  after.put(5, 1, 'y', 0x07);
  const std::vector<CellSpan> expected = {{4, 80, 80}, {5, 1, 1}};
  EXPECT_EQ(changedSpans(before, after), expected);
}

TEST(PlaceScreen, CentresInALargerTerminalAndRefusesASmallerOne) {
  struct Case {
    int rows, columns;
    bool fits;
    int top, left;
  };
  const Case cases[] = {
      {25, 80, true, 0, 0}, {30, 100, true, 2, 10}, {26, 81, true, 0, 0},
      {50, 200, true, 12, 60}, {24, 80, false, 0, 0}, {25, 79, false, 0, 0},
  };
  for (const Case& c : cases) {
    const Placement p = placeScreen(c.rows, c.columns);
    EXPECT_EQ(p.fits, c.fits) << c.rows << " x " << c.columns;
    if (c.fits) {
      EXPECT_EQ(p.top, c.top) << c.rows << " x " << c.columns;
      EXPECT_EQ(p.left, c.left) << c.rows << " x " << c.columns;
    }
  }
}

}  // namespace
}  // namespace console
