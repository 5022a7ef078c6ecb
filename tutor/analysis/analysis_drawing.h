#pragma once
// What the analysis screens share: texts placed by row and column, masked values at a
// place, ruled lines, and the notices.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/box_chars.h"
#include "console/console.h"
#include "tutor/screen_base/frame.h"

namespace tutor::analysis {

void printMaskedAt(console::Console& console, int row, int column, std::string_view mask, double value);

// A ruled line `width` columns wide: `left`, `fill`, `right`, with `joint` at the given
// columns (counted from 1, like the screen's).
std::string ruledLine(int width, char left, char fill, char right, char joint = 0, std::span<const int> joints = {});

// Title band and the red panel in its frame, the way every calculation screen opens.
void drawCalculationPanel(console::Console& console);

// A notice in the message box over the title band: two lines, then a key.
void showNotice(console::Console& console, const PlacedText& first, const PlacedText& second);

// δ in code page 437, the sign of a change.
constexpr char deltaSign = '\xEB';

}  // namespace tutor::analysis
