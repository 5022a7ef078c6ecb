#include "console/web/web_font.h"

#include "console/terminal/glyph_font.h"

namespace console {

namespace {

// A box-drawing character as the weight of its four arms: 0 none, 1 single, 2 double.
struct Arms {
  int up, down, left, right;
};
// 0xB3 to 0xDA in code page order.
constexpr Arms boxArms[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

// Single lines run through pixel column 3 and pixel row 7; double lines through columns
// 2 and 4 and rows 6 and 8. An arm reaches from its edge to the middle, a double one to
// the far side of it, so that corners and crossings close.
WebGlyph fromArms(const Arms& arms) {
  WebGlyph rows{};
  const auto set = [&rows](int x, int y) { rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80u >> x); };
  const auto columns = [](int weight) { return weight == 1 ? std::array<int, 2>{3, 3} : std::array<int, 2>{2, 4}; };
  const auto lines = [](int weight) { return weight == 1 ? std::array<int, 2>{7, 7} : std::array<int, 2>{6, 8}; };
  if (arms.up != 0) {
    for (int x : columns(arms.up)) {
      for (int y = 0; y <= (arms.up == 1 ? 7 : 8); ++y) set(x, y);
    }
  }
  if (arms.down != 0) {
    for (int x : columns(arms.down)) {
      for (int y = arms.down == 1 ? 7 : 6; y < webGlyphHeight; ++y) set(x, y);
    }
  }
  if (arms.left != 0) {
    for (int y : lines(arms.left)) {
      for (int x = 0; x <= (arms.left == 1 ? 3 : 4); ++x) set(x, y);
    }
  }
  if (arms.right != 0) {
    for (int y : lines(arms.right)) {
      for (int x = arms.right == 1 ? 3 : 2; x < webGlyphWidth; ++x) set(x, y);
    }
  }
  return rows;
}

WebGlyph pattern(std::uint8_t even, std::uint8_t odd) {
  WebGlyph rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = row % 2 == 0 ? even : odd;
  return rows;
}

WebGlyph rowsFrom(int first, int last, std::uint8_t bits) {
  WebGlyph rows{};
  for (int row = first; row <= last; ++row) rows[static_cast<std::size_t>(row)] = bits;
  return rows;
}

WebGlyph drawGlyph(std::uint8_t code) {
  if (code >= 0xB3 && code <= 0xDA) return fromArms(boxArms[code - 0xB3]);
  switch (code) {
    case 0xB0: return pattern(0x88, 0x22);
    case 0xB1: return pattern(0xAA, 0x55);
    case 0xB2: return pattern(0x77, 0xDD);
    case 0xDB: return rowsFrom(0, 15, 0xFF);
    case 0xDC: return rowsFrom(8, 15, 0xFF);
    case 0xDD: return rowsFrom(0, 15, 0xF0);
    case 0xDE: return rowsFrom(0, 15, 0x0F);
    case 0xDF: return rowsFrom(0, 7, 0xFF);
    default: break;
  }
  const GlyphRows& small = glyphRows(code);
  WebGlyph rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = small[row / 2];
  return rows;
}

struct Font {
  std::array<WebGlyph, 256> glyphs;
  Font() {
    for (int code = 0; code < 256; ++code) glyphs[static_cast<std::size_t>(code)] = drawGlyph(static_cast<std::uint8_t>(code));
  }
};

}  // namespace

const WebGlyph& webGlyph(std::uint8_t character) {
  static const Font font;
  return font.glyphs[character];
}

}  // namespace console
