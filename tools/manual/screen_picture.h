#pragma once
// Pictures of the programs' screens as SVG: the 80 x 25 text screen cell by cell in the
// 16 colours (box lines drawn as lines, so they join whatever font the reader has; blinking
// cells blink), and the 640 x 200 graphics screen at the 4:3 shape of the monitor it was
// made for.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/graphics.h"
#include "console/screen.h"

namespace manual {

// The arms of a box-drawing character of code page 437, each 0 (none), 1 (single line) or
// 2 (double line), in the order up, right, down, left. All zero for any other character.
struct BoxArms {
  std::array<int, 4> arm{};
  bool any() const { return arm[0] || arm[1] || arm[2] || arm[3]; }
};
BoxArms boxArms(std::uint8_t character);

enum Side { up = 0, right = 1, down = 2, left = 3 };

// "#RRGGBB" of a text-palette colour 0 to 15.
std::string_view paletteColour(int colour);

std::string textScreenPicture(const console::TextScreen& screen, int border, std::string_view title);
std::string graphicsScreenPicture(const console::GraphicsScreen& screen, std::string_view title);

}  // namespace manual
