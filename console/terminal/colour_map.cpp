#include "console/terminal/colour_map.h"

#include <array>

namespace console {

namespace {

// PC colour number to the ANSI/curses colour number (curses: 1 red, 4 blue; PC: 1 blue, 4 red).
constexpr std::array<int, 8> ansi = {0, 4, 2, 6, 1, 5, 3, 7};

// Entries of the 256-colour palette's colour cube and grey ramp nearest to the PC's colours
// (00, 55, AA, FF levels); the first 16 entries follow the user's theme, so they are avoided.
constexpr std::array<int, 16> palette256 = {16, 19, 34, 37, 124, 127, 130, 248,
                                            240, 63, 83, 87, 203, 207, 227, 231};

constexpr int cellPairCount = 16 * 8;

// Eight colours: combination bg*8+fg, with white on black swapped onto pair 0.
int eightPair(int foreground, int background) {
  const int combination = (background & 7) * 8 + (foreground & 7);
  if (combination == 7) return 0;
  if (combination == 0) return 7;
  return combination;
}

}  // namespace

ColourMode chooseColourMode(bool hasColours, int colours, int pairs) {
  if (!hasColours || colours < 8) return ColourMode::none;
  if (colours >= 256 && pairs >= pairsNeeded(ColourMode::full)) return ColourMode::full;
  if (colours >= 16 && pairs >= pairsNeeded(ColourMode::sixteen)) return ColourMode::sixteen;
  if (pairs >= pairsNeeded(ColourMode::eight)) return ColourMode::eight;
  return ColourMode::none;
}

int pairsNeeded(ColourMode mode) {
  switch (mode) {
    case ColourMode::none: return 1;
    case ColourMode::eight: return 64;
    case ColourMode::sixteen:
    case ColourMode::full: return 1 + cellPairCount + 16;
  }
  return 1;
}

int cursesColour(ColourMode mode, int pc) {
  pc &= 15;
  switch (mode) {
    case ColourMode::none: return 0;
    case ColourMode::eight: return ansi[static_cast<std::size_t>(pc & 7)];
    case ColourMode::sixteen: return ansi[static_cast<std::size_t>(pc & 7)] + (pc & 8);
    case ColourMode::full: return palette256[static_cast<std::size_t>(pc)];
  }
  return 0;
}

int cellPair(ColourMode mode, int foreground, int background) {
  switch (mode) {
    case ColourMode::none: return 0;
    case ColourMode::eight: return eightPair(foreground, background);
    case ColourMode::sixteen:
    case ColourMode::full: return 1 + (background & 7) * 16 + (foreground & 15);
  }
  return 0;
}

int borderPair(ColourMode mode, int border) {
  switch (mode) {
    case ColourMode::none: return 0;
    case ColourMode::eight: return eightPair(0, border & 7);
    case ColourMode::sixteen:
    case ColourMode::full: return 1 + cellPairCount + (border & 15);
  }
  return 0;
}

PairColours pairColours(ColourMode mode, int pair) {
  switch (mode) {
    case ColourMode::none: return {0, 0};
    case ColourMode::eight: {
      const int combination = pair == 0 ? 7 : pair == 7 ? 0 : pair;
      return {cursesColour(mode, combination % 8), cursesColour(mode, combination / 8)};
    }
    case ColourMode::sixteen:
    case ColourMode::full:
      if (pair > cellPairCount) return {cursesColour(mode, 0), cursesColour(mode, pair - 1 - cellPairCount)};
      return {cursesColour(mode, (pair - 1) % 16), cursesColour(mode, (pair - 1) / 16)};
  }
  return {0, 0};
}

CellStyle cellStyle(ColourMode mode, std::uint8_t attribute, bool blinks) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  style.pair = cellPair(mode, foreground, background);
  switch (mode) {
    case ColourMode::none:
      style.bold = foreground >= 8;
      style.reverse = background != 0;
      break;
    case ColourMode::eight: style.bold = foreground >= 8; break;
    case ColourMode::sixteen:
    case ColourMode::full:
      if (style.blink && !blinks) {
        style.blink = false;
        style.brightBackground = true;
      }
      break;
  }
  return style;
}

}  // namespace console
