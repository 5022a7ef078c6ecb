#pragma once
// The window library's direct screen primitives: box copies between the screen's cell
// array and save buffers, runs of prepared cells, shadow attributes, and the library's key
// wait, which can also turn mouse buttons and movement into keys.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace windows {

// Key codes as the library's key wait returns them: a character, or scan code x 256.
namespace keyword {
constexpr int up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr int f1 = 0x3B00;
}  // namespace keyword

enum class MouseMode { off = 0, buttonsAndMovement = 1, buttonsOnly = 2 };

class ScreenBlock {
 public:
  static constexpr int lineCells = console::TextScreen::columns;
  // Motion units beyond which the summed movement becomes an arrow key.
  static constexpr int verticalThreshold = 17;
  static constexpr int horizontalThreshold = 34;

  explicit ScreenBlock(console::Console& console);

  // rows x width cells between a screen box (1-based top-left) and a buffer holding the box
  // row by row, two bytes per cell. Cells outside the screen or the buffer are left alone.
  void copyBoxToBuffer(int top, int left, int width, int rows, std::span<std::uint8_t> buffer);
  void copyBufferToBox(std::span<const std::uint8_t> buffer, int top, int left, int width, int rows);

  // Writes the first `cells` cells of the line buffer from (row, column) on; like the
  // display's memory, a run past column 80 goes on at the next row. Nothing lands outside
  // the screen.
  void writeRun(int row, int column, int cells);
  // Sets count attribute bytes from (row, column) on to the shadow attribute.
  void fillAttributes(int row, int column, int count);
  // Line buffer: left, width - 2 fills, right; all in the attribute. Returns the cells prepared.
  int prepareLine(std::uint8_t left, std::uint8_t fill, std::uint8_t right, int width, std::uint8_t attribute);
  // Line buffer: the text's characters (at most one row of them) in the attribute.
  int prepareText(std::string_view text, std::uint8_t attribute);
  // An absolute screen position, no checks beyond staying on the screen.
  void writeTextAt(std::string_view text, int row, int column, std::uint8_t attribute);

  // Waits for a key or a mouse action: a character code, or scan code x 256 for an extended
  // key; the key and everything typed ahead are consumed.
  int libraryKeyWait();
  void resetMouse();
  // 0, 1 or 2; any other value gives 1.
  void setMouseMode(int mode);
  void setMouseButtonKeys(int leftKey, int rightKey);

  MouseMode mouseMode() const { return mouseMode_; }
  bool mousePresent() const { return mousePresent_; }
  bool mouseResetDone() const { return mouseResetDone_; }
  int leftButtonKey() const { return leftButtonKey_; }
  int rightButtonKey() const { return rightButtonKey_; }

  // There is no display retrace to wait for here: the setting is kept and cells are always
  // written at full speed.
  void setFastVideo(int value) { fastVideo_ = value; }
  int fastVideo() const { return fastVideo_; }
  void setShadowAttribute(std::uint8_t attribute) { shadowAttribute_ = attribute; }
  std::uint8_t shadowAttribute() const { return shadowAttribute_; }

 private:
  int takeKey();
  int waitForMouseOrKey();

  console::Console& console_;
  std::span<std::uint8_t, console::TextScreen::byteCount> cells_;
  std::array<std::uint8_t, lineCells * 2> line_{};
  int fastVideo_ = 0;
  std::uint8_t shadowAttribute_ = 0;
  bool mousePresent_ = false;
  bool mouseResetDone_ = false;
  MouseMode mouseMode_ = MouseMode::off;
  int leftButtonKey_ = 0;
  int rightButtonKey_ = 0;
};

}  // namespace windows
