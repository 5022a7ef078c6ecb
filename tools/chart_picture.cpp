#include "tools/chart_picture.h"

#include <cstdint>
#include <string_view>

#include "chart/chart_tables.h"
#include "console/box_chars.h"

namespace tools {

namespace {

using console::TextScreen;

// Code page 437 line drawing.
namespace box = console::box;
constexpr std::uint8_t vertical = box::code(box::thinVertical), leftJoin = box::code(box::thinTeeLeft),
                       rightJoin = box::code(box::thinTeeRight), horizontal = box::code(box::thinHorizontal);
constexpr std::uint8_t topLeft = box::code(box::thinTopLeft), topRight = box::code(box::thinTopRight),
                       bottomLeft = box::code(box::thinBottomLeft), bottomRight = box::code(box::thinBottomRight);
constexpr std::uint8_t topJoin = box::code(box::thinTeeDown), bottomJoin = box::code(box::thinTeeUp);

class Painter {
 public:
  explicit Painter(TextScreen& screen) : screen_(screen) {}

  void text(int row, int column, std::string_view text, int foreground, int background = 0) {
    for (char c : text) put(row, column++, static_cast<std::uint8_t>(c), foreground, background);
  }
  void put(int row, int column, std::uint8_t character, int foreground, int background = 0) {
    screen_.put(row, column, character, console::makeAttribute(foreground, background));
  }
  void band(int row, int first, int last, int background) {
    for (int column = first; column <= last; ++column) put(row, column, ' ', 7, background);
  }
  void centred(int row, int first, int last, std::string_view text, int foreground, int background = 0) {
    const int width = last - first + 1;
    this->text(row, first + (width - static_cast<int>(text.size())) / 2, text, foreground, background);
  }

 private:
  TextScreen& screen_;
};

// The side panel's labels; the program prints the values from the column after them.
struct Label {
  int row;
  int column;
  std::string_view text;
};
constexpr Label panelLabels[] = {
    {5, 56, "Name"},       {6, 56, "Symbol"},    {7, 56, "Atomic no"}, {8, 56, "Atomic wt"},
    {9, 56, "Melts at"},   {10, 56, "Boils at"},  {11, 56, "Density"},  {12, 56, "Electroneg."},
    {13, 56, "Ionization"}, {14, 56, "Specific ht"},
};

struct Family {
  int colour;
  std::string_view name;
};
constexpr Family families[] = {
    {10, "Alkali metals"}, {11, "Alkaline earths"}, {9, "Transition metals"}, {6, "Lanthanides"},
    {12, "Other metals"},  {13, "Non-metals"},      {3, "Noble gases"},        {14, "Actinides"},
};

void drawTitle(Painter& paint) {
  paint.band(1, 1, 80, 1);
  paint.centred(1, 1, 80, "PERIODIC CHART OF THE ELEMENTS", 15, 1);
}

void drawElements(Painter& paint) {
  const auto& cells = chart::chartCells();
  for (int row = 1; row <= chart::chartRows; ++row) {
    for (int column = 1; column <= chart::chartColumns; ++column) {
      const auto& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (cell.element == 0) continue;
      std::string symbol(chart::symbolList()[static_cast<std::size_t>(cell.element)]);
      symbol.resize(2, ' ');
      paint.text(cell.screenRow, cell.screenColumn, symbol, cell.colour);
    }
  }
}

// Group numbers stand above the top element of each column, period numbers beside the rows.
void drawNumbers(Painter& paint) {
  const auto& cells = chart::chartCells();
  for (int column = 1; column <= chart::chartColumns; ++column) {
    for (int row = 1; row <= 7; ++row) {
      const auto& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (cell.element == 0) continue;
      const std::string number = std::to_string(column);
      paint.text(cell.screenRow - 1, cell.screenColumn + 2 - static_cast<int>(number.size()), number, 8);
      break;
    }
  }
  for (int period = 1; period <= 7; ++period)
    paint.put(4 + 2 * period, 1, static_cast<std::uint8_t>('0' + period), 8);
  // The d-block spans the gap over groups 3 to 12.
  for (int column = 8; column <= 36; ++column) paint.put(9, column, horizontal, 8);
  paint.put(9, 8, topLeft, 8);
  paint.put(9, 36, topRight, 8);
  paint.centred(9, 8, 36, " d-block ", 8);
  // The f-block's places in the main body, and its rows below.
  paint.text(16, 8, " *", 6);
  paint.text(18, 8, "**", 14);
  paint.text(20, 2, "  *57-71", 6);
  paint.text(22, 2, "**89-103", 14);
}

// The colour key: a swatch and a name for each family, in two lines under the title.
void drawKey(Painter& paint) {
  constexpr int columns[] = {3, 23, 45, 67};
  for (std::size_t i = 0; i < std::size(families); ++i) {
    const int row = 2 + static_cast<int>(i / 4);
    const int column = columns[i % 4];
    paint.put(row, column, 0xFE, families[i].colour);
    paint.text(row, column + 2, families[i].name, 7);
  }
}

void drawPanel(Painter& paint) {
  for (const auto& label : panelLabels) paint.text(label.row, label.column, label.text, 7);

  // Oxidation states: one box per state, the program redraws the middle row.
  for (int column = 56; column <= 80; ++column) {
    const bool divider = (column - 56) % 3 == 0;
    paint.put(17, column, divider ? (column == 56 ? topLeft : column == 80 ? topRight : topJoin) : horizontal, 12);
    paint.put(18, column, divider ? vertical : ' ', 12);
    paint.put(19, column, divider ? (column == 56 ? bottomLeft : column == 80 ? bottomRight : bottomJoin) : horizontal, 12);
  }
  paint.text(18, 39, "Oxidation states", 7);

  // Electrons per shell K to Q, between dividers at 57 ... 78.
  paint.centred(20, 56, 80, "Electrons in shells", 9);
  constexpr std::string_view shells = "KLMNOPQ";
  for (int column = 57; column <= 78; ++column) {
    const bool divider = (column - 57) % 3 == 0;
    const int shell = (column - 58) / 3;
    std::uint8_t top = horizontal;
    if (divider) top = column == 57 ? topLeft : column == 78 ? topRight : topJoin;
    else if ((column - 58) % 3 == 0) top = static_cast<std::uint8_t>(shells[static_cast<std::size_t>(shell)]);
    paint.put(21, column, top, 9);
    paint.put(22, column, divider ? (column == 57 ? leftJoin : column == 78 ? rightJoin : vertical) : ' ', 9);
    paint.put(23, column, divider ? (column == 57 ? bottomLeft : column == 78 ? bottomRight : bottomJoin) : horizontal, 9);
  }
}

}  // namespace

console::TextScreen drawChartPicture() {
  TextScreen screen;
  screen.fill(' ', console::makeAttribute(7, 0));
  Painter paint(screen);
  drawTitle(paint);
  drawKey(paint);
  drawNumbers(paint);
  drawElements(paint);
  drawPanel(paint);
  paint.text(25, 2, "\x18\x19\x1B\x1A move between the elements", 8);
  return screen;
}

}  // namespace tools
