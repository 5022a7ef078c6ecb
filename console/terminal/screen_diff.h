#pragma once
// What must be sent to bring the terminal from one screen to the next, and where the
// 80 x 25 area sits in a terminal of a given size.

#include <vector>

#include "console/screen.h"

namespace console {

// Columns first..last (from 1) of one row whose cells changed.
struct CellSpan {
  int row;
  int first;
  int last;
  bool operator==(const CellSpan&) const = default;
};

// Runs of changed cells, row by row, left to right; a cell counts as changed when its
// character or its attribute differs.
[[nodiscard]] std::vector<CellSpan> changedSpans(const TextScreen& before, const TextScreen& after);
// The same into `spans`, which keeps its storage from one call to the next.
void changedSpans(const TextScreen& before, const TextScreen& after, std::vector<CellSpan>& spans);

// Where the screen's top-left cell lands (0-based terminal row and column), centred.
struct Placement {
  bool fits;
  int top;
  int left;
};
Placement placeScreen(int terminalRows, int terminalColumns);

}  // namespace console
