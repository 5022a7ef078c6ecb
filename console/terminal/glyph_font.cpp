#include "console/terminal/glyph_font.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "console/terminal/ascii_fallback.h"

namespace console {

namespace {

// 0x20 to 0x7F, eight glyphs side by side per band of eight rows; "#" is a lit pixel.
constexpr std::string_view asciiArt[] = {
    // blank ! " # $ % & '
    "........ ...##... .##.##.. .##.##.. ..##.... ##....#. ..###... ...##...",
    "........ ..####.. .##.##.. #######. .#####.. ##...##. .##.##.. ...##...",
    "........ ..####.. .#..#... .##.##.. ##...... ....##.. ..###... ..##....",
    "........ ...##... ........ .##.##.. .####... ...##... .###.##. ........",
    "........ ...##... ........ #######. ....##.. ..##.... ##.###.. ........",
    "........ ........ ........ .##.##.. #####... .##..##. ##..##.. ........",
    "........ ...##... ........ ........ ..##.... ##...##. .###.##. ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // ( ) * + , - . /
    "....##.. .##..... ........ ........ ........ ........ ........ .....##.",
    "...##... ..##.... .##..##. ...##... ........ ........ ........ ....##..",
    "..##.... ...##... ..####.. ...##... ........ ........ ........ ...##...",
    "..##.... ...##... ######## .######. ........ .######. ........ ..##....",
    "..##.... ...##... ..####.. ...##... ........ ........ ........ .##.....",
    "...##... ..##.... .##..##. ...##... ...##... ........ ...##... ##......",
    "....##.. .##..... ........ ........ ...##... ........ ...##... #.......",
    "........ ........ ........ ........ ..##.... ........ ........ ........",
    // 0 1 2 3 4 5 6 7
    ".#####.. ...##... .####... .####... ...###.. ######.. ..###... ######..",
    "##...##. ..###... ##..##.. ##..##.. ..####.. ##...... .##..... ##..##..",
    "##..###. ...##... ....##.. ....##.. .##.##.. #####... ##...... ....##..",
    "##.####. ...##... ..###... ..###... ##..##.. ....##.. #####... ...##...",
    "####.##. ...##... .##..... ....##.. #######. ....##.. ##..##.. ..##....",
    "###..##. ...##... ##..##.. ##..##.. ....##.. ##..##.. ##..##.. ..##....",
    ".#####.. .######. ######.. .####... ...####. .####... .####... ..##....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 8 9 : ; < = > ?
    ".####... .####... ........ ........ ...##... ........ .##..... .####...",
    "##..##.. ##..##.. ...##... ...##... ..##.... ........ ..##.... ##..##..",
    "##..##.. ##..##.. ...##... ...##... .##..... .######. ...##... ....##..",
    ".####... .#####.. ........ ........ ##...... ........ ....##.. ...##...",
    "##..##.. ....##.. ........ ........ .##..... ........ ...##... ..##....",
    "##..##.. ...##... ...##... ...##... ..##.... .######. ..##.... ........",
    ".####... .###.... ...##... ...##... ...##... ........ .##..... ..##....",
    "........ ........ ........ ..##.... ........ ........ ........ ........",
    // @ A B C D E F G
    ".#####.. ..##.... ######.. ..####.. #####... #######. #######. ..####..",
    "##...##. .####... .##..##. .##..##. .##.##.. .##...#. .##...#. .##..##.",
    "##.####. ##..##.. .##..##. ##...... .##..##. .##.#... .##.#... ##......",
    "##.####. ##..##.. .#####.. ##...... .##..##. .####... .####... ##......",
    "##.####. ######.. .##..##. ##...... .##..##. .##.#... .##.#... ##..###.",
    "##...... ##..##.. .##..##. .##..##. .##.##.. .##...#. .##..... .##..##.",
    ".####... ##..##.. ######.. ..####.. #####... #######. ####.... ..#####.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // H I J K L M N O
    "##..##.. .####... ...####. ###..##. ####.... ##...##. ##...##. ..###...",
    "##..##.. ..##.... ....##.. .##..##. .##..... ###.###. ###..##. .##.##..",
    "##..##.. ..##.... ....##.. .##.##.. .##..... #######. ####.##. ##...##.",
    "######.. ..##.... ....##.. .####... .##..... #######. ##.####. ##...##.",
    "##..##.. ..##.... ##..##.. .##.##.. .##...#. ##.#.##. ##..###. ##...##.",
    "##..##.. ..##.... ##..##.. .##..##. .##..##. ##...##. ##...##. .##.##..",
    "##..##.. .####... .####... ###..##. #######. ##...##. ##...##. ..###...",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // P Q R S T U V W
    "######.. .####... ######.. .####... ######.. ##..##.. ##..##.. ##...##.",
    ".##..##. ##..##.. .##..##. ##..##.. #.##.#.. ##..##.. ##..##.. ##...##.",
    ".##..##. ##..##.. .##..##. ###..... ..##.... ##..##.. ##..##.. ##...##.",
    ".#####.. ##..##.. .#####.. .###.... ..##.... ##..##.. ##..##.. ##.#.##.",
    ".##..... ##.###.. .##.##.. ...###.. ..##.... ##..##.. ##..##.. #######.",
    ".##..... .####... .##..##. ##..##.. ..##.... ##..##.. .####... ###.###.",
    "####.... ...###.. ###..##. .####... .####... ######.. ..##.... ##...##.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // X Y Z [ \ ] ^ _
    "##...##. ##..##.. #######. .####... ##...... .####... ...#.... ........",
    "##...##. ##..##.. ##...##. .##..... .##..... ...##... ..###... ........",
    ".##.##.. ##..##.. #...##.. .##..... ..##.... ...##... .##.##.. ........",
    "..###... .####... ...##... .##..... ...##... ...##... ##...##. ........",
    "..###... ..##.... ..##..#. .##..... ....##.. ...##... ........ ........",
    ".##.##.. ..##.... .##..##. .##..... .....##. ...##... ........ ........",
    "##...##. .####... #######. .####... ......#. .####... ........ ........",
    "........ ........ ........ ........ ........ ........ ........ ########",
    // ` a b c d e f g
    "..##.... ........ ###..... ........ ...###.. ........ ..###... ........",
    "..##.... ........ .##..... ........ ....##.. ........ .##.##.. ........",
    "...##... .####... .##..... .####... ....##.. .####... .##..... .###.##.",
    "........ ....##.. .#####.. ##..##.. .#####.. ##..##.. ####.... ##..##..",
    "........ .#####.. .##..##. ##...... ##..##.. ######.. .##..... ##..##..",
    "........ ##..##.. .##..##. ##..##.. ##..##.. ##...... .##..... .#####..",
    "........ .###.##. ##.###.. .####... .###.##. .####... ####.... ....##..",
    "........ ........ ........ ........ ........ ........ ........ #####...",
    // h i j k l m n o
    "###..... ..##.... ....##.. ###..... .###.... ........ ........ ........",
    ".##..... ........ ........ .##..... ..##.... ........ ........ ........",
    ".##.##.. .###.... ...###.. .##..##. ..##.... ##..##.. #####... .####...",
    ".###.##. ..##.... ....##.. .##.##.. ..##.... #######. ##..##.. ##..##..",
    ".##..##. ..##.... ....##.. .####... ..##.... #######. ##..##.. ##..##..",
    ".##..##. ..##.... ##..##.. .##.##.. ..##.... ##.#.##. ##..##.. ##..##..",
    "###..##. .####... ##..##.. ###..##. .####... ##...##. ##..##.. .####...",
    "........ ........ .####... ........ ........ ........ ........ ........",
    // p q r s t u v w
    "........ ........ ........ ........ ...#.... ........ ........ ........",
    "........ ........ ........ ........ ..##.... ........ ........ ........",
    "##.###.. .###.##. ##.###.. .#####.. .#####.. ##..##.. ##..##.. ##...##.",
    ".##..##. ##..##.. .###.##. ##...... ..##.... ##..##.. ##..##.. ##.#.##.",
    ".##..##. ##..##.. .##..... .####... ..##.... ##..##.. ##..##.. #######.",
    ".#####.. .#####.. .##..... ....##.. ..##.#.. ##..##.. .####... #######.",
    ".##..... ....##.. ####.... #####... ...##... .###.##. ..##.... .##.##..",
    "####.... ...####. ........ ........ ........ ........ ........ ........",
    // x y z { | } ~ house
    "........ ........ ........ ...###.. ...##... ###..... .###.##. ........",
    "........ ........ ........ ..##.... ...##... ...##... ##.###.. ...#....",
    "##...##. ##..##.. ######.. ..##.... ...##... ...##... ........ ..###...",
    ".##.##.. ##..##.. #..##... ###..... ........ ....###. ........ .##.##..",
    "..###... ##..##.. ..##.... ..##.... ...##... ...##... ........ ##...##.",
    ".##.##.. .#####.. .##..#.. ..##.... ...##... ...##... ........ ##...##.",
    "##...##. ....##.. ######.. ...###.. ...##... ###..... ........ #######.",
    "........ #####... ........ ........ ........ ........ ........ ........",
};
constexpr int artGlyphsPerBand = 8;
constexpr int artFirst = 0x20;

GlyphRows fromArt(int index) {
  GlyphRows rows{};
  const int band = index / artGlyphsPerBand;
  const auto offset = static_cast<std::size_t>((index % artGlyphsPerBand) * 9);
  for (int row = 0; row < 8; ++row) {
    const std::string_view line = asciiArt[band * 8 + row];
    std::uint8_t bits = 0;
    for (std::size_t column = 0; column < 8; ++column) {
      if (line[offset + column] == '#') bits |= static_cast<std::uint8_t>(0x80u >> column);
    }
    rows[static_cast<std::size_t>(row)] = bits;
  }
  return rows;
}

// 0xB3 to 0xDA in code page order.
constexpr BoxArms boxArmTable[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

// Single lines run through pixel 3, double lines through pixels 2 and 4; an arm reaches
// from its edge to the middle, a double one to the far side of it.
GlyphRows fromArms(const BoxArms& arms) {
  GlyphRows rows{};
  const auto lines = [](int weight) -> std::array<int, 2> {
    return weight == 1 ? std::array<int, 2>{3, 3} : std::array<int, 2>{2, 4};
  };
  const auto set = [&rows](int x, int y) { rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80u >> x); };
  const auto vertical = [&](int weight, int from, int to) {
    if (weight == 0) return;
    for (int x : lines(weight)) {
      for (int y = from; y <= to; ++y) set(x, y);
    }
  };
  const auto horizontal = [&](int weight, int from, int to) {
    if (weight == 0) return;
    for (int y : lines(weight)) {
      for (int x = from; x <= to; ++x) set(x, y);
    }
  };
  const auto nearEnd = [](int weight) { return weight == 1 ? 3 : 2; };
  const auto farEnd = [](int weight) { return weight == 1 ? 3 : 4; };
  vertical(arms.up, 0, farEnd(arms.up));
  vertical(arms.down, nearEnd(arms.down), 7);
  horizontal(arms.left, 0, farEnd(arms.left));
  horizontal(arms.right, nearEnd(arms.right), 7);
  return rows;
}

GlyphRows filled(std::uint8_t even, std::uint8_t odd) {
  GlyphRows rows{};
  for (std::size_t row = 0; row < 8; ++row) rows[row] = row % 2 == 0 ? even : odd;
  return rows;
}

GlyphRows blockOrShade(std::uint8_t code) {
  switch (code) {
    case 0xB0: return filled(0x88, 0x22);
    case 0xB1: return filled(0xAA, 0x55);
    case 0xB2: return filled(0xDD, 0x77);
    case 0xDB: return filled(0xFF, 0xFF);
    case 0xDD: return filled(0xF0, 0xF0);
    case 0xDE: return filled(0x0F, 0x0F);
    case 0xDC: return {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    default: return {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};  // 0xDF
  }
}

std::array<GlyphRows, 256> buildFont() {
  std::array<GlyphRows, 256> font{};
  for (int index = 0; index < 0x60; ++index) font[static_cast<std::size_t>(artFirst + index)] = fromArt(index);
  for (int code = 0xB3; code <= 0xDA; ++code) font[static_cast<std::size_t>(code)] = fromArms(boxArmTable[code - 0xB3]);
  for (int code : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}) {
    font[static_cast<std::size_t>(code)] = blockOrShade(static_cast<std::uint8_t>(code));
  }
  // The rest borrows its ASCII look-alike; the few whose look-alike is a line-drawing
  // letter get a near sign of their own.
  for (int code = 1; code < 0x100; ++code) {
    if ((code >= 0x20 && code < 0x80) || (code >= 0xB0 && code < 0xE0) || code == 0xFF) continue;
    const AsciiGlyph look = asciiFallback(static_cast<std::uint8_t>(code));
    char shown = look.character;
    if (look.lineDrawing) {
      switch (code) {
        case 0xE3: shown = 'n'; break;  // pi
        case 0xF1: shown = '+'; break;  // plus-minus
        case 0xF2: shown = '>'; break;
        case 0xF3: shown = '<'; break;
        case 0xF8: shown = 'o'; break;  // degree
        default: shown = '#'; break;    // the small square
      }
    }
    font[static_cast<std::size_t>(code)] = font[static_cast<std::uint8_t>(shown)];
  }
  return font;
}

// A glyph in fewer than 8 columns: the 8 columns fall into `width` runs of neighbours, each
// shown as one column lit where any of its run is. Of all ways to cut the runs, the one
// that changes fewest pixels wins: a doubled stroke becomes single at no cost, while two
// strokes run together, or a stroke run into the gap beside it, cost every pixel that
// changes. A glyph's blank last column, the gap to its neighbour, is kept dearer still. Ties
// go to the evenest runs.
GlyphRows narrowed(const GlyphRows& rows, int width) {
  std::array<std::uint8_t, 8> columns{};  // bit n: pixel row n
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((rows[static_cast<std::size_t>(row)] >> (7 - column) & 1) != 0) {
        columns[static_cast<std::size_t>(column)] |= static_cast<std::uint8_t>(1u << row);
      }
    }
  }
  constexpr int gapCost = 8;
  struct Best {
    int cost = 1 << 30;
    int longest = 9;
    int imbalance = 1 << 30;
    std::array<std::uint8_t, 8> merged{};
  } best;
  // Each set of width - 1 cut places among the 7 between columns.
  for (unsigned cuts = 0; cuts < 128; ++cuts) {
    if (std::popcount(cuts) != width - 1) continue;
    std::array<std::uint8_t, 8> merged{};
    int cost = 0;
    int longest = 0;
    int centres = 0;
    int first = 0;
    int run = 0;
    for (int column = 1; column <= 8; ++column) {
      if (column < 8 && (cuts >> (column - 1) & 1) == 0) continue;
      std::uint8_t lit = 0;
      for (int k = first; k < column; ++k) lit |= columns[static_cast<std::size_t>(k)];
      for (int k = first; k < column; ++k) cost += std::popcount(static_cast<unsigned>(lit ^ columns[static_cast<std::size_t>(k)]));
      merged[static_cast<std::size_t>(run++)] = lit;
      longest = std::max(longest, column - first);
      centres += first + column;
      first = column;
    }
    if (columns[7] == 0 && merged[static_cast<std::size_t>(width - 1)] != 0) cost += gapCost;
    const int imbalance = std::abs(centres - 8 * width);
    if (std::tie(cost, longest, imbalance) < std::tie(best.cost, best.longest, best.imbalance)) {
      best = {cost, longest, imbalance, merged};
    }
  }
  GlyphRows result{};
  for (int column = 0; column < width; ++column) {
    for (int row = 0; row < 8; ++row) {
      if ((best.merged[static_cast<std::size_t>(column)] >> row & 1) != 0) {
        result[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80u >> column);
      }
    }
  }
  return result;
}

const std::array<GlyphRows, 256>& font() {
  static const std::array<GlyphRows, 256> glyphs = buildFont();
  return glyphs;
}

}  // namespace

const BoxArms& boxArms(std::uint8_t character) {
  static constexpr BoxArms none{0, 0, 0, 0};
  return character >= 0xB3 && character <= 0xDA ? boxArmTable[character - 0xB3] : none;
}

const GlyphRows& glyphRows(std::uint8_t character) { return font()[character]; }

const GlyphRows& narrowGlyphRows(std::uint8_t character, int width) {
  static const auto narrowFonts = [] {
    std::array<std::array<GlyphRows, 256>, 8> fonts{};
    for (int narrow = 1; narrow < 8; ++narrow) {
      for (int code = 0; code < 256; ++code) {
        fonts[static_cast<std::size_t>(narrow)][static_cast<std::size_t>(code)] =
            narrowed(font()[static_cast<std::size_t>(code)], narrow);
      }
    }
    return fonts;
  }();
  if (width <= 0 || width >= 8) return glyphRows(character);
  return narrowFonts[static_cast<std::size_t>(width)][character];
}

}  // namespace console
