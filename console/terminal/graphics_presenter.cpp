#include "console/terminal/graphics_presenter.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "console/cp437.h"

namespace console {

namespace {

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

void GraphicsPresenter::detect(GraphicsMode requested, const Known& known, const TerminalReport& report) {
  GraphicsFacts facts;
  facts.colour = known.colour;
  facts.utf8 = known.utf8;
  facts.linuxConsole = known.linuxConsole;
  sixelForced_ = requested == GraphicsMode::sixel;
  if (asks(requested, known)) {
    reportedCell_ = report.cell;
    sixelLimit_ = report.sixelLimit;
    scrollsAtBottom_ = report.scrollsAtBottom.value_or(true);
    facts.sixelUsable = report.listsSixel && cellPixels().known();
  }
  // The Linux console's font says which blocks it has; its usual font in the kernel has halves.
  if (facts.linuxConsole) facts.blocks = consoleFontBlocks(outputFd_).value_or(BlockSet::halves);
  graphics_ = chooseGraphics(requested, facts);
  blocks_ = facts.blocks;
}

PixelSize GraphicsPresenter::windowCell() const {
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 && size.ws_xpixel > 0 &&
      size.ws_ypixel > 0) {
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  }
  return {};
}

// From the window size when the terminal fills it in (it follows font changes), else
// from the terminal's own report.
PixelSize GraphicsPresenter::cellPixels() const {
  if (const PixelSize cell = windowCell(); cell.known()) return cell;
  if (reportedCell_.known()) return reportedCell_;
  return sixelForced_ ? assumedCell : PixelSize{};
}

void GraphicsPresenter::present(const GraphicsScreen& screen, GraphicsSurface& surface) {
  const PixelSize cell = cellPixels();
  if (graphics_ == GraphicsMode::sixel && cell.known()) {
    presentSixel(screen, surface, cell);
  } else {
    presentGlyphs(screen, surface);
  }
}

// A cell holding a character shows it (a blank too: a line drawn over the text shows in
// no cell of it, not only between its words); any other cell shows its pixels in braille
// or block characters.
char32_t GraphicsPresenter::cellGlyph(const GraphicsScreen& screen, int row, int column) const {
  if (const std::optional<std::uint8_t> text = screen.text(row, column)) {
    return *text == 0 ? U' ' : cp437ToUnicode(*text);
  }
  if (graphics_ == GraphicsMode::blocks) return blockGlyph(screen, row, column, blocks_);
  const char32_t dots = brailleGlyph(screen, row, column);
  return dots == U'\u2800' ? U' ' : dots;
}

// The bottom row of a picture drawn as cells beside its image. A line along the cell's
// foot (the frame's bottom line) is an underscore, which every font has; braille is not in
// every font a sixel terminal is set to.
char32_t GraphicsPresenter::lastRowGlyph(const GraphicsScreen& screen, int column) const {
  constexpr int row = GraphicsScreen::rows;
  if (!screen.text(row, column)) {
    bool footOnly = screen.cellLine(row, column, GraphicsScreen::cellSize - 1) != 0;
    for (int line = 0; line + 1 < GraphicsScreen::cellSize && footOnly; ++line) {
      footOnly = screen.cellLine(row, column, line) == 0;
    }
    if (footOnly) return U'_';
  }
  return cellGlyph(screen, row, column);
}

void GraphicsPresenter::presentGlyphs(const GraphicsScreen& screen, GraphicsSurface& surface) {
  if (!glyphsValid_) surface.blank();
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      surface.glyph(row, column, cellGlyph(screen, row, column));
    }
  }
  glyphsValid_ = true;
  surface.send({});
}

// The whole 80 x 25 area as one image, sent again whenever the picture changes.
void GraphicsPresenter::presentSixel(const GraphicsScreen& screen, GraphicsSurface& surface, PixelSize cell) {
  const Picture picture = composePicture(screen);
  if (pictureValid_ && picture == paintedPicture_) return;
  // The text beneath is made blank first, in the same write as the image.
  if (!pictureValid_) surface.blank();
  if (!sixelShown_ && picture == Picture{}) {
    // A picture not yet drawn on (the graphics screen just entered) is the blank cells.
    surface.send({});
    paintedPicture_ = picture;
    pictureValid_ = true;
    return;
  }
  const Placement placement = surface.placement();
  int width = GraphicsScreen::columns * cell.width;
  int height = GraphicsScreen::rows * cell.height;
  // An image that ends on the terminal's bottom line scrolls it here, and not every
  // terminal moves its images when asked to scroll back. Such an image stops a text row
  // short (a whole number of bands: 24 rows of any height are) and the last row is drawn
  // as cells, so nothing scrolls anywhere.
  const bool atBottom = scrollsAtBottom_ && placement.top + GraphicsScreen::rows >= surface.lines();
  bool lastRowAsCells = atBottom;
  if (sixelLimit_.known() && (width > sixelLimit_.width || height > sixelLimit_.height)) {
    // Larger than the terminal's largest image (large fonts): the whole picture smaller,
    // from the area's top left, and above the bottom line where that would scroll.
    double scale = std::min(static_cast<double>(sixelLimit_.width) / width,
                            static_cast<double>(sixelLimit_.height) / height);
    if (atBottom) scale = std::min(scale, static_cast<double>(height - cell.height) / height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
    if (atBottom) height = std::max(6, height / 6 * 6);
    lastRowAsCells = false;
  }
  if (lastRowAsCells) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      surface.glyph(GraphicsScreen::rows, column, lastRowGlyph(screen, column));
    }
  }
  // The cursor and its attributes are saved around the image, so the cells drawn still
  // know them.
  std::string frame = "\x1b" "7" + cursorTo(placement.top, placement.left);
  const TextCells text = textCells(screen);
  frame += encoder_.encode(picture, width, height, 0, lastRowAsCells ? height - cell.height : height, &text);
  frame += "\x1b" "8";
  surface.send(frame);
  paintedPicture_ = picture;
  pictureValid_ = true;
  sixelShown_ = true;
}

}  // namespace console
