#pragma once
// Where every element stands on the chart: symbols, cells, screen places and colours.
// (Interface outline; the element data's engineer completes it.)

#include <array>
#include <string>
#include <string_view>

namespace chart {

constexpr int elementCount = 107;
constexpr int chartRows = 9;
constexpr int chartColumns = 18;

struct ChartCell {
  int element = 0;  // 0 marks an empty cell
  int screenRow = 0;
  int screenColumn = 0;
  int colour = 0;
};

// The 107 symbols in atomic-number order ("H", "He", ..., "Us"), as listed (no padding).
const std::array<std::string_view, elementCount + 1>& symbolList();
// The fixed chart, indexed [chartRow][chartColumn] from 1.
const std::array<std::array<ChartCell, chartColumns + 1>, chartRows + 1>& chartCells();

// Row 24: 80 characters, black on white.
inline constexpr std::string_view statusLine =
    " F1-units  F2-radii  F3-background  F4-Isotopes  F5-Print F10 W.Wipe ESC to exit";

}  // namespace chart
