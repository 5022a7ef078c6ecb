#include "windows/screen_block.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace windows {

namespace {

constexpr int screenColumns = console::TextScreen::columns;
constexpr int screenCells = console::TextScreen::cellCount;
constexpr auto mousePollInterval = std::chrono::milliseconds(20);

// The cell index of a 1-based position, as the linear array counts it.
constexpr long cellIndex(int row, int column) {
  return static_cast<long>(row - 1) * screenColumns + (column - 1);
}

bool onScreen(long cell) { return cell >= 0 && cell < screenCells; }

// The cells of one box row that lie both on the screen and in a buffer of `bufferCells`,
// as a first screen cell, a first buffer cell and a count.
struct RowSpan {
  long screenCell;
  long bufferCell;
  long count;
};

RowSpan clipRow(long screenCell, long bufferCell, long count, long bufferCells) {
  if (screenCell < 0) {
    bufferCell -= screenCell;
    count += screenCell;
    screenCell = 0;
  }
  count = std::min({count, static_cast<long>(screenCells) - screenCell, bufferCells - bufferCell});
  return {screenCell, bufferCell, std::max(count, 0L)};
}

}  // namespace

ScreenBlock::ScreenBlock(console::Console& console) : console_(console), cells_(console.screen().bytes()) {}

void ScreenBlock::copyBoxToBuffer(int top, int left, int width, int rows, std::span<std::uint8_t> buffer) {
  const auto bufferCells = static_cast<long>(buffer.size() / 2);
  for (int y = 0; y < rows; ++y) {
    const RowSpan span = clipRow(cellIndex(top + y, left), static_cast<long>(y) * width, width, bufferCells);
    if (span.count == 0) continue;
    std::memcpy(buffer.data() + span.bufferCell * 2, cells_.data() + span.screenCell * 2,
                static_cast<std::size_t>(span.count) * 2);
  }
}

void ScreenBlock::copyBufferToBox(std::span<const std::uint8_t> buffer, int top, int left, int width, int rows) {
  const auto bufferCells = static_cast<long>(buffer.size() / 2);
  for (int y = 0; y < rows; ++y) {
    const RowSpan span = clipRow(cellIndex(top + y, left), static_cast<long>(y) * width, width, bufferCells);
    if (span.count == 0) continue;
    std::memcpy(cells_.data() + span.screenCell * 2, buffer.data() + span.bufferCell * 2,
                static_cast<std::size_t>(span.count) * 2);
  }
}

void ScreenBlock::writeRun(int row, int column, int cells) {
  const RowSpan span = clipRow(cellIndex(row, column), 0, std::clamp(cells, 0, lineCells), lineCells);
  if (span.count == 0) return;
  std::memcpy(cells_.data() + span.screenCell * 2, line_.data() + span.bufferCell * 2,
              static_cast<std::size_t>(span.count) * 2);
}

void ScreenBlock::fillAttributes(int row, int column, int count) {
  const long start = cellIndex(row, column);
  for (int i = 0; i < count; ++i) {
    const long cell = start + i;
    if (onScreen(cell)) cells_[static_cast<std::size_t>(cell) * 2 + 1] = shadowAttribute_;
  }
}

int ScreenBlock::prepareLine(std::uint8_t left, std::uint8_t fill, std::uint8_t right, int width,
                             std::uint8_t attribute) {
  width = std::clamp(width, 0, lineCells);
  for (int i = 0; i < width; ++i) {
    const auto at = static_cast<std::size_t>(i) * 2;
    line_[at] = i == 0 ? left : (i == width - 1 ? right : fill);
    line_[at + 1] = attribute;
  }
  return width;
}

int ScreenBlock::prepareText(std::string_view text, std::uint8_t attribute) {
  const int cells = static_cast<int>(std::min<std::size_t>(text.size(), lineCells));
  for (int i = 0; i < cells; ++i) {
    const auto at = static_cast<std::size_t>(i) * 2;
    line_[at] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    line_[at + 1] = attribute;
  }
  return cells;
}

void ScreenBlock::writeTextAt(std::string_view text, int row, int column, std::uint8_t attribute) {
  writeRun(row, column, prepareText(text, attribute));
}

int ScreenBlock::takeKey() {
  const console::Key key = console_.device().pollKey();
  console_.flushKeys();
  if (key.isExtended()) return key.code * 256;
  return key.code;
}

void ScreenBlock::resetMouse() {
  mouseResetDone_ = true;
  mousePresent_ = console_.device().mouseReset();
}

void ScreenBlock::setMouseMode(int mode) {
  mouseMode_ = (mode == 0 || mode == 2) ? static_cast<MouseMode>(mode) : MouseMode::buttonsAndMovement;
}

void ScreenBlock::setMouseButtonKeys(int leftKey, int rightKey) {
  leftButtonKey_ = leftKey & 0xFF;
  rightButtonKey_ = rightKey & 0xFF;
}

int ScreenBlock::libraryKeyWait() {
  console::Device& device = console_.device();
  if (mousePresent_) {
    // A button still held from the last action must not count again.
    for (;;) {
      const console::MouseStatus held = device.mouseStatus();
      if (!held.left && !held.right) break;
      std::this_thread::sleep_for(mousePollInterval);
    }
  }
  if (!mouseResetDone_) resetMouse();
  if (!mousePresent_ || mouseMode_ == MouseMode::off) {
    const console::Key key = console_.waitKey();
    console_.flushKeys();
    return key.isExtended() ? key.code * 256 : key.code;
  }
  return waitForMouseOrKey();
}

int ScreenBlock::waitForMouseOrKey() {
  console::Device& device = console_.device();
  console_.present();
  int sumX = 0;
  int sumY = 0;
  for (;;) {
    if (device.keyWaiting()) return takeKey();
    const console::MouseStatus status = device.mouseStatus();
    sumX += status.motionX;
    sumY += status.motionY;
    if (status.left) return leftButtonKey_;
    if (status.right) return rightButtonKey_;
    if (mouseMode_ == MouseMode::buttonsAndMovement) {
      if (sumY < -verticalThreshold) return keyword::up;
      if (sumY > verticalThreshold) return keyword::down;
      if (sumX < -horizontalThreshold) return keyword::left;
      if (sumX > horizontalThreshold) return keyword::right;
    }
    device.waitForInput(mousePollInterval);
  }
}

}  // namespace windows
