#include "tutor/analysis/analysis_drawing.h"

#include "tutor/screen_base/frame.h"

namespace tutor::analysis {

void printMaskedAt(console::Console& console, int row, int column, std::string_view mask, double value) {
  console.moveCursor(row, column);
  console.printMasked(mask, value);
}

std::string ruledLine(int width, char left, char fill, char right, char joint, std::span<const int> joints) {
  std::string line(static_cast<std::size_t>(width), fill);
  for (int column : joints) line[static_cast<std::size_t>(column - 1)] = joint;
  line.front() = left;
  line.back() = right;
  return line;
}

void drawCalculationPanel(console::Console& console) {
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  drawPanelDivider(console, 7);
}

void showNotice(console::Console& console, const PlacedText& first, const PlacedText& second) {
  console.clearScreen();
  console.setColours(15, 1, 1);
  drawTitle(console);
  messageBox(console);
  printAt(console, first.row, first.column, first.text);
  printAt(console, second.row, second.column, second.text);
  console.waitAnyKey();
}

}  // namespace tutor::analysis
