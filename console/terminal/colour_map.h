#pragma once
// How PC colours and attribute bytes become curses colours, pairs and attributes for the
// colour depth the terminal offers. Pure, so every terminal's mapping can be checked.

#include <cstdint>

namespace console {

enum class ColourMode : std::uint8_t {
  none,     // no colours: bold, reverse and blink only
  eight,    // 8 colours: bright foregrounds by bold, pair 0 pinned to white on black
  sixteen,  // 16 colours: the terminal's own bright colours
  full,     // 256 colours: fixed palette entries close to the PC's colours
};

ColourMode chooseColourMode(bool hasColours, int colours, int pairs);

// Pairs the mode needs, pair 0 included.
int pairsNeeded(ColourMode mode);

// The curses colour number that shows PC colour `pc` (0 to 15) in the mode.
int cursesColour(ColourMode mode, int pc);

// The pair for PC foreground 0 to 15 on PC background 0 to 7.
int cellPair(ColourMode mode, int foreground, int background);
// The pair for the surround in border colour 0 to 15.
int borderPair(ColourMode mode, int border);

// The foreground and background a pair is set to; each mode's pairs are listed
// 1..pairsNeeded-1, and in eight-colour mode pair 0 is white on black.
struct PairColours {
  int foreground;
  int background;
};
PairColours pairColours(ColourMode mode, int pair);

// Visual attributes beside the colour pair.
struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // The pair's background in its bright form (PC colours 8 to 15).
  bool brightBackground = false;
};
// On a terminal that cannot blink (`blinks` false), blink shows as the PC shows it with
// blinking off: the bright form of the background, where the mode has bright colours.
CellStyle cellStyle(ColourMode mode, std::uint8_t attribute, bool blinks = true);

}  // namespace console
