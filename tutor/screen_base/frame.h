#pragma once
// The screen skeleton of the tutor: title band on rows 1 to 4, the framed panel over
// rows 5 to 23, and the notice box. They draw in the colours in force; only messageBox
// sets colours.

#include <span>
#include <string_view>

#include "console/box_chars.h"
#include "console/console.h"

namespace tutor {

namespace box = console::box;

inline constexpr std::string_view productName = "DENDRA";
// The notice of row 3 (at most 72 characters).
inline constexpr std::string_view titleNotice = "The dendra-kemtab project. Free software under the MIT licence";
static_assert(titleNotice.size() <= 72);

void drawTitle(console::Console& console);
void clearPanel(console::Console& console);
void drawPanelFrame(console::Console& console);
void drawPanelDivider(console::Console& console, int row);
void drawColumnDivider(console::Console& console, int topRow, int bottomRow, int column);
// Sets colours 15 on 4, border 1, draws the box over rows 9 to 17, columns 18 to 64 and
// leaves those colours set.
void messageBox(console::Console& console);
// The notice box over a panel turned blue, the title band left as it stands; leaves 15 on 4.
void panelNoticeBox(console::Console& console);

// Back to the 80 x 25 text screen, cleared in the colours in force.
void switchToTextScreen(console::Console& console);

// Prints `text`, or the one character, at (row, column) with ending none.
void printAt(console::Console& console, int row, int column, std::string_view text);
void printAt(console::Console& console, int row, int column, char character);

// A screen's fixed texts are kept as tables of these and printed in table order.
struct PlacedText {
  int row;
  int column;
  std::string_view text;
};
void printTexts(console::Console& console, std::span<const PlacedText> texts);

}  // namespace tutor
