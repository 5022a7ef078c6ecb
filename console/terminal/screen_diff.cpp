#include "console/terminal/screen_diff.h"

#include <cstdint>
#include <cstring>

namespace console {

std::vector<CellSpan> changedSpans(const TextScreen& before, const TextScreen& after) {
  std::vector<CellSpan> spans;
  changedSpans(before, after, spans);
  return spans;
}

void changedSpans(const TextScreen& before, const TextScreen& after, std::vector<CellSpan>& spans) {
  spans.clear();
  constexpr auto rowBytes = static_cast<std::size_t>(TextScreen::columns * 2);
  for (int row = 1; row <= TextScreen::rows; ++row) {
    const std::uint8_t* a = before.bytes().data() + static_cast<std::size_t>(row - 1) * rowBytes;
    const std::uint8_t* b = after.bytes().data() + static_cast<std::size_t>(row - 1) * rowBytes;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    // A cell is its character and attribute bytes, compared as one.
    const auto same = [&](int column) {
      std::uint16_t x;
      std::uint16_t y;
      std::memcpy(&x, a + column * 2, 2);
      std::memcpy(&y, b + column * 2, 2);
      return x == y;
    };
    // Four cells at once across what did not change.
    const auto sameFour = [&](int column) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a + column * 2, 8);
      std::memcpy(&y, b + column * 2, 8);
      return x == y;
    };
    int column = 0;
    for (;;) {
      while (column + 4 <= TextScreen::columns && sameFour(column)) column += 4;
      while (column < TextScreen::columns && same(column)) ++column;
      if (column == TextScreen::columns) break;
      const int first = column;
      while (column < TextScreen::columns && !same(column)) ++column;
      spans.push_back({row, first + 1, column});
    }
  }
}

Placement placeScreen(int terminalRows, int terminalColumns) {
  if (terminalRows < TextScreen::rows || terminalColumns < TextScreen::columns) return {false, 0, 0};
  return {true, (terminalRows - TextScreen::rows) / 2, (terminalColumns - TextScreen::columns) / 2};
}

}  // namespace console
