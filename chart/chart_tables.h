#pragma once
// Where every element stands on the chart: symbols, cells, screen places and colours.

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
  bool operator==(const ChartCell&) const = default;
};

using ChartTable = std::array<std::array<ChartCell, chartColumns + 1>, chartRows + 1>;

// The 107 symbols in atomic-number order ("H", "He", ..., "Us"), as listed (no padding);
// entry 0 is empty.
const std::array<std::string_view, elementCount + 1>& symbolList();
// The fixed chart, indexed [chartRow][chartColumn] from 1; row 0 and column 0 are empty.
const ChartTable& chartCells();

struct CellPlace {
  int chartRow = 0;
  int chartColumn = 0;
};
// The one cell of element 1 to 107.
CellPlace cellOf(int element);

// Row 24: 80 characters, black on white.
inline constexpr std::string_view statusLine =
    " F1-units  F2-radii  F3-background  F4-Isotopes  F5-Print F10 W.Wipe ESC to exit";
inline constexpr int statusRow = 24;
inline constexpr int statusForeground = 0;
inline constexpr int statusBackground = 7;

}  // namespace chart
