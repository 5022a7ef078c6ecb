// The page's font: every glyph of code page 437 drawn, box and block characters joining
// from cell to cell.

#include "console/web/web_font.h"

#include <gtest/gtest.h>

#include <set>

#include "console/terminal/ascii_fallback.h"

namespace console {
namespace {

bool lit(std::uint8_t code, int x, int y) { return (webGlyph(code)[static_cast<std::size_t>(y)] >> (7 - x)) & 1; }

std::set<int> litRowsAtColumn(std::uint8_t code, int x) {
  std::set<int> rows;
  for (int y = 0; y < webGlyphHeight; ++y) {
    if (lit(code, x, y)) rows.insert(y);
  }
  return rows;
}

std::set<int> litColumnsAtRow(std::uint8_t code, int y) {
  std::set<int> columns;
  for (int x = 0; x < webGlyphWidth; ++x) {
    if (lit(code, x, y)) columns.insert(x);
  }
  return columns;
}

TEST(WebFont, DrawsEveryGlyphButTheBlanks) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
    bool any = false;
    for (const std::uint8_t row : webGlyph(c)) any |= row != 0;
    EXPECT_EQ(any, !blank) << "glyph " << code;
  }
}

TEST(WebFont, DrawsTheGlyphsBeyondAsciiAsThemselvesNotAsLookAlikes) {
  for (int code = 0x01; code < 0x100; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    if ((c >= 0x20 && c < 0x7F) || c == 0xFF || (c >= 0xB0 && c <= 0xDF)) continue;
    const AsciiGlyph lookAlike = asciiFallback(c);
    if (lookAlike.lineDrawing) continue;
    EXPECT_NE(webGlyph(c), webGlyph(static_cast<std::uint8_t>(lookAlike.character))) << "glyph " << code;
  }
}

// The rows (or columns) an arm of each weight crosses the cell's edge on.
const std::set<int> singleRow = {7};
const std::set<int> doubleRows = {6, 8};
const std::set<int> singleColumn = {3};
const std::set<int> doubleColumns = {2, 4};

struct BoxCase {
  std::uint8_t code;
  int up, down, left, right;
};

TEST(WebFont, BoxCharactersMeetTheirNeighboursAtTheEdges) {
  const BoxCase cases[] = {
      {0xC4, 0, 0, 1, 1}, {0xCD, 0, 0, 2, 2}, {0xB3, 1, 1, 0, 0}, {0xBA, 2, 2, 0, 0}, {0xDA, 0, 1, 0, 1},
      {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xD9, 1, 0, 1, 0}, {0xC9, 0, 2, 0, 2}, {0xBB, 0, 2, 2, 0},
      {0xC8, 2, 0, 0, 2}, {0xBC, 2, 0, 2, 0}, {0xC5, 1, 1, 1, 1}, {0xCE, 2, 2, 2, 2}, {0xD1, 0, 1, 2, 2},
      {0xD8, 1, 1, 2, 2}, {0xD7, 2, 2, 1, 1}, {0xC7, 2, 2, 0, 1}, {0xB5, 1, 1, 2, 0}, {0xD5, 0, 1, 0, 2},
  };
  const auto expected = [](int weight, const std::set<int>& single, const std::set<int>& twin) {
    return weight == 0 ? std::set<int>{} : weight == 1 ? single : twin;
  };
  for (const BoxCase& box : cases) {
    EXPECT_EQ(litColumnsAtRow(box.code, 0), expected(box.up, singleColumn, doubleColumns)) << int(box.code) << " up";
    EXPECT_EQ(litColumnsAtRow(box.code, webGlyphHeight - 1), expected(box.down, singleColumn, doubleColumns))
        << int(box.code) << " down";
    EXPECT_EQ(litRowsAtColumn(box.code, 0), expected(box.left, singleRow, doubleRows)) << int(box.code) << " left";
    EXPECT_EQ(litRowsAtColumn(box.code, webGlyphWidth - 1), expected(box.right, singleRow, doubleRows))
        << int(box.code) << " right";
  }
}

TEST(WebFont, BlocksFillTheirPartOfTheCell) {
  for (int y = 0; y < webGlyphHeight; ++y) {
    for (int x = 0; x < webGlyphWidth; ++x) {
      EXPECT_TRUE(lit(0xDB, x, y));
      EXPECT_EQ(lit(0xDC, x, y), y >= 8);
      EXPECT_EQ(lit(0xDF, x, y), y < 8);
      EXPECT_EQ(lit(0xDD, x, y), x < 4);
      EXPECT_EQ(lit(0xDE, x, y), x >= 4);
    }
  }
}

}  // namespace
}  // namespace console
