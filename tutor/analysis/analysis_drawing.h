#pragma once
// What the analysis screens share: texts placed by row and column, masked values at a
// place, ruled lines, and the notices.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tutor/screen_base/frame.h"

namespace tutor::analysis {

void printMaskedAt(console::Console& console, int row, int column, std::string_view mask, double value);
void putAt(console::Console& console, int row, int column, char character);

// A ruled line `width` columns wide: `left`, `fill`, `right`, with `joint` at the given
// columns (counted from 1, like the screen's).
std::string ruledLine(int width, char left, char fill, char right, char joint = 0, std::span<const int> joints = {});

// Title band and the red panel in its frame, the way every calculation screen opens.
void drawCalculationPanel(console::Console& console);

// A notice in the message box over the title band: two lines, then a key.
void showNotice(console::Console& console, const PlacedText& first, const PlacedText& second);

namespace cp437 {
constexpr char horizontal = '\xCD', vertical = '\xBA', topLeft = '\xC9', topRight = '\xBB', bottomLeft = '\xC8',
               bottomRight = '\xBC', teeRight = '\xCC', teeLeft = '\xB9', teeDown = '\xCB', teeUp = '\xCA',
               cross = '\xCE';
constexpr char thinHorizontal = '\xC4', thinVertical = '\xB3', thinTopLeft = '\xDA', thinTopRight = '\xBF',
               thinBottomLeft = '\xC0', thinBottomRight = '\xD9', thinTeeRight = '\xC3', thinTeeLeft = '\xB4',
               thinTeeUp = '\xC1', thinCross = '\xC5';
constexpr char joinRight = '\xC7', joinLeft = '\xB6', joinDown = '\xD1', joinUp = '\xCF';
constexpr char delta = '\xEB';
}  // namespace cp437

}  // namespace tutor::analysis
