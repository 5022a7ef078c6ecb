#pragma once
// Where a figure's texts stand, as boxes estimated from their place, size, anchor and
// length, and the faults of its layout: two texts that run into each other, or a text
// drawn across a curve. Reads the SVG that the manual's own writer makes.

#include <string>
#include <string_view>
#include <vector>

namespace manual {

struct TextBox {
  std::string text;
  double left, top, right, bottom;
};

// Every <text> of the document. A width comes from textLength where there is one, else
// from the number of characters at a wide average advance, so an estimate errs towards
// a box too large.
std::vector<TextBox> textBoxes(std::string_view svg);

// One sentence per fault: two text boxes that intersect, or a text box that a polyline
// (a curve of the figure) runs through. Empty when the layout is clean.
std::vector<std::string> layoutFaults(std::string_view svg);

}  // namespace manual
