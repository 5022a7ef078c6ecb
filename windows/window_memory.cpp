#include "windows/window_library.h"

#include <algorithm>

namespace windows {

namespace {

constexpr std::size_t minimalBufferBytes = 2 * 2;  // two cells
constexpr Box stripBox{1, 1, console::TextScreen::columns, 1};

std::size_t boxBytes(const Box& box) {
  if (box.width <= 0 || box.rows <= 0) return 0;
  return static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.rows) * 2;
}

}  // namespace

void WindowLibrary::windowMemory(int number, int operation) {
  if (number < 0 || number >= windowCount) return;
  auto& buffer = buffers_[static_cast<std::size_t>(number)];
  auto& windowEntry = windowTable_[static_cast<std::size_t>(number)];
  switch (operation) {
    case -1:
      for (int window = std::max(number, 1); window < windowCount; ++window) {
        buffers_[static_cast<std::size_t>(window)].assign(minimalBufferBytes, 0);
        buffers_[static_cast<std::size_t>(window)].shrink_to_fit();
      }
      windowTable_ = {};
      return;
    case 0: {
      if (number == 0) return;  // window 0 saves nothing
      Box box = stripBox;
      if (number != stripWindow) {
        if (windowEntry.empty()) return;
        box = Box{windowEntry.topRow, windowEntry.leftColumn, windowEntry.boxWidth, windowEntry.boxRows};
      }
      // A buffer that never took this box (the strip before its first save) holds nothing to put back.
      if (buffer.size() != boxBytes(box)) return;
      blocks_.copyBufferToBox(buffer, box.top, box.left, box.width, box.rows);
      return;
    }
    case 1: {
      if (number == 0) return;
      const Box box = number == stripWindow ? stripBox : memoryBox_;
      buffer.assign(boxBytes(box), 0);
      blocks_.copyBoxToBuffer(box.top, box.left, box.width, box.rows, buffer);
      return;
    }
    case 2:
      if (number != 0) {
        buffer.assign(minimalBufferBytes, 0);
        buffer.shrink_to_fit();
      }
      windowEntry = {};
      return;
    default:
      return;
  }
}

}  // namespace windows
