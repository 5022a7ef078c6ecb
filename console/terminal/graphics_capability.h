#pragma once
// How the graphics screen reaches this terminal: what the terminal says about itself when
// asked at start-up, and the way chosen from that (sixel, braille, block characters, or
// none at all, when the program is told there is no colour graphics display).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_mode.h"

namespace console {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool known() const { return width > 0 && height > 0; }
  bool operator==(const PixelSize&) const = default;
};

// The cell a sixel image is drawn for when the terminal tells no size.
inline constexpr PixelSize assumedCell{8, 16};

// What a terminal said about itself.
struct TerminalReport {
  bool answered = false;    // its primary device attributes came back
  bool listsSixel = false;  // and they list sixel graphics (4)
  PixelSize cell;           // its cell size report
  PixelSize sixelLimit;     // the largest sixel image it shows
  // Whether an image that ends on the bottom line scrolls the screen up one line: the
  // terminal puts the cursor on the line below an image, or scrolls when the image's last
  // band of six pixel rows reaches below the screen.
  std::optional<bool> scrollsAtBottom;
  // Whether the terminal took a three-byte UTF-8 character as one column (asked only when
  // the locale does not say): empty when it was not asked or did not answer.
  std::optional<bool> takesUtf8;
  // Whether a round of questions ended before all its answers came: they may come later.
  bool answersDue = false;
};

// Picks the terminal's replies out of what arrives while it is asked; everything else
// (keys typed meanwhile) is kept, in order, for the key decoder.
class ReplyScanner {
 public:
  void feed(std::string_view bytes);
  // Typed bytes so far; with `finished`, also an unfinished sequence held back.
  std::string takeTyped(bool finished);

  const TerminalReport& report() const { return report_; }
  bool attributesSeen() const { return report_.answered; }
  // The rows and columns (from 1) of the cursor position reports asked for, as they came.
  const std::vector<int>& cursorRows() const { return cursorRows_; }
  const std::vector<int>& cursorColumns() const { return cursorColumns_; }
  void expectCursorReports(std::size_t count) { wantCursor_ = count; }

 private:
  // Handles one complete control sequence; false when it is none of ours.
  bool takeReply(std::string_view parameters, char final);

  std::string held_;
  std::string typed_;
  TerminalReport report_;
  std::size_t wantCursor_ = 0;
  std::vector<int> cursorRows_;
  std::vector<int> cursorColumns_;
};

// What to ask the terminal at start-up.
struct TerminalQuestions {
  // Its device attributes and cell size, then, where it lists sixel (or `askAboutSixel`),
  // its largest image and where an image leaves the cursor.
  bool graphics = true;
  bool askAboutSixel = false;
  // Whether it takes UTF-8: one character of three bytes written on row 2 and the cursor
  // asked for (the screen is cleared before anything is drawn).
  bool encoding = false;
};

// Asks the terminal on outputFd and reads its answers from inputFd (already raw), for at
// most `patience` per round. `windowCell` is the cell size the window size tells, when it
// tells one; the terminal has `rows` lines. Keys typed meanwhile are appended to `typed`.
TerminalReport queryTerminal(int inputFd, int outputFd, const TerminalQuestions& questions, PixelSize windowCell,
                             int rows, std::chrono::milliseconds patience, std::string& typed);

// The block characters a font with these code points has.
template <typename HasCodePoint>
BlockSet blockSetOf(HasCodePoint has) {
  constexpr char32_t halves[] = {U'\u2580', U'\u2584', U'\u2588'};
  constexpr char32_t quadrants[] = {U'\u258C', U'\u2590', U'\u2596', U'\u2597', U'\u2598', U'\u2599', U'\u259A',
                                    U'\u259B', U'\u259C', U'\u259D', U'\u259E', U'\u259F'};
  if (!has(U'\u2588')) return BlockSet::none;
  for (char32_t c : halves) {
    if (!has(c)) return BlockSet::whole;
  }
  for (char32_t c : quadrants) {
    if (!has(c)) return BlockSet::halves;
  }
  return BlockSet::quadrants;
}

// The block characters of the Linux console's font on fd, when fd is such a console.
std::optional<BlockSet> consoleFontBlocks(int fd);

// What decides the way, besides what the user asked for.
struct GraphicsFacts {
  bool colour = true;        // a monochrome terminal has no colour graphics display
  bool utf8 = true;          // braille and blocks need UTF-8 output
  bool linuxConsole = false;  // TERM=linux: no braille in its fonts
  bool sixelUsable = false;  // sixel listed and the cell size in pixels known
  BlockSet blocks = BlockSet::quadrants;
};
GraphicsMode chooseGraphics(GraphicsMode requested, const GraphicsFacts& facts);

}  // namespace console
