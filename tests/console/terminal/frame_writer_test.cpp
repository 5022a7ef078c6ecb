// The frame writer: what it sends must leave the terminal showing exactly the wanted cells,
// in few bytes. A small model of an ANSI terminal reads what is sent back into cells.

#include "console/terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace console {
namespace {

TerminalStrings ansiStrings() {
  TerminalStrings strings;
  strings.clear = "\x1b[H\x1b[2J";
  strings.cursorTo = "\x1b[%i%p1%d;%p2%dH";
  strings.attributesOff = "\x1b[m";
  strings.bold = "\x1b[1m";
  strings.blink = "\x1b[5m";
  strings.reverse = "\x1b[7m";
  strings.foreground = "\x1b[38;5;%p1%dm";
  strings.background = "\x1b[48;5;%p1%dm";
  strings.lineSetOn = "\x1b(0";
  strings.lineSetOff = "\x1b(B";
  strings.lineDrawing = "qqxxllkkmmjj";  // lines and corners, no tees
  return strings;
}

// What a terminal shows, from the bytes it is sent: cursor addressing, clear, the
// attributes and colours above, the line-drawing set, UTF-8 text, and a deferred wrap at
// the last column.
class AnsiTerminal {
 public:
  struct Shown {
    std::string glyph = " ";  // UTF-8
    int foreground = -1;      // -1: the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Shown&) const = default;
  };

  AnsiTerminal(int rows, int columns) : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  void feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[at]);
      if (c == 0x1b) {
        at = escape(bytes, at + 1);
      } else {
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ASSERT_GE(c, 0x20u) << "control byte " << int(c);
        print(bytes.substr(at, length));
        at += length;
      }
    }
  }
  const Shown& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }

 private:
  std::size_t escape(const std::string& bytes, std::size_t at) {
    if (bytes[at] == '(') {
      lineSet_ = bytes[at + 1] == '0';
      return at + 2;
    }
    EXPECT_EQ(bytes[at], '[');
    std::size_t end = bytes.find_first_of("HJm", at + 1);
    std::vector<int> numbers;
    std::string number;
    for (std::size_t k = at + 1; k < end; ++k) {
      if (bytes[k] == ';') {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number.push_back(bytes[k]);
      }
    }
    if (!number.empty() || !numbers.empty()) numbers.push_back(number.empty() ? 0 : std::stoi(number));
    switch (bytes[end]) {
      case 'H':
        row_ = numbers.empty() ? 0 : numbers[0] - 1;
        column_ = numbers.size() < 2 ? 0 : numbers[1] - 1;
        pendingWrap_ = false;
        break;
      case 'J':
        for (Shown& cell : cells_) cell = Shown{" ", pen_.foreground, pen_.background};
        break;
      case 'm':
        if (numbers.empty()) numbers.push_back(0);
        for (std::size_t k = 0; k < numbers.size(); ++k) {
          switch (numbers[k]) {
            case 0: pen_ = Shown{}; break;
            case 1: pen_.bold = true; break;
            case 5: pen_.blink = true; break;
            case 7: pen_.reverse = true; break;
            case 38: pen_.foreground = numbers[k + 2]; k += 2; break;
            case 48: pen_.background = numbers[k + 2]; k += 2; break;
            default: ADD_FAILURE() << "attribute " << numbers[k];
          }
        }
        break;
    }
    return end + 1;
  }
  void print(const std::string& glyph) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 0;
      ++row_;
    }
    ASSERT_LT(row_, rows_) << "the screen would scroll";
    Shown& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
    cell = pen_;
    cell.glyph = glyph;
    if (lineSet_ && glyph.size() == 1) cell.glyph = "set:" + glyph;
    if (++column_ == columns_) {
      column_ = columns_ - 1;
      pendingWrap_ = true;
    }
  }

  int rows_;
  int columns_;
  std::vector<Shown> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  bool lineSet_ = false;
  Shown pen_;
};

