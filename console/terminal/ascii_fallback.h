#pragma once
// Code page 437 for a terminal without UTF-8: ASCII look-alikes, and the terminal's own
// line-drawing set for box and block characters.

#include <cstdint>

namespace console {

struct AsciiGlyph {
  char character;
  // When set, `character` names a line-drawing glyph by its VT100 letter ('q' horizontal,
  // 'x' vertical, 'l' top-left corner, ...), shown through the terminal's alternate set.
  bool lineDrawing;
};

AsciiGlyph asciiFallback(std::uint8_t code);

// A plain ASCII stand-in for a VT100 line-drawing letter, for a terminal or a screen
// without the line-drawing set.
char asciiLineDrawing(char letter);

}  // namespace console
