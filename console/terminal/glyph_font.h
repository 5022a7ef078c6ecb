#pragma once
// The 8 x 8 glyphs that the text cells of the graphics screen are drawn with when the
// screen reaches the terminal as pixels. Our own drawing: the printable ASCII range by
// hand, the box-drawing, shade and block range built from its lines and halves, and the
// rest of code page 437 through its ASCII look-alikes.

#include <array>
#include <cstdint>

namespace console {

// Pixel rows from the top; bit 7 is the leftmost pixel, as in GraphicsScreen::cellLine.
using GlyphRows = std::array<std::uint8_t, 8>;

const GlyphRows& glyphRows(std::uint8_t character);

// A box-drawing character (0xB3 to 0xDA) as the weight of its four arms: 0 none,
// 1 single, 2 double. Every font of the project draws its box characters from these.
struct BoxArms {
  int up, down, left, right;
};
const BoxArms& boxArms(std::uint8_t character);

// The glyph drawn for a cell `width` pixels wide (1 to 7; else the glyph itself), in its
// leftmost `width` bits: strokes and the gaps between them kept, not run together as
// shrinking the 8 columns would.
const GlyphRows& narrowGlyphRows(std::uint8_t character, int width);

}  // namespace console
