#include "windows/window_table.h"

#include <array>
#include <string>

#include "console/box_chars.h"

namespace windows {

namespace {

// The code's digits followed by "*" must occur somewhere in this list.
constexpr std::string_view borderCodeList = "140*141*142*130*131*132*120*121*122*110*111*112*100*101*102*";

using namespace console::box;

// "    ─  ═ │ │├─┤╞═╡║ ║╟─╢╠═╣": three characters per piece, by frame style and line style.
constexpr std::array<char, 27> separatorPieces = {
    ' ',          ' ',            ' ',           // no frame: no line,
    ' ',          thinHorizontal, ' ',           //   single line,
    ' ',          horizontal,     ' ',           //   double line
    thinVertical, ' ',            thinVertical,  // single frame
    thinTeeRight, thinHorizontal, thinTeeLeft,   //
    ruleTeeRight, horizontal,     ruleTeeLeft,   //
    vertical,     ' ',            vertical,      // double frame
    joinRight,    thinHorizontal, joinLeft,      //
    teeRight,     horizontal,     teeLeft,       //
};

}  // namespace

bool validBorderCode(int code) {
  return borderCodeList.find(std::to_string(code) + "*") != std::string_view::npos;
}

SeparatorPiece separatorPiece(int frameStyle, int lineStyle) {
  if (lineStyle != 0 && lineStyle != 2) lineStyle = 1;
  if (frameStyle < 0 || frameStyle > 2) frameStyle = 0;
  const auto at = static_cast<std::size_t>(9 * frameStyle + 3 * lineStyle);
  auto byte = [](char c) { return static_cast<std::uint8_t>(c); };
  return {byte(separatorPieces[at]), byte(separatorPieces[at + 1]), byte(separatorPieces[at + 2])};
}

Box shadowedBox(const Box& frame, int shadowStyle) {
  if (shadowStyle == 0) return frame;
  Box box{frame.top, frame.left, frame.width + 2, frame.rows + 1};
  if (shadowStyle == 2 || shadowStyle == 3) box.left -= 2;
  if (shadowStyle == 3 || shadowStyle == 4) box.top -= 1;
  return box;
}

Box frameOfBox(const Box& box, int shadowStyle) {
  if (shadowStyle == 0) return box;
  Box frame{box.top, box.left, box.width - 2, box.rows - 1};
  if (shadowStyle == 2 || shadowStyle == 3) frame.left += 2;
  if (shadowStyle == 3 || shadowStyle == 4) frame.top += 1;
  return frame;
}

}  // namespace windows
