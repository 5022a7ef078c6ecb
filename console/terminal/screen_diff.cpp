#include "console/terminal/screen_diff.h"

namespace console {

std::vector<CellSpan> changedSpans(const TextScreen& before, const TextScreen& after) {
  std::vector<CellSpan> spans;
  const auto a = before.bytes();
  const auto b = after.bytes();
  for (int row = 1; row <= TextScreen::rows; ++row) {
    const auto rowStart = static_cast<std::size_t>((row - 1) * TextScreen::columns * 2);
    int first = 0;
    for (int column = 1; column <= TextScreen::columns + 1; ++column) {
      bool changed = false;
      if (column <= TextScreen::columns) {
        const std::size_t at = rowStart + static_cast<std::size_t>((column - 1) * 2);
        changed = a[at] != b[at] || a[at + 1] != b[at + 1];
      }
      if (changed && first == 0) first = column;
      if (!changed && first != 0) {
        spans.push_back({row, first, column - 1});
        first = 0;
      }
    }
  }
  return spans;
}

Placement placeScreen(int terminalRows, int terminalColumns) {
  if (terminalRows < TextScreen::rows || terminalColumns < TextScreen::columns) return {false, 0, 0};
  return {true, (terminalRows - TextScreen::rows) / 2, (terminalColumns - TextScreen::columns) / 2};
}

}  // namespace console
