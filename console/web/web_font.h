#pragma once
// The page's text font: every code page 437 glyph in a VGA text cell of 8 x 16 pixels.
// Box-drawing, shade and block characters are drawn at the full cell so that they join
// cell to cell; every other glyph is the graphics screen's 8 x 8 glyph at double height.

#include <array>
#include <cstdint>

namespace console {

constexpr int webGlyphWidth = 8;
constexpr int webGlyphHeight = 16;

// Pixel rows from the top; bit 7 is the leftmost pixel.
using WebGlyph = std::array<std::uint8_t, webGlyphHeight>;

const WebGlyph& webGlyph(std::uint8_t character);

// The 16 colours of the PC's text palette as red, green, blue.
using WebColour = std::array<std::uint8_t, 3>;
inline constexpr std::array<WebColour, 16> webPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The graphics screen's 200 pixel rows shown at 4:3 in 480 rows of the text screen's
// 640 columns: screen row `row` (0 to 479) shows pixel row row * 5 / 12, so every five
// pixel rows take twelve screen rows, whole rows each.
constexpr int webGraphicsRows = 480;
constexpr int webGraphicsSourceRow(int row) { return row * 5 / 12; }

}  // namespace console
