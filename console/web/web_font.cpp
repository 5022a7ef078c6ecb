#include "console/web/web_font.h"

#include <string_view>

#include "console/terminal/glyph_font.h"

namespace console {

namespace {

// Single lines run through pixel column 3 and pixel row 7; double lines through columns
// 2 and 4 and rows 6 and 8. An arm reaches from its edge to the middle, a double one to
// the far side of it, so that corners and crossings close.
WebGlyph fromArms(const BoxArms& arms) {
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

// Code page 437's pictures, Greek letters, signs and the letters that have no accent to
// build them from, drawn on the 8 x 8 grid and shown at double height; "#" is lit.
struct Drawing {
  std::uint8_t code;
  std::string_view rows;  // eight rows of eight, separated by blanks
};
constexpr Drawing drawings[] = {
    {0x01, ".######. #......# #.#..#.# #......# #.####.# #..##..# #......# .######."},
    {0x02, ".######. ######## ##.##.## ######## ##....## ###..### ######## .######."},
    {0x03, ".##.##.. #######. #######. #######. .#####.. ..###... ...#.... ........"},
    {0x04, "...#.... ..###... .#####.. #######. .#####.. ..###... ...#.... ........"},
    {0x05, "..###... .#####.. ..###... #######. #######. ...#.... ..###... ........"},
    {0x06, "...#.... ..###... .#####.. #######. #######. ...#.... ..###... ........"},
    {0x07, "........ ........ ...##... ..####.. ..####.. ...##... ........ ........"},
    {0x08, "######## ######## ###..### ##....## ##....## ###..### ######## ########"},
    {0x09, "........ ..####.. .##..##. .#....#. .#....#. .##..##. ..####.. ........"},
    {0x0A, "######## ##....## #..##..# #.####.# #.####.# #..##..# ##....## ########"},
    {0x0B, "....#### .....### ....##.# ..####.# .##..##. .##..##. .##..##. ..####.."},
    {0x0C, "..####.. .##..##. .##..##. .##..##. ..####.. ...##... .######. ...##..."},
    {0x0D, "..###### ..##..## ..###### ..##.... ..##.... .###.... ####.... .##....."},
    {0x0E, ".####### .##...## .####### .##...## .##...## .##..### ###..##. ##......"},
    {0x0F, "...##... ##.##.## ..####.. ###..### ..####.. ##.##.## ...##... ........"},
    {0x10, "#....... ###..... #####... #######. #####... ###..... #....... ........"},
    {0x11, "......#. ....###. ..#####. #######. ..#####. ....###. ......#. ........"},
    {0x12, "...##... ..####.. .######. ...##... ...##... .######. ..####.. ...##..."},
    {0x13, ".##..##. .##..##. .##..##. .##..##. .##..##. ........ .##..##. ........"},
    {0x14, ".####### ##.##.## ##.##.## .####.## ...##.## ...##.## ...##.## ........"},
    {0x15, "..####.. .##..... ..###... .##.##.. ..###... ....##.. .####... ........"},
    {0x16, "........ ........ ........ ........ #######. #######. #######. ........"},
    {0x17, "...##... ..####.. .######. ...##... .######. ..####.. ...##... ########"},
    {0x18, "...##... ..####.. .######. ...##... ...##... ...##... ...##... ........"},
    {0x19, "...##... ...##... ...##... ...##... .######. ..####.. ...##... ........"},
    {0x1A, "........ ...##... ....##.. #######. ....##.. ...##... ........ ........"},
    {0x1B, "........ ..##.... .##..... #######. .##..... ..##.... ........ ........"},
    {0x1C, "........ ........ ##...... ##...... ##...... #######. ........ ........"},
    {0x1D, "........ ..#..#.. .##..##. ######## .##..##. ..#..#.. ........ ........"},
    {0x1E, "........ ...#.... ..###... .#####.. #######. #######. ........ ........"},
    {0x1F, "........ #######. #######. .#####.. ..###... ...#.... ........ ........"},
    {0x7F, "...#.... ..###... .##.##.. ##...##. ##...##. #######. ........ ........"},
    {0x91, "........ ........ .######. ....##.# .####### ##..##.. .###.### ........"},
    {0x92, "..#####. .##.##.. ##..##.. #######. ##..##.. ##..##.. ##..###. ........"},
    {0x9B, "...##... .######. ##.##... ##.##... ##.##... .######. ...##... ........"},
    {0x9C, "..###... .##.##.. .##..#.. ####.... .##..... .##...#. ######.. ........"},
    {0x9D, ".##..##. .##..##. ..####.. .######. ...##... .######. ...##... ........"},
    {0x9E, "#####... ##..##.. ##..##.. #####.#. ##..#### ##...##. ##...### ........"},
    {0x9F, "....###. ...##.## ...##... .######. ...##... ...##... ##.##... .###...."},
    {0xA6, "..####.. .##.##.. .##.##.. ..#####. ........ .######. ........ ........"},
    {0xA7, "..###... .##.##.. .##.##.. ..###... ........ .#####.. ........ ........"},
    {0xA8, "...##... ........ ...##... ..##.... .##..... .##..##. ..####.. ........"},
    {0xA9, "........ ........ ........ ######.. ##...... ##...... ........ ........"},
    {0xAA, "........ ........ ........ ######.. ....##.. ....##.. ........ ........"},
    {0xAB, "##...##. ##..##.. ##.##... ..##.### .##....# ##....#. #....### ........"},
    {0xAC, "##...##. ##..##.. ##.##... ..##.#.. .##.##.. ##.##### #....#.. ........"},
    {0xAD, "...##... ........ ...##... ...##... ..####.. ..####.. ...##... ........"},
    {0xAE, "........ ..##..## .##..##. ##..##.. .##..##. ..##..## ........ ........"},
    {0xAF, "........ ##..##.. .##..##. ..##..## .##..##. ##..##.. ........ ........"},
    {0xE0, "........ ........ .###.##. ##.###.. ##..#... ##.###.. .###.##. ........"},
    {0xE1, ".####... ##..##.. ##..##.. #####... ##..##.. #####... ##...... ##......"},
    {0xE2, "#######. ##...##. ##...... ##...... ##...... ##...... ##...... ........"},
    {0xE3, "........ #######. .##.##.. .##.##.. .##.##.. .##.##.. .##.##.. ........"},
    {0xE4, "#######. ##...##. .##..... ..##.... .##..... ##...##. #######. ........"},
    {0xE5, "........ ........ .######. ##.##... ##.##... ##.##... .###.... ........"},
    {0xE6, "........ .##..##. .##..##. .##..##. .#####.. .##..... ##...... ........"},
    {0xE7, "........ .###.##. ##.###.. ...##... ...##... ...##... ...##... ........"},
    {0xE8, ".######. ...##... ..####.. .##..##. .##..##. ..####.. ...##... .######."},
    {0xE9, "..###... .##.##.. ##...##. #######. ##...##. .##.##.. ..###... ........"},
    {0xEA, "..###... .##.##.. ##...##. ##...##. .##.##.. .##.##.. ###.###. ........"},
    {0xEB, "...###.. ..##.... ...##... ..#####. .##..##. .##..##. ..####.. ........"},
    {0xEC, "........ ........ .######. ##.##.## ##.##.## .######. ........ ........"},
    {0xED, ".....##. ....##.. .######. ##.##.## ##.##.## .######. .##..... ##......"},
    {0xEE, "..###... .##..... ##...... #####... ##...... .##..... ..###... ........"},
    {0xEF, "..####.. .##..##. .##..##. .##..##. .##..##. .##..##. .##..##. ........"},
    {0xF0, "........ ######.. ........ ######.. ........ ######.. ........ ........"},
    {0xF1, "...##... ...##... .######. ...##... ...##... ........ .######. ........"},
    {0xF2, ".##..... ..##.... ...##... ..##.... .##..... ........ .######. ........"},
    {0xF3, "....##.. ...##... ..##.... ...##... ....##.. ........ .######. ........"},
    {0xF4, "....###. ...##.## ...##.## ...##... ...##... ...##... ...##... ...##..."},
    {0xF5, "...##... ...##... ...##... ...##... ##.##... ##.##... .###.... ........"},
    {0xF6, "...##... ...##... ........ .######. ........ ...##... ...##... ........"},
    {0xF7, "........ .###.##. ##.###.. ........ .###.##. ##.###.. ........ ........"},
    {0xF8, "..###... .##.##.. .##.##.. ..###... ........ ........ ........ ........"},
    {0xF9, "........ ........ ........ ...##... ...##... ........ ........ ........"},
    {0xFA, "........ ........ ........ ........ ...##... ........ ........ ........"},
    {0xFB, "....#### ....##.. ....##.. ....##.. ###.##.. .##.##.. ..####.. ...###.."},
    {0xFC, ".####... .##.##.. .##.##.. .##.##.. .##.##.. ........ ........ ........"},
    {0xFD, ".###.... ....##.. ..##.... .##..... .#####.. ........ ........ ........"},
    {0xFE, "........ ........ ..####.. ..####.. ..####.. ..####.. ........ ........"},
};

constexpr bool drawingsAreWhole() {
  for (const Drawing& drawing : drawings) {
    if (drawing.rows.size() != 8 * 9 - 1) return false;
  }
  return true;
}
static_assert(drawingsAreWhole(), "each drawing is eight rows of eight");

GlyphRows fromDrawing(std::string_view rows) {
  GlyphRows out{};
  for (std::size_t row = 0; row < out.size(); ++row) {
    for (std::size_t column = 0; column < 8; ++column) {
      if (rows[row * 9 + column] == '#') out[row] |= static_cast<std::uint8_t>(0x80u >> column);
    }
  }
  return out;
}

// The accented letters: a plain letter with its mark above (or, the cedilla, below).
enum class Mark { acute, grave, circumflex, diaeresis, ring, tilde, cedilla };
struct Accented {
  std::uint8_t code;
  char letter;
  Mark mark;
};
constexpr Accented accented[] = {
    {0x80, 'C', Mark::cedilla},   {0x81, 'u', Mark::diaeresis}, {0x82, 'e', Mark::acute},
    {0x83, 'a', Mark::circumflex}, {0x84, 'a', Mark::diaeresis}, {0x85, 'a', Mark::grave},
    {0x86, 'a', Mark::ring},      {0x87, 'c', Mark::cedilla},   {0x88, 'e', Mark::circumflex},
    {0x89, 'e', Mark::diaeresis}, {0x8A, 'e', Mark::grave},     {0x8B, 'i', Mark::diaeresis},
    {0x8C, 'i', Mark::circumflex}, {0x8D, 'i', Mark::grave},    {0x8E, 'A', Mark::diaeresis},
    {0x8F, 'A', Mark::ring},      {0x90, 'E', Mark::acute},     {0x93, 'o', Mark::circumflex},
    {0x94, 'o', Mark::diaeresis}, {0x95, 'o', Mark::grave},     {0x96, 'u', Mark::circumflex},
    {0x97, 'u', Mark::grave},     {0x98, 'y', Mark::diaeresis}, {0x99, 'O', Mark::diaeresis},
    {0x9A, 'U', Mark::diaeresis}, {0xA0, 'a', Mark::acute},     {0xA1, 'i', Mark::acute},
    {0xA2, 'o', Mark::acute},     {0xA3, 'u', Mark::acute},     {0xA4, 'n', Mark::tilde},
    {0xA5, 'N', Mark::tilde},
};

std::array<std::uint8_t, 3> markRows(Mark mark) {
  switch (mark) {
    case Mark::acute: return {0x00, 0x0C, 0x18};
    case Mark::grave: return {0x00, 0x30, 0x18};
    case Mark::circumflex: return {0x00, 0x18, 0x24};
    case Mark::diaeresis: return {0x00, 0x66, 0x66};
    case Mark::ring: return {0x18, 0x24, 0x18};
    case Mark::tilde: return {0x00, 0x76, 0xDC};
    case Mark::cedilla: return {0x18, 0x0C, 0x38};
  }
  return {};
}

// A small letter stands at double height below its mark; a capital, which fills the
// cell at double height, is drawn shorter (its middle rows doubled) to make room.
WebGlyph fromAccented(const Accented& a) {
  GlyphRows letter = glyphRows(static_cast<std::uint8_t>(a.letter));
  if (a.letter == 'i') letter[0] = letter[1] = 0;  // the dotless i under the mark
  const std::array<std::uint8_t, 3> mark = markRows(a.mark);
  WebGlyph rows{};
  const bool capital = a.letter >= 'A' && a.letter <= 'Z';
  if (capital) {
    constexpr int from[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};
    for (std::size_t i = 0; i < 12; ++i) rows[3 + i] = letter[static_cast<std::size_t>(from[i])];
    rows[15] = letter[7];
  } else {
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = letter[row / 2];
  }
  if (a.mark == Mark::cedilla) {
    for (std::size_t i = 0; i < 3; ++i) rows[13 + i] |= mark[i];
  } else {
    for (std::size_t i = 0; i < 3; ++i) rows[i] |= mark[i];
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
  if (code >= 0xB3 && code <= 0xDA) return fromArms(boxArms(code));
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
  for (const Accented& a : accented) {
    if (a.code == code) return fromAccented(a);
  }
  GlyphRows small = glyphRows(code);
  for (const Drawing& drawing : drawings) {
    if (drawing.code == code) small = fromDrawing(drawing.rows);
  }
  // The blanks: nothing at 0x00 and 0xFF.
  if (code == 0x00 || code == 0xFF) small = GlyphRows{};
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