// How the model shows a wanted cell.
AnsiTerminal::Shown expectedLook(const TerminalCell& cell) {
  AnsiTerminal::Shown shown;
  if ((cell.flags & TerminalCell::lineDrawing) != 0) {
    const char letter = static_cast<char>(cell.glyph);
    const bool inSet = std::string("qxlkmj").find(letter) != std::string::npos;
    shown.glyph = inSet ? std::string("set:") + letter : std::string(1, letter == 'q' ? '-' : letter == 'x' ? '|' : '+');
  } else {
    std::string utf8;
    const char32_t c = cell.glyph;
    if (c < 0x80) {
      utf8 = std::string(1, static_cast<char>(c));
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    shown.glyph = utf8;
  }
  shown.foreground = cell.foreground;
  shown.background = cell.background;
  shown.bold = (cell.flags & TerminalCell::bold) != 0;
  shown.blink = (cell.flags & TerminalCell::blink) != 0;
  shown.reverse = (cell.flags & TerminalCell::reverse) != 0;
  return shown;
}

TerminalCell cell(char32_t glyph, std::uint8_t foreground = 7, std::uint8_t background = 0, std::uint16_t flags = 0) {
  return TerminalCell{glyph, foreground, background, flags};
}

TEST(FrameWriter, RandomFramesLeaveTheTerminalShowingExactlyTheWantedCells) {
  constexpr int rows = 6;
  constexpr int columns = 9;
  FrameWriter writer(ansiStrings(), true, true);
  writer.resize(rows, columns);
  AnsiTerminal terminal(rows, columns);
  std::vector<TerminalCell> wanted(rows * columns);
  std::mt19937 random(11);
  const char32_t glyphs[] = {U'A', U'b', U' ', U'\u2554', U'\u2591', U'q', U'x', U'j', U'w'};
  const std::uint16_t flagSets[] = {0, 0, 0, TerminalCell::bold, TerminalCell::blink, TerminalCell::reverse,
                                    TerminalCell::bold | TerminalCell::blink};
  for (int frame = 0; frame < 400; ++frame) {
    const int changes = frame % 50 == 0 ? rows * columns : static_cast<int>(random() % 8);
    for (int k = 0; k < changes; ++k) {
      const int at = static_cast<int>(random() % wanted.size());
      const std::size_t g = random() % std::size(glyphs);
      TerminalCell next = cell(glyphs[g], static_cast<std::uint8_t>(random() % 3 * 100),
                               static_cast<std::uint8_t>(random() % 2 * 17), flagSets[random() % std::size(flagSets)]);
      // The VT100 letters stand for line drawing.
      if (g >= 5) next.flags |= TerminalCell::lineDrawing;
      wanted[static_cast<std::size_t>(at)] = next;
      writer.put(at / columns, at % columns, next);
    }
    if (frame % 97 == 0) writer.forget();
    std::string sent;
    writer.render(sent);
    ASSERT_NO_FATAL_FAILURE(terminal.feed(sent)) << "frame " << frame << ": " << ::testing::PrintToString(sent);
    for (int at = 0; at < rows * columns; ++at) {
      ASSERT_EQ(terminal.at(at / columns, at % columns), expectedLook(wanted[static_cast<std::size_t>(at)]))
          << "frame " << frame << ", row " << at / columns << ", column " << at % columns << ": "
          << ::testing::PrintToString(sent);
    }
  }
}

TEST(FrameWriter, SendsOnlyWhatChangedAndNothingForTheSameFrame) {
  FrameWriter writer(ansiStrings(), true, true);
  writer.resize(3, 8);
  writer.fill(cell(' '));
  std::string first;
  writer.render(first);
  EXPECT_EQ(first.substr(0, 13), "\x1b(B\x1b[m\x1b[H\x1b[2J") << ::testing::PrintToString(first);

  std::string again;
  writer.render(again);
  EXPECT_EQ(again, "");

  writer.put(1, 2, cell('Z', 9, 0));
  writer.put(1, 3, cell('Y', 9, 0));
  std::string change;
  writer.render(change);
  EXPECT_EQ(change, "\x1b[2;3H\x1b[38;5;9mZY");

  // An attribute turned off resets them all: the colours are sent again.
  writer.put(0, 0, cell('B', 9, 0, TerminalCell::bold));
  writer.put(0, 1, cell('n', 9, 0));
  std::string off;
  writer.render(off);
  EXPECT_EQ(off, "\x1b[1;1H\x1b[1mB\x1b[m\x1b[38;5;9m\x1b[48;5;0mn");
}

TEST(FrameWriter, AWordOverAnotherStaysWholeInTheBytesSent) {
  FrameWriter writer(ansiStrings(), true, true);
  writer.resize(2, 20);
  const std::string before = "HAS BEEN LOADED";
  const std::string after = "HAD BEEN SAVED.";
  for (std::size_t k = 0; k < before.size(); ++k) writer.put(0, static_cast<int>(k), cell(static_cast<char32_t>(before[k])));
  std::string sent;
  writer.render(sent);
  for (std::size_t k = 0; k < after.size(); ++k) writer.put(0, static_cast<int>(k), cell(static_cast<char32_t>(after[k])));
  sent.clear();
  writer.render(sent);
  // Unchanged cells between changes are sent again rather than jumped over.
  EXPECT_EQ(sent, "\x1b[1;3HD BEEN SAVED.") << ::testing::PrintToString(sent);

  // Not when they look otherwise: that would cost attribute changes.
  writer.put(1, 1, cell('a', 7, 4));
  writer.put(1, 0, cell('x'));
  writer.put(1, 2, cell('y'));
  sent.clear();
  writer.render(sent);
  writer.put(1, 0, cell('X'));
  writer.put(1, 2, cell('Y'));
  sent.clear();
  writer.render(sent);
  EXPECT_EQ(sent, "\x1b[2;1HX\x1b[2;3HY") << ::testing::PrintToString(sent);
}

TEST(FrameWriter, LineDrawingGoesThroughTheAlternateSetOrFallsBackToAscii) {
  FrameWriter writer(ansiStrings(), false, false);
  writer.resize(1, 6);
  writer.fill(cell(' '));
  std::string first;
  writer.render(first);
  // q (horizontal) is in the set, t (a tee) is not; then a plain letter.
  writer.put(0, 0, cell('q', 7, 0, TerminalCell::lineDrawing));
  writer.put(0, 1, cell('t', 7, 0, TerminalCell::lineDrawing));
  writer.put(0, 2, cell('a'));
  std::string sent;
  writer.render(sent);
  EXPECT_EQ(sent, "\x1b[1;1H\x1b(0q\x1b(B+a");

  // Without the set, every line-drawing letter is shown in ASCII.
  TerminalStrings plain = ansiStrings();
  plain.lineSetOn.clear();
  FrameWriter ascii(plain, false, false);
  ascii.resize(1, 3);
  ascii.put(0, 0, cell('q', 7, 0, TerminalCell::lineDrawing));
  ascii.put(0, 1, cell('x', 7, 0, TerminalCell::lineDrawing));
  std::string shown;
  ascii.render(shown);
  EXPECT_NE(shown.find("-| "), std::string::npos) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown.find("\x1b(0"), std::string::npos);
}

