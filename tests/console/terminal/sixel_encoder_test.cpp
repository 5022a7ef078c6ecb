// The graphics screen as a sixel image, decoded again and compared pixel for pixel.

#include "console/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include <set>

#include "console/terminal/glyph_font.h"
#include "sixel_decoder.h"

namespace console {
namespace {

bool pictureLit(const Picture& picture, int x, int y) {
  return (picture[static_cast<std::size_t>(y * 80 + x / 8)] >> (7 - x % 8) & 1) != 0;
}

// Whether device pixel `t` of `target` shows source pixel `s` of `source`: the nearest
// one at or before it when stretching, every one whose extent overlaps it when shrinking.
bool shows(int t, int target, int s, int source) {
  if (target >= source) return s == t * source / target;
  return s * target < (t + 1) * source && (s + 1) * target > t * source;
}

GraphicsScreen sampleScreen() {
  GraphicsScreen screen;
  screen.plotPoint(0, 0);
  screen.drawPath("R639 D199 L639 U199");
  screen.plotPoint(0, 21);
  screen.drawPath("R639");
  unsigned seed = 12345;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    screen.setPixel(static_cast<int>(seed >> 8) % 640, static_cast<int>(seed >> 20) % 200);
  }
  screen.putText(25, 3, "MINIMUM = ");
  screen.putCharacter(4, 1, 0xC9);
  // Drawn after the characters, through them.
  screen.plotPoint(0, 199);
  screen.drawPath("R639");
  return screen;
}

TEST(SixelPicture, TextCellsShowTheirGlyphsAndOtherCellsTheirPixels) {
  GraphicsScreen screen = sampleScreen();
  const Picture picture = composePicture(screen);
  for (int line = 0; line < 7; ++line) {
    EXPECT_EQ(picture[static_cast<std::size_t>((24 * 8 + line) * 80 + 2)], glyphRows('M')[static_cast<std::size_t>(line)]);
    EXPECT_EQ(picture[static_cast<std::size_t>((10 * 8 + line) * 80 + 40)], screen.cellLine(11, 41, line));
  }
  // The line drawn after the text runs through its glyphs' empty bottom row.
  EXPECT_EQ(picture[static_cast<std::size_t>((24 * 8 + 7) * 80 + 2)], 0xFF);
  EXPECT_EQ(picture[static_cast<std::size_t>((24 * 8 + 6) * 80 + 10)], 0);  // the blank after "MINIMUM"
  EXPECT_TRUE(pictureLit(picture, 0, 0));
  EXPECT_TRUE(pictureLit(picture, 639, 21));
}

TEST(GlyphFont, PrintableCharactersAreDistinctAndLinesReachTheEdges) {
  std::set<GlyphRows> seen;
  for (int c = 0x21; c < 0x7F; ++c) {
    const GlyphRows& rows = glyphRows(static_cast<std::uint8_t>(c));
    EXPECT_NE(rows, GlyphRows{}) << "character " << c;
    EXPECT_TRUE(seen.insert(rows).second) << "character " << char(c) << " looks like another";
  }
  EXPECT_EQ(glyphRows(' '), GlyphRows{});
  EXPECT_EQ(glyphRows(0), GlyphRows{});
  // A horizontal line and a cross join their neighbours on every side.
  EXPECT_EQ(glyphRows(0xC4)[3], 0xFF);
  for (int line = 0; line < 8; ++line) {
    EXPECT_NE(glyphRows(0xC5)[static_cast<std::size_t>(line)] & 0x10, 0) << line;
    EXPECT_NE(glyphRows(0xBA)[static_cast<std::size_t>(line)] & 0x28, 0) << line;  // both lines of ║
  }
  EXPECT_EQ(glyphRows(0xDB), (GlyphRows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Accented letters borrow their base letter.
  EXPECT_EQ(glyphRows(0x82), glyphRows('e'));
}

TEST(SixelEncoder, DecodesToThePictureAtEveryScale) {
  struct Case {
    int width, height, firstRow, rowCount;
  };
  const Case cases[] = {
      {640, 200, 0, 200},   // one to one
      {800, 500, 0, 500},   // 10 x 20 cells: stretched unevenly both ways
      {1280, 400, 0, 400},  // twice
      {480, 325, 0, 325},   // 6 x 13 cells: narrower than the screen
      {560, 150, 0, 150},   // shrunk both ways
      {800, 500, 480, 20},  // the top text row alone, as redrawn after a scroll
      {800, 500, 0, 20},
  };
  const Picture picture = composePicture(sampleScreen());
  SixelEncoder encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " rows " << c.firstRow << "+" << c.rowCount);
    const test_support::SixelImage image =
        test_support::decodeSixel(encoder.encode(picture, c.width, c.height, c.firstRow, c.rowCount));
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.rowCount);
    const auto sources = [](int target, int source) {
      std::vector<std::vector<int>> shown(static_cast<std::size_t>(target));
      for (int t = 0; t < target; ++t) {
        for (int s = 0; s < source; ++s) {
          if (shows(t, target, s, source)) shown[static_cast<std::size_t>(t)].push_back(s);
        }
      }
      return shown;
    };
    const auto columnSources = sources(c.width, 640);
    const auto rowSources = sources(c.height, 200);
    int wrong = 0;
    for (int y = 0; y < c.rowCount && wrong < 5; ++y) {
      for (int x = 0; x < c.width && wrong < 5; ++x) {
        bool lit = false;
        for (int sy : rowSources[static_cast<std::size_t>(c.firstRow + y)]) {
          for (int sx : columnSources[static_cast<std::size_t>(x)]) lit = lit || pictureLit(picture, sx, sy);
        }
        if (image.at(x, y) != (lit ? 1 : 0)) {
          ++wrong;
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << image.at(x, y) << ", expected " << lit;
        }
      }
    }
  }
}

