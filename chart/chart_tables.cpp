#include "chart/chart_tables.h"

#include <stdexcept>

namespace chart {

namespace {

constexpr std::array<std::string_view, elementCount + 1> symbols = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga",
    "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag",
    "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
    "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",
    "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am",
    "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Uq", "Up", "Uh", "Us"};

// Element by chart row and column; 0 is an empty cell.
constexpr int layout[chartRows][chartColumns] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    {3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 9, 10},
    {11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 14, 15, 16, 17, 18},
    {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36},
    {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54},
    {55, 56, 0, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86},
    {87, 88, 0, 104, 105, 106, 107, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71},
    {0, 0, 0, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103},
};

// Metals (12) and non-metals (13) of the p-block, chart rows 2 to 6, columns 13 to 17.
constexpr int pBlockColour[5][5] = {
    {13, 13, 13, 13, 13},
    {12, 13, 13, 13, 13},
    {12, 12, 13, 13, 13},
    {12, 12, 12, 13, 13},
    {12, 12, 12, 12, 13},
};

constexpr int colourOf(int row, int column) {
  if (row == 8) return 6;
  if (row == 9) return 14;
  if (column == 1) return 10;
  if (column == 2) return 11;
  if (column == 18) return 3;
  if (column >= 13) return pBlockColour[row - 2][column - 13];
  return 9;
}

ChartTable buildCells() {
  ChartTable cells{};
  for (int row = 1; row <= chartRows; ++row) {
    for (int column = 1; column <= chartColumns; ++column) {
      const int element = layout[row - 1][column - 1];
      if (element == 0) continue;
      auto& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      cell = {element, 4 + 2 * row, 3 * column - 1, colourOf(row, column)};
    }
  }
  return cells;
}

}  // namespace

const std::array<std::string_view, elementCount + 1>& symbolList() { return symbols; }

const ChartTable& chartCells() {
  static const ChartTable cells = buildCells();
  return cells;
}

CellPlace cellOf(int element) {
  for (int row = 1; row <= chartRows; ++row)
    for (int column = 1; column <= chartColumns; ++column)
      if (layout[row - 1][column - 1] == element && element != 0) return {row, column};
  throw std::out_of_range("no chart cell for element " + std::to_string(element));
}

}  // namespace chart