TEST(FrameWriter, TerminalQuirks) {
  // Writing the bottom-right cell would scroll: it is left alone.
  TerminalStrings scrolls = ansiStrings();
  scrolls.lastCellScrolls = true;
  FrameWriter corner(scrolls, false, true);
  corner.resize(2, 2);
  corner.fill(cell('#'));
  std::string sent;
  corner.render(sent);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '#'), 3) << ::testing::PrintToString(sent);

  // A terminal that cannot turn attributes off gets none: they would stay on.
  TerminalStrings noOff = ansiStrings();
  noOff.attributesOff.clear();
  FrameWriter plain(noOff, false, true);
  plain.resize(1, 3);
  plain.put(0, 0, cell('B', 7, 0, TerminalCell::bold));
  plain.put(0, 1, cell('n'));
  sent.clear();
  plain.render(sent);
  EXPECT_EQ(sent.find("\x1b[1m"), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_NE(sent.find("Bn"), std::string::npos) << ::testing::PrintToString(sent);

  // A terminal that must not move with attributes on has them turned off first.
  TerminalStrings unsafe = ansiStrings();
  unsafe.safeToMoveWithAttributes = false;
  FrameWriter moves(unsafe, false, true);
  moves.resize(2, 10);
  sent.clear();
  moves.render(sent);
  moves.put(0, 0, cell('R', 7, 0, TerminalCell::reverse));
  moves.put(1, 5, cell('R', 7, 0, TerminalCell::reverse));
  sent.clear();
  moves.render(sent);
  const std::size_t second = sent.find("\x1b[2;6H");
  ASSERT_NE(second, std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent.substr(second - 3, 3), "\x1b[m") << ::testing::PrintToString(sent);
}

// Cursor moves are written as the terminal's own description formats them, whether the
// writer writes the numbers itself or has the description formatted.
TEST(FrameWriter, CursorMovesFollowTheTerminalsOwnString) {
  struct Case {
    const char* cursorTo;
    const char* moveToRow12Column34;  // 0-based 11, 33
  };
  for (const Case& c : {Case{"\x1b[%i%p1%d;%p2%dH", "\x1b[12;34H"}, Case{"\x1b[%p1%d;%p2%dH", "\x1b[11;33H"},
                        Case{"\x1b&a%p2%dc%p1%dY", "\x1b&a33c11Y"}, Case{"%%%i%p1%d,%p2%d%%", "%12,34%"},
                        Case{"\x1b=%p1%' '%+%c%p2%' '%+%c", "\x1b=+A"}, Case{"\x1b[%i%p1%d;%p1%dH", "\x1b[12;12H"}}) {
    TerminalStrings strings = ansiStrings();
    strings.cursorTo = c.cursorTo;
    FrameWriter writer(strings, false, true);
    writer.resize(25, 80);
    std::string sent;
    writer.render(sent);
    for (int pass = 0; pass < 2; ++pass) {  // a place moved to the second time, too
      writer.put(11, 33, cell(pass == 0 ? 'x' : 'y'));
      sent.clear();
      writer.render(sent);
      EXPECT_EQ(sent.substr(0, sent.size() - 1), c.moveToRow12Column34) << ::testing::PrintToString(sent);
    }
  }
}

TEST(FrameWriter, PaddingOfSlowTerminalsIsDropped) {
  struct Case {
    const char* given;
    const char* sent;
  };
  for (const Case& c : {Case{"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"}, Case{"\x1b[m$<2*/>\x0f", "\x1b[m\x0f"},
                        Case{"$<x>", "$<x>"}, Case{"cost $5", "cost $5"}, Case{"$<", "$<"}}) {
    EXPECT_EQ(withoutPadding(c.given), c.sent) << ::testing::PrintToString(std::string(c.given));
  }
}

}  // namespace
}  // namespace console
