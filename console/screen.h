#pragma once
// The 25 x 80 text screen: a character byte (code page 437) and an attribute byte per cell.
// It is the single truth of what is shown; devices only copy it to the outside world.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace console {

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
constexpr std::uint8_t makeAttribute(int foreground, int background, bool blink = false) {
  return static_cast<std::uint8_t>((background & 7) << 4 | (foreground & 15) | (blink ? 0x80 : 0));
}

class TextScreen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  static constexpr int cellCount = rows * columns;
  static constexpr int byteCount = cellCount * 2;

  TextScreen();

  // Rows and columns count from 1. Out-of-range positions are a programming error (asserted).
  std::uint8_t character(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;
  void put(int row, int column, std::uint8_t character, std::uint8_t attribute);
  void setAttribute(int row, int column, std::uint8_t attribute);
  // The characters into one row from `column` on, all in one attribute; the run must end
  // within the row (asserted).
  void putRun(int row, int column, std::string_view characters, std::uint8_t attribute);
  // Columns first..last of a row as `from` has them, characters and attributes.
  void copyRun(const TextScreen& from, int row, int first, int last);

  void fill(std::uint8_t character, std::uint8_t attribute);
  // Moves rows first+1..last up one row and blanks row `last` in the given attribute.
  void scrollUp(int first, int last, std::uint8_t fillAttribute);

  // The cells as one linear array of character/attribute pairs, row by row, as the
  // window library addresses them.
  std::span<std::uint8_t, byteCount> bytes() { return bytes_; }
  std::span<const std::uint8_t, byteCount> bytes() const { return bytes_; }

  // The characters of columns first..last of a row, as stored (code page 437 bytes).
  std::string text(int row, int first = 1, int last = columns) const;

  bool operator==(const TextScreen&) const = default;

 private:
  static int offset(int row, int column);
  std::array<std::uint8_t, byteCount> bytes_{};
};

}  // namespace console
