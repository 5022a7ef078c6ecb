#include "console/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace console {
namespace {

// curses numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
TEST(ColourMap, PcColourNumbersBecomeCursesNumbers) {
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown white
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(cursesColour(ColourMode::eight, pc), expected[pc]) << pc;
    EXPECT_EQ(cursesColour(ColourMode::eight, pc + 8), expected[pc]) << pc + 8;
    EXPECT_EQ(cursesColour(ColourMode::sixteen, pc), expected[pc]) << pc;
    EXPECT_EQ(cursesColour(ColourMode::sixteen, pc + 8), expected[pc] + 8) << pc + 8;
  }
}

TEST(ColourMap, FullPaletteAvoidsTheThemedColours) {
  // Cube entries are 16 + 36r + 6g + b with levels 0,95,135,175,215,255; PC blue (0,0,AA) is
  // (0,0,3), brown (AA,55,0) is (3,1,0), bright white is (5,5,5).
  EXPECT_EQ(cursesColour(ColourMode::full, 0), 16);
  EXPECT_EQ(cursesColour(ColourMode::full, 1), 16 + 3);
  EXPECT_EQ(cursesColour(ColourMode::full, 6), 16 + 3 * 36 + 6);
  EXPECT_EQ(cursesColour(ColourMode::full, 15), 16 + 5 * 36 + 5 * 6 + 5);
  for (int pc = 0; pc < 16; ++pc) EXPECT_GE(cursesColour(ColourMode::full, pc), 16) << pc;
}

TEST(ColourMap, ChoosesTheRichestModeThePairsAllow) {
  EXPECT_EQ(chooseColourMode(false, 256, 65536), ColourMode::none);
  EXPECT_EQ(chooseColourMode(true, 256, 32767), ColourMode::full);
  EXPECT_EQ(chooseColourMode(true, 256, 64), ColourMode::eight);
  EXPECT_EQ(chooseColourMode(true, 16, 256), ColourMode::sixteen);
  EXPECT_EQ(chooseColourMode(true, 8, 64), ColourMode::eight);
  EXPECT_EQ(chooseColourMode(true, 8, 63), ColourMode::none);
  EXPECT_EQ(chooseColourMode(true, 2, 64), ColourMode::none);
}

// Every colour combination has a pair of its own, set to exactly its colours, and no
// pair lies outside what the mode asks the terminal for.
TEST(ColourMap, EveryCombinationGetsItsOwnPair) {
  for (ColourMode mode : {ColourMode::eight, ColourMode::sixteen, ColourMode::full}) {
    const int distinctForegrounds = mode == ColourMode::eight ? 8 : 16;
    std::set<int> pairs;
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < distinctForegrounds; ++foreground) {
        const int pair = cellPair(mode, foreground, background);
        EXPECT_TRUE(pairs.insert(pair).second) << foreground << " on " << background;
        EXPECT_LT(pair, pairsNeeded(mode));
        const PairColours colours = pairColours(mode, pair);
        EXPECT_EQ(colours.foreground, cursesColour(mode, foreground)) << foreground << " on " << background;
        EXPECT_EQ(colours.background, cursesColour(mode, background)) << foreground << " on " << background;
      }
    }
    for (int border = 0; border < 16; ++border) {
      const int pair = borderPair(mode, border);
      EXPECT_LT(pair, pairsNeeded(mode));
      EXPECT_EQ(pairColours(mode, pair).background, cursesColour(mode, border)) << border;
    }
  }
  // Eight colours: 64 pairs in all, white on black the fixed pair 0.
  EXPECT_EQ(cellPair(ColourMode::eight, 7, 0), 0);
  EXPECT_EQ(cellPair(ColourMode::eight, 15, 0), 0);
  EXPECT_EQ(pairsNeeded(ColourMode::eight), 64);
}

TEST(ColourMap, StyleCarriesBrightnessBlinkAndMonochromeContrast) {
  struct Case {
    ColourMode mode;
    std::uint8_t attribute;
    bool bold, blink, reverse;
  };
  const Case cases[] = {
      {ColourMode::eight, 0x1E, true, false, false},   // yellow on blue: bold
      {ColourMode::eight, 0x07, false, false, false},
      {ColourMode::eight, 0x8C, true, true, false},    // blinking light red
      {ColourMode::full, 0x1E, false, false, false},   // the palette has the bright colour
      {ColourMode::full, 0xF1, false, true, false},
      {ColourMode::none, 0x07, false, false, false},
      {ColourMode::none, 0x70, false, false, true},    // black on white
      {ColourMode::none, 0x9F, true, true, true},
  };
  for (const Case& c : cases) {
    const CellStyle style = cellStyle(c.mode, c.attribute);
    EXPECT_EQ(style.bold, c.bold) << int(c.attribute);
    EXPECT_EQ(style.blink, c.blink) << int(c.attribute);
    EXPECT_EQ(style.reverse, c.reverse) << int(c.attribute);
    EXPECT_EQ(style.pair, cellPair(c.mode, c.attribute & 15, (c.attribute >> 4) & 7));
  }
}

}  // namespace
}  // namespace console