// Glyphs for cells narrower than 8 pixels: told apart from one another and keeping the gap
// to their neighbour, which shrinking all 8 columns alike loses (M came out as N, 0 as B).
TEST(GlyphFont, NarrowGlyphsStayApartAndKeepTheirGap) {
  for (int width = 5; width < 8; ++width) {
    SCOPED_TRACE(::testing::Message() << width << " columns");
    std::set<GlyphRows> seen;
    const auto unused = static_cast<std::uint8_t>(0xFFu >> width);
    for (int c = 0x21; c < 0x7F; ++c) {
      const auto code = static_cast<std::uint8_t>(c);
      const GlyphRows& rows = narrowGlyphRows(code, width);
      EXPECT_TRUE(seen.insert(rows).second) << "character " << char(c) << " looks like another";
      bool gap = true;
      for (std::size_t line = 0; line < 8; ++line) {
        EXPECT_EQ(rows[line] & unused, 0) << char(c);
        gap = gap && (glyphRows(code)[line] & 1) == 0;
      }
      if (!gap) continue;
      for (std::size_t line = 0; line < 8; ++line) {
        EXPECT_EQ(rows[line] >> (8 - width) & 1, 0) << char(c) << " runs into its neighbour";
      }
    }
    // A line across the cell still reaches both edges.
    EXPECT_EQ(narrowGlyphRows(0xC4, width)[3], static_cast<std::uint8_t>(~unused));
  }
  EXPECT_EQ(narrowGlyphRows('M', 8), glyphRows('M'));
  EXPECT_EQ(narrowGlyphRows('M', 10), glyphRows('M'));
}

// The cell of text (from 1) at cell size `cell` in a decoded image, row by row: 1 lit.
std::vector<int> cellOf(const test_support::SixelImage& image, int row, int column, int cellWidth, int cellHeight) {
  std::vector<int> pixels;
  for (int y = (row - 1) * cellHeight; y < row * cellHeight; ++y) {
    for (int x = (column - 1) * cellWidth; x < column * cellWidth; ++x) pixels.push_back(image.at(x, y) == 1);
  }
  return pixels;
}

