#include "tutor/screen_base/frame.h"

#include <string>

namespace tutor {

namespace {

void repeat(console::Console& console, char character, int count) {
  console.printText(std::string(static_cast<std::size_t>(count), character));
}

}  // namespace

void printTexts(console::Console& console, std::span<const PlacedText> texts) {
  for (const PlacedText& text : texts) printAt(console, text.row, text.column, text.text);
}

void printAt(console::Console& console, int row, int column, std::string_view text) {
  console.moveCursor(row, column);
  console.printText(text);
}

void printAt(console::Console& console, int row, int column, char character) {
  printAt(console, row, column, std::string_view(&character, 1));
}

void switchToTextScreen(console::Console& console) {
  if (console.graphicsShowing()) console.leaveGraphicsScreen();
  console.clearScreen();
}

void drawTitle(console::Console& console) {
  console.clearScreen();
  printAt(console, 1, (80 - static_cast<int>(productName.size())) / 2 + 1, productName);
  printAt(console, 3, 5, titleNotice);
}

void clearPanel(console::Console& console) {
  for (int row = 5; row <= 23; ++row) {
    console.moveCursor(row, 1);
    repeat(console, ' ', 80);
  }
}

void drawPanelFrame(console::Console& console) {
  console.moveCursor(5, 1);
  console.printText(box::topLeft + std::string(78, box::horizontal) + box::topRight);
  for (int row = 6; row <= 22; ++row) {
    printAt(console, row, 1, box::vertical);
    printAt(console, row, 80, box::vertical);
  }
  console.moveCursor(23, 1);
  console.printText(box::bottomLeft + std::string(78, box::horizontal) + box::bottomRight);
}

void drawPanelDivider(console::Console& console, int row) {
  console.moveCursor(row, 1);
  console.printText(box::teeRight + std::string(78, box::horizontal) + box::teeLeft);
}

void drawColumnDivider(console::Console& console, int topRow, int bottomRow, int column) {
  printAt(console, topRow, column, box::teeDown);
  for (int row = topRow + 1; row <= bottomRow - 1; ++row) printAt(console, row, column, box::vertical);
  printAt(console, bottomRow, column, box::teeUp);
}

void panelNoticeBox(console::Console& console) {
  console.setColours(15, 1, 1);
  clearPanel(console);
  messageBox(console);
}

void messageBox(console::Console& console) {
  console.setColours(15, 4, 1);
  for (int row = 9; row <= 17; ++row) {
    console.moveCursor(row, 18);
    repeat(console, ' ', 47);
  }
  printAt(console, 9, 18, box::topLeft + std::string(45, box::horizontal) + box::topRight);
  for (int row = 10; row <= 16; ++row) {
    printAt(console, row, 18, box::vertical);
    printAt(console, row, 64, box::vertical);
  }
  printAt(console, 17, 18, box::bottomLeft + std::string(45, box::horizontal) + box::bottomRight);
}

}  // namespace tutor
