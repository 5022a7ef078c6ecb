#pragma once
// A tmux pane read back as cells: the glyph, colours and attributes of every position,
// parsed from `tmux capture-pane -p -e -N`.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// A colour as the terminal was told it: the default, a palette index (0 to 255) or RGB.
struct Colour {
  enum class Kind { standard, indexed, rgb };
  Kind kind = Kind::standard;
  int value = 0;  // palette index, or 0xRRGGBB

  static Colour indexed(int index) { return {Kind::indexed, index}; }
  bool operator==(const Colour&) const = default;
};
std::string describe(const Colour& colour);

struct Cell {
  std::string glyph = " ";  // UTF-8
  Colour foreground;
  Colour background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class PaneCapture {
 public:
  PaneCapture() = default;
  PaneCapture(int rows, int columns);

  int rows() const { return static_cast<int>(cells_.size()); }
  int columns() const { return columns_; }
  // Rows and columns count from 1.
  const Cell& at(int row, int column) const;
  Cell& at(int row, int column);
  // The glyphs of columns first..last of a row, in UTF-8.
  std::string text(int row, int first = 1, int last = -1) const;
  // The whole pane as text, rows separated by "\n".
  std::string text() const;
  // Where `text` (UTF-8, one glyph a cell) first stands, as (row, column).
  std::optional<std::pair<int, int>> find(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }

 private:
  int columns_ = 0;
  std::vector<std::vector<Cell>> cells_;
};

// Parses capture-pane output with escape sequences. The pen carries on from row to row,
// as tmux writes it; rows shorter than `columns` are padded with default blanks.
PaneCapture parseCapture(std::string_view output, int rows, int columns);

}  // namespace e2e