// The same cell as the glyph drawn for that cell: its columns (narrowed, or stretched to
// the nearest) and its rows stretched.
std::vector<int> glyphForCell(std::uint8_t character, int cellWidth, int cellHeight) {
  const GlyphRows& rows = narrowGlyphRows(character, cellWidth);
  const auto xs = SixelEncoder::spans(8, cellWidth);
  const auto ys = SixelEncoder::spans(8, cellHeight);
  std::vector<int> pixels;
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < cellWidth; ++x) {
      const int column = cellWidth < 8 ? x : xs[static_cast<std::size_t>(x)].first;
      pixels.push_back(rows[static_cast<std::size_t>(ys[static_cast<std::size_t>(y)].first)] >> (7 - column) & 1);
    }
  }
  return pixels;
}

// The figures a learner reads off the graph, at the cell sizes of common fonts (xterm's
// default 6 x 13 among them): each text cell decodes to the glyph drawn for that cell, so
// no two of M, N, 0, B and 8 look alike.
TEST(SixelEncoder, TextIsDrawnForTheCellItLandsIn) {
  GraphicsScreen screen;
  screen.putText(25, 3, "MINIMUM = +0.0635 NB8");
  screen.putText(4, 3, "MAXIMUM");
  const Picture picture = composePicture(screen);
  const TextCells text = textCells(screen);
  const std::string_view line = "MINIMUM = +0.0635 NB8";
  struct Cell {
    int width, height;
  };
  SixelEncoder encoder;
  for (const Cell cell : {Cell{6, 13}, Cell{7, 14}, Cell{8, 16}, Cell{9, 15}, Cell{10, 20}, Cell{5, 8}}) {
    SCOPED_TRACE(::testing::Message() << cell.width << " x " << cell.height);
    const auto image = test_support::decodeSixel(
        encoder.encode(picture, 80 * cell.width, 25 * cell.height, 0, 25 * cell.height, &text));
    std::set<std::vector<int>> letters;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const auto character = static_cast<std::uint8_t>(line[k]);
      const std::vector<int> shown = cellOf(image, 25, 3 + static_cast<int>(k), cell.width, cell.height);
      EXPECT_EQ(shown, glyphForCell(character, cell.width, cell.height)) << "'" << line[k] << "'";
      if (std::string_view("MN0B8").find(line[k]) != std::string_view::npos) letters.insert(shown);
    }
    EXPECT_EQ(letters.size(), 5u);
  }
}

// What is drawn over a text cell (the frame's line) shows through its narrowed glyph.
TEST(SixelEncoder, LinesDrawnOverNarrowTextStay) {
  GraphicsScreen screen;
  screen.putText(25, 3, "MINIMUM");
  screen.plotPoint(0, 199);
  screen.drawPath("R639");
  screen.plotPoint(20, 192);
  screen.drawPath("D7");  // a vertical line through the M's second column
  const Picture picture = composePicture(screen);
  const TextCells text = textCells(screen);
  SixelEncoder encoder;
  const auto image = test_support::decodeSixel(encoder.encode(picture, 480, 325, 0, 325, &text));
  for (int x = 0; x < 480; ++x) EXPECT_EQ(image.at(x, 324), 1) << x;
  // Source column 20 is device column 15 at 6 pixels a cell; the M's narrowed glyph leaves
  // it dark on most of its rows.
  for (int y = 312; y < 325; ++y) EXPECT_EQ(image.at(15, y), 1) << y;
}

TEST(SixelEncoder, RunsOfOneSixelAreRepeatedNotSpelledOut) {
  SixelEncoder encoder;
  const Picture blank{};
  const std::string_view text = encoder.encode(blank, 800, 500);
  // 84 bands of one black run each, and the frame of the sequence.
  EXPECT_LT(text.size(), 84u * 12 + 64) << text.substr(0, 200);
  const test_support::SixelImage image = test_support::decodeSixel(text);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 0), 800 * 500);
}

}  // namespace
}  // namespace console
