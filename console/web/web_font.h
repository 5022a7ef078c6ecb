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

}  // namespace console
