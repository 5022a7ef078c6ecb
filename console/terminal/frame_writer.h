#pragma once
// What the terminal shows, cell by cell, and the bytes that bring it from what it shows to
// what is wanted: cursor moves, attributes and colours only where they change, glyphs in
// UTF-8 or through the terminal's line-drawing set. One frame is one string, sent by the
// caller in one write. The terminal's strings come from its terminfo entry, taken once.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace console {

// The parts of a terminal description that drawing needs ("" when the terminal lacks one),
// without padding (see withoutPadding).
struct TerminalStrings {
  std::string clear;           // clear the screen, cursor to the top left
  std::string cursorTo;        // parameterised: row, column, from 0
  std::string attributesOff;   // every attribute and colour back to normal
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string foreground;      // parameterised: colour number
  std::string background;
  std::string lineSetEnable;   // makes the alternate set the line-drawing one
  std::string lineSetOn;       // the alternate (line-drawing) character set
  std::string lineSetOff;
  std::string lineDrawing;     // pairs: VT100 letter, then the terminal's character for it
  bool safeToMoveWithAttributes = true;
  // Writing the bottom-right cell scrolls the screen (automatic margins without the
  // deferred wrap): that cell is then left as it is.
  bool lastCellScrolls = false;
};

// One cell as the terminal is to show it.
struct TerminalCell {
  static constexpr std::uint16_t bold = 1;
  static constexpr std::uint16_t blink = 2;
  static constexpr std::uint16_t reverse = 4;
  // `glyph` is a VT100 line-drawing letter, shown through the alternate set.
  static constexpr std::uint16_t lineDrawing = 8;

  // Unicode with UTF-8 output; otherwise an ASCII character.
  char32_t glyph = U' ';
  // Terminal colour numbers; not sent when the terminal has no colours.
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint16_t flags = 0;

  // Eight bytes without padding, compared as one word.
  bool operator==(const TerminalCell& other) const {
    return std::bit_cast<std::uint64_t>(*this) == std::bit_cast<std::uint64_t>(other);
  }
};
static_assert(sizeof(TerminalCell) == 8);

class FrameWriter {
 public:
  FrameWriter(TerminalStrings strings, bool colours, bool utf8);

  // The terminal's size; what it shows is then unknown, and every cell is wanted blank.
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // What the terminal shows is unknown (something else drew on it): the next frame clears
  // it and draws every cell.
  void forget() { known_ = false; }

  // The wanted cell at 0-based `row` and `column`; outside the terminal, nothing.
  void put(int row, int column, const TerminalCell& cell) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
    TerminalCell& wanted = wanted_[static_cast<std::size_t>(row * columns_ + column)];
    if (wanted == cell) return;
    wanted = cell;
    Span& dirty = dirty_[static_cast<std::size_t>(row)];
    dirty.first = std::min(dirty.first, column);
    dirty.last = std::max(dirty.last, column);
  }
  void fill(const TerminalCell& cell);

  // Appends the bytes that bring the terminal to the wanted cells, which it then shows.
  // Nothing when it shows them already. Attributes are left as the last cell needed them.
  void render(std::string& out);
  // Appends what leaves the cursor at 0-based `row` and `column` (where it hides best on a
  // terminal that cannot hide it).
  void parkCursor(std::string& out, int row, int column) {
    if (row >= 0 && row < rows_ && column >= 0 && column < columns_) moveTo(out, row, column);
  }
  // Appends what turns attributes and the line-drawing set off, when they may be on.
  void resetAttributes(std::string& out);

 private:
  struct Pen {
    bool known = false;
    int foreground = -1;
    int background = -1;
    std::uint16_t flags = 0;
    bool lineSet = false;
  };

  // The columns of a row that may have changed since the last frame; first > last: none.
  struct Span {
    int first;
    int last;
  };
  // How a cell's glyph goes out: a byte of its own (line drawing, through the alternate
  // set or as ASCII), or 0 for the glyph itself.
  struct Glyph {
    char character;
    bool lineSet;
  };
  // Unchanged cells rewritten at most instead of a cursor move.
  static constexpr int maxRewrite = 6;

  void markAll();
  Glyph glyphOf(const TerminalCell& cell) const;
  bool inPen(const TerminalCell& cell) const;
  void draw(std::string& out, const TerminalCell& cell);
  void moveTo(std::string& out, int row, int column);
  void setPen(std::string& out, const TerminalCell& cell, bool lineSet);
  void attributesOff(std::string& out);
  const std::string& colour(std::array<std::string, 256>& cache, const std::string& capability, int number);

  TerminalStrings strings_;
  bool colours_;
  bool utf8_;
  // The terminal's character for each VT100 line-drawing letter, 0 where it has none.
  std::array<char, 128> lineSet_{};

  int rows_ = 0;
  int columns_ = 0;
  bool known_ = false;
  std::vector<TerminalCell> wanted_;
  std::vector<TerminalCell> shown_;
  std::vector<Span> dirty_;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  Pen pen_;

  // A cursor move as the two numbers between fixed texts, when the terminal's string is of
  // that plain shape (almost every terminal's is): written straight into the frame.
  struct MoveShape {
    bool plain = false;
    std::string before;
    std::string between;
    std::string after;
    bool rowFirst = true;
    int origin = 0;  // 1 when the terminal counts rows and columns from 1
    // Appends the move to 0-based `row` and `column`.
    void append(std::string& out, int row, int column) const;
  };
  static MoveShape moveShapeOf(const std::string& cursorTo);
  MoveShape moveShape_;
  // Otherwise formatted once per position and per colour, at first use. The moves are kept
  // only for the places moved to (a frame moves to few: the starts of the runs it
  // changes), so a large terminal costs no string for each of its cells.
  std::unordered_map<int, std::string> moves_;
  std::array<std::string, 256> foregrounds_;
  std::array<std::string, 256> backgrounds_;
};

// `capability` without its padding ("$<5>", "$<2*/>"): the delays of real serial terminals.
[[nodiscard]] std::string withoutPadding(std::string_view capability);

}  // namespace console
