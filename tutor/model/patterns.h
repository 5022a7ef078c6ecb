#pragma once
// The seven training patterns and the names and colours of the neurons.

#include <array>
#include <string_view>

#include "tutor/model/network.h"

namespace tutor {

// The built-in pattern data: words separated by commas, read as one stream.
inline constexpr std::array<std::string_view, patternCount> patternLines = {
    "INPUT, BLUE, OUTPUT, BLUE",
    "INPUT, RED, OUTPUT, RED",
    "INPUT, YELLOW, OUTPUT, YELLOW",
    "INPUT, BLUE, RED, OUTPUT, PURPLE",
    "INPUT, BLUE, YELLOW, OUTPUT, GREEN",
    "INPUT, RED, YELLOW, OUTPUT, ORANGE",
    "INPUT, RED, BLUE, YELLOW, OUTPUT, BROWN",
};

struct NeuronName {
  std::string_view dataWord;    // the word in the pattern lines
  std::string_view label;       // the training screen's label
  std::string_view answerName;  // the training screen's answer, six characters
  std::string_view testWord;    // the test screen's answer
  int colour;                   // text-palette colour of its bars and answer
};

// Index 1..3 (0 unused).
inline constexpr std::array<NeuronName, 4> inputNeurons = {{
    {},
    {"BLUE", "BLUE", "", "", 9},
    {"RED", "RED", "", "", 4},
    {"YELLOW", "YELLOW", "", "", 14},
}};

// Index 1..7 (0 unused).
inline constexpr std::array<NeuronName, outputCount + 1> outputNeurons = {{
    {},
    {"BLUE", "BLUE", "BLUE  ", "blue", 9},
    {"RED", "RED", "RED   ", "red", 4},
    {"YELLOW", "YELLOW", "YELLOW", "yellow", 14},
    {"PURPLE", "VIOLET", "VIOLET", "violet", 5},
    {"GREEN", "GREEN", "GREEN ", "green", 2},
    {"ORANGE", "ORANGE", "ORANGE", "orange", 12},
    {"BROWN", "BROWN", "BROWN ", "brown", 6},
}};

// A neuron's colour as drawn: light blue becomes white on a monochrome display.
constexpr int displayColour(int colour, bool monochrome) { return monochrome && colour == 9 ? 7 : colour; }

// Fills inputPattern and targetPattern from the built-in pattern lines.
void buildPatternTables(Patterns& patterns);

}  // namespace tutor
