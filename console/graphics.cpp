#include "console/graphics.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

#include "console/failure.h"

namespace console {

namespace {

// Far beyond the screen, yet a line's end can never overflow a long.
constexpr long coordinateLimit = 1'000'000'000;

long nearestPixel(float value) {
  const double rounded = std::floor(static_cast<double>(value) + 0.5);
  return static_cast<long>(std::clamp(rounded, -double(coordinateLimit), double(coordinateLimit)));
}

[[noreturn]] void badPath(std::string_view commands) {
  throw Failure(Failure::Kind::fault, "Illegal function call", "drawPath \"" + std::string(commands) + "\"");
}

}  // namespace

GraphicsScreen::GraphicsScreen() : bits_(static_cast<std::size_t>(bytesPerRow * height)) { clear(); }

void GraphicsScreen::clear() {
  std::fill(bits_.begin(), bits_.end(), std::uint8_t{0});
  text_.fill(noText);
  currentX_ = 0;
  currentY_ = 0;
}

bool GraphicsScreen::pixel(int x, int y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return false;
  return (bits_[static_cast<std::size_t>(y * bytesPerRow + x / 8)] >> (7 - x % 8) & 1) != 0;
}

void GraphicsScreen::setPixel(int x, int y) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  bits_[static_cast<std::size_t>(y * bytesPerRow + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

int GraphicsScreen::litCount() const {
  int count = 0;
  for (std::uint8_t byte : bits_) count += std::popcount(byte);
  return count;
}

std::uint8_t GraphicsScreen::cellLine(int row, int column, int line) const {
  assert(row >= 1 && row <= rows && column >= 1 && column <= columns && line >= 0 && line < cellSize);
  return bits_[static_cast<std::size_t>(((row - 1) * cellSize + line) * bytesPerRow + column - 1)];
}

std::optional<std::uint8_t> GraphicsScreen::text(int row, int column) const {
  assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
  const std::int16_t held = text_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  if (held == noText) return std::nullopt;
  return static_cast<std::uint8_t>(held);
}

void GraphicsScreen::putCharacter(int row, int column, std::uint8_t character) {
  assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
  for (int line = 0; line < cellSize; ++line) {
    bits_[static_cast<std::size_t>(((row - 1) * cellSize + line) * bytesPerRow + column - 1)] = 0;
  }
  text_[static_cast<std::size_t>((row - 1) * columns + column - 1)] = character;
}

void GraphicsScreen::putText(int row, int column, std::string_view text) {
  for (const char c : text) putCharacter(row, column++, static_cast<std::uint8_t>(c));
}

void GraphicsScreen::scrollUp(int first, int last) {
  assert(first >= 1 && first <= last && last <= rows);
  const auto rowBytes = static_cast<std::ptrdiff_t>(cellSize * bytesPerRow);
  const auto top = bits_.begin() + (first - 1) * rowBytes;
  const auto bottom = bits_.begin() + last * rowBytes;
  std::copy(top + rowBytes, bottom, top);
  std::fill(bottom - rowBytes, bottom, std::uint8_t{0});
  const auto textTop = text_.begin() + (first - 1) * columns;
  const auto textBottom = text_.begin() + last * columns;
  std::copy(textTop + columns, textBottom, textTop);
  std::fill(textBottom - columns, textBottom, noText);
}

void GraphicsScreen::plotPoint(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;  // no point to go to
  currentX_ = nearestPixel(x);
  currentY_ = nearestPixel(y);
  if (currentX_ >= 0 && currentX_ < width && currentY_ >= 0 && currentY_ < height) {
    setPixel(static_cast<int>(currentX_), static_cast<int>(currentY_));
  }
}

void GraphicsScreen::drawPath(std::string_view commands) {
  std::string_view rest = commands;
  while (!rest.empty()) {
    const char direction = rest.front();
    long count = 0;
    const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), count);
    if (error != std::errc() || end == rest.data() + 1 || count < 0 || count > coordinateLimit) badPath(commands);
    long dx = 0;
    long dy = 0;
    switch (direction) {
      case 'R': dx = 1; break;
      case 'L': dx = -1; break;
      case 'D': dy = 1; break;
      case 'U': dy = -1; break;
      default: badPath(commands);
    }
    const long endX = std::clamp(currentX_ + dx * count, -coordinateLimit, coordinateLimit);
    const long endY = std::clamp(currentY_ + dy * count, -coordinateLimit, coordinateLimit);
    // Only the part of the line on the screen is walked.
    const long fromX = std::max(std::min(currentX_, endX), 0L);
    const long toX = std::min(std::max(currentX_, endX), long{width - 1});
    const long fromY = std::max(std::min(currentY_, endY), 0L);
    const long toY = std::min(std::max(currentY_, endY), long{height - 1});
    for (long y = fromY; y <= toY; ++y) {
      for (long x = fromX; x <= toX; ++x) setPixel(static_cast<int>(x), static_cast<int>(y));
    }
    currentX_ = endX;
    currentY_ = endY;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (rest.empty()) break;
    if (rest.front() != ' ' || rest.size() == 1) badPath(commands);
    rest.remove_prefix(1);
  }
}

char32_t brailleGlyph(const GraphicsScreen& screen, int row, int column) {
  // Dot bits of U+2800 by dot row (0 to 3), left and right: dots 1, 2, 3, 7 and 4, 5, 6, 8.
  constexpr unsigned left[4] = {0x01, 0x02, 0x04, 0x40};
  constexpr unsigned right[4] = {0x08, 0x10, 0x20, 0x80};
  unsigned dots = 0;
  for (int dotRow = 0; dotRow < 4; ++dotRow) {
    const unsigned pair = static_cast<unsigned>(screen.cellLine(row, column, 2 * dotRow) |
                                                screen.cellLine(row, column, 2 * dotRow + 1));
    if ((pair & 0xF0) != 0) dots |= left[dotRow];
    if ((pair & 0x0F) != 0) dots |= right[dotRow];
  }
  return U'\u2800' + dots;
}

char32_t blockGlyph(const GraphicsScreen& screen, int row, int column, BlockSet blocks) {
  // Quadrants by their lit parts: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
  constexpr char32_t quadrants[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                      U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                      U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  unsigned parts = 0;
  for (int line = 0; line < GraphicsScreen::cellSize; ++line) {
    const unsigned bits = screen.cellLine(row, column, line);
    const unsigned half = line < GraphicsScreen::cellSize / 2 ? 0 : 2;
    if ((bits & 0xF0) != 0) parts |= 1u << half;
    if ((bits & 0x0F) != 0) parts |= 2u << half;
  }
  switch (blocks) {
    case BlockSet::quadrants: return quadrants[parts];
    case BlockSet::halves: return quadrants[((parts & 3) != 0 ? 3 : 0) | ((parts & 12) != 0 ? 12 : 0)];
    case BlockSet::whole: return parts != 0 ? U'\u2588' : U' ';
    case BlockSet::none: break;
  }
  return U' ';
}

}  // namespace console
