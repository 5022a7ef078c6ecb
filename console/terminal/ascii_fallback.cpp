#include "console/terminal/ascii_fallback.h"

#include <string_view>

namespace console {

namespace {

// 0x00 to 0x1F: the control-range pictures.
constexpr std::string_view controls = " @@****o0o0o+dd*><|!PS_|^v><L-^v";
// 0x80 to 0xAF: accented letters, currency and punctuation.
constexpr std::string_view latin = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?++++!<>";
// 0xB0 to 0xDF in VT100 line-drawing letters: shades, lines, corners, tees, crosses, blocks.
constexpr std::string_view boxes = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
// 0xE0 to 0xFF: Greek letters and mathematical signs.
constexpr std::string_view greek = "aBG{EsutOOOd8oen=gzy||/~f..vn20 ";

}  // namespace

AsciiGlyph asciiFallback(std::uint8_t code) {
  if (code < 0x20) return {controls[code], false};
  if (code < 0x7F) return {static_cast<char>(code), false};
  if (code == 0x7F) return {'^', false};
  if (code < 0xB0) return {latin[code - 0x80u], false};
  if (code < 0xE0) {
    const char c = boxes[code - 0xB0u];
    return {c, true};
  }
  const char c = greek[code - 0xE0u];
  // Plus-minus, greater-equal, less-equal, degree and the square exist in the line set.
  const bool line = code == 0xE3 || code == 0xF1 || code == 0xF2 || code == 0xF3 || code == 0xF8 || code == 0xFE;
  return {c, line};
}

char asciiLineDrawing(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': case 'g': return '#';
    case 'y': return '<';
    case 'z': return '>';
    case 'f': return '\'';
    case '{': return '*';
    default: return '+';
  }
}

}  // namespace console
