#pragma once
// The 640 x 200 two-colour graphics screen: a bitmap with its own 80 x 25 grid of 8 x 8
// text cells and a current point for line drawing. Like TextScreen it is only a model;
// a Device shows it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace console {

class GraphicsScreen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 200;
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  static constexpr int cellSize = 8;

  GraphicsScreen();

  // Every pixel off, no text, current point (0, 0).
  void clear();

  // Pixels outside the screen read as off and are never drawn.
  bool pixel(int x, int y) const;
  void setPixel(int x, int y);
  // Lit pixels in all.
  int litCount() const;

  // Pixel row `line` (0 to 7) of the cell at (row, column), both from 1; bit 7 is the
  // cell's leftmost pixel.
  std::uint8_t cellLine(int row, int column, int line) const;
  // The character written into a cell, or nothing when the cell holds only pixels.
  std::optional<std::uint8_t> text(int row, int column) const;
  // The cell's 64 pixels give way to the character; the device draws its glyph.
  void putCharacter(int row, int column, std::uint8_t character);
  // Code page 437 bytes into the cells from (row, column) rightwards, as putCharacter.
  void putText(int row, int column, std::string_view text);
  // Text rows first+1..last move up one text row (8 pixel rows); row `last` is cleared.
  void scrollUp(int first, int last);

  // The nearest pixel to (x, y) goes on (halves round up) and becomes the current point,
  // also when it lies off the screen.
  void plotPoint(float x, float y);
  // Commands "R", "D", "L" or "U" and a count, separated by single blanks: a line of
  // count + 1 pixels from the current point, which moves to its end. A malformed string
  // is a program fault.
  void drawPath(std::string_view commands);
  long currentX() const { return currentX_; }
  long currentY() const { return currentY_; }

  bool operator==(const GraphicsScreen&) const = default;

 private:
  static constexpr int bytesPerRow = width / 8;
  static constexpr std::int16_t noText = -1;

  std::vector<std::uint8_t> bits_;
  std::array<std::int16_t, rows * columns> text_{};
  long currentX_ = 0;
  long currentY_ = 0;
};

// The Unicode braille character (U+2800 to U+28FF) for a cell's pixels: 2 x 4 dots, each
// standing for a 4 x 2 pixel block and raised when any of its pixels is on.
char32_t brailleGlyph(const GraphicsScreen& screen, int row, int column);

// The block characters a font has, best first: the 2 x 2 quadrants (with the halves and
// the full block), the upper and lower halves with the full block, the full block alone,
// or none.
enum class BlockSet { quadrants, halves, whole, none };

// A cell's pixels as one block character of the set: each block stands for its part of
// the cell (4 x 4 pixels for a quadrant, 8 x 4 for a half, the whole 8 x 8) and is
// filled when any of its pixels is on. Nothing on is a blank.
char32_t blockGlyph(const GraphicsScreen& screen, int row, int column, BlockSet blocks);

}  // namespace console
