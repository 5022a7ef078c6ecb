#pragma once
// The window table, border codes and separator pieces of the window library.

#include <array>
#include <cstdint>
#include <string_view>

namespace windows {

// 0 draws straight onto the screen; 1-20 are the program's; 21 is GETANS's; 22 is reserved
// for the fixed strip of row 1.
constexpr int windowCount = 23;
constexpr int lastProgramWindow = 20;
constexpr int getansWindow = 21;
constexpr int stripWindow = 22;
// A windowStatus of this value marks a window put away with its contents.
constexpr int savedStatus = 1000;

struct WindowEntry {
  std::uint8_t topRow = 0;  // 0: no such window
  std::uint8_t leftColumn = 0;
  std::uint8_t boxWidth = 0;  // of the stored box: frame plus shadow
  std::uint8_t boxRows = 0;
  std::uint8_t textAttribute = 0;
  std::uint16_t windowStatus = 0;
  std::uint8_t borderCode = 0;
  std::uint8_t shadowStyle = 0;

  bool empty() const { return topRow == 0; }
  bool operator==(const WindowEntry&) const = default;
};

using WindowTable = std::array<WindowEntry, windowCount>;

// The border codes the library accepts: frame style 0-2, shadow style 0-4, title bar 0-1.
bool validBorderCode(int code);

// Left end, fill and right end of a separator line, as code page 437 bytes.
struct SeparatorPiece {
  std::uint8_t left;
  std::uint8_t fill;
  std::uint8_t right;
};
// Frame style 0-2 by line style 0-2 (any other line style counts as 1).
SeparatorPiece separatorPiece(int frameStyle, int lineStyle);

// The stored box of a window: frame plus its shadow band.
struct Box {
  int top = 0;
  int left = 0;
  int width = 0;
  int rows = 0;
  bool operator==(const Box&) const = default;
};

// The stored box for a frame and shadow style 0-4.
Box shadowedBox(const Box& frame, int shadowStyle);
// The frame inside a stored box (the inverse of shadowedBox).
Box frameOfBox(const Box& box, int shadowStyle);

}  // namespace windows
