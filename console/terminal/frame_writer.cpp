#include "console/terminal/frame_writer.h"

#include <term.h>
// The terminal description's names for its numbers, not wanted here.
#undef columns
#undef lines

#include <algorithm>
#include <charconv>
#include <utility>

#include "console/cp437.h"
#include "console/terminal/ascii_fallback.h"

namespace console {

namespace {

constexpr std::uint16_t attributeFlags = TerminalCell::bold | TerminalCell::blink | TerminalCell::reverse;

std::string format(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* formatted = ::tiparm(capability.c_str(), first, second);
  return formatted != nullptr ? std::string(formatted) : std::string();
}

}  // namespace

std::string withoutPadding(std::string_view capability) {
  std::string out;
  out.reserve(capability.size());
  for (std::size_t at = 0; at < capability.size(); ++at) {
    if (capability[at] == '$' && at + 1 < capability.size() && capability[at + 1] == '<') {
      const std::size_t end = capability.find('>', at + 2);
      const std::string_view delay = capability.substr(at + 2, end == std::string_view::npos ? 0 : end - at - 2);
      if (end != std::string_view::npos && !delay.empty() &&
          delay.find_first_not_of("0123456789.*/") == std::string_view::npos) {
        at = end;
        continue;
      }
    }
    out.push_back(capability[at]);
  }
  return out;
}

FrameWriter::FrameWriter(TerminalStrings strings, bool colours, bool utf8)
    : strings_(std::move(strings)), colours_(colours), utf8_(utf8), moveShape_(moveShapeOf(strings_.cursorTo)) {
  // What cannot be turned off again is never turned on.
  if (strings_.attributesOff.empty()) strings_.bold = strings_.blink = strings_.reverse = std::string();
  if (!strings_.lineSetOn.empty()) {
    const std::string& pairs = strings_.lineDrawing;
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
      const auto letter = static_cast<unsigned char>(pairs[at]);
      if (letter < lineSet_.size()) lineSet_[letter] = pairs[at + 1];
    }
  }
}

void FrameWriter::resize(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  const auto cells = static_cast<std::size_t>(rows_ * columns_);
  wanted_.assign(cells, TerminalCell{});
  shown_.assign(cells, TerminalCell{});
  dirty_.assign(static_cast<std::size_t>(rows_), Span{0, columns_ - 1});
  moves_.clear();
  known_ = false;
}

void FrameWriter::markAll() { std::fill(dirty_.begin(), dirty_.end(), Span{0, columns_ - 1}); }

void FrameWriter::fill(const TerminalCell& cell) {
  std::fill(wanted_.begin(), wanted_.end(), cell);
  markAll();
}

void FrameWriter::attributesOff(std::string& out) {
  // The line-drawing set is left first: not every terminal's attributes-off leaves it.
  if (pen_.lineSet || !pen_.known) out += strings_.lineSetOff;
  out += strings_.attributesOff;
  pen_ = Pen{true, -1, -1, 0, false};
}

void FrameWriter::resetAttributes(std::string& out) {
  if (pen_.known && pen_.flags == 0 && !pen_.lineSet && pen_.foreground < 0 && pen_.background < 0) return;
  attributesOff(out);
}

const std::string& FrameWriter::colour(std::array<std::string, 256>& cache, const std::string& capability,
                                       int number) {
  std::string& formatted = cache[static_cast<std::size_t>(number)];
  if (formatted.empty()) formatted = format(capability, number);
  return formatted;
}

FrameWriter::MoveShape FrameWriter::moveShapeOf(const std::string& cursorTo) {
  // Texts, "%%", "%i" before the numbers, and "%p1%d" and "%p2%d" once each, in either order.
  MoveShape shape;
  std::string* text = &shape.before;
  int numbers = 0;
  for (std::size_t at = 0; at < cursorTo.size(); ++at) {
    if (cursorTo[at] != '%') {
      text->push_back(cursorTo[at]);
      continue;
    }
    const std::string_view rest = std::string_view(cursorTo).substr(at + 1);
    if (rest.starts_with("%")) {
      text->push_back('%');
      at += 1;
    } else if (rest.starts_with("i") && numbers == 0) {
      shape.origin = 1;
      at += 1;
    } else if ((rest.starts_with("p1%d") || rest.starts_with("p2%d")) && numbers < 2) {
      const bool row = rest[1] == '1';
      if (numbers == 0) {
        shape.rowFirst = row;
      } else if (row == shape.rowFirst) {
        return {};
      }
      text = ++numbers == 1 ? &shape.between : &shape.after;
      at += 4;
    } else {
      return {};
    }
  }
  if (numbers != 2) return {};
  // Taken only where it gives what the terminal's own formatting gives.
  shape.plain = true;
  for (const auto& [row, column] : {std::pair{0, 0}, std::pair{9, 10}, std::pair{24, 79}, std::pair{69, 249}}) {
    std::string mine;
    shape.append(mine, row, column);
    if (mine != format(cursorTo, row, column)) return {};
  }
  return shape;
}

void FrameWriter::MoveShape::append(std::string& out, int row, int column) const {
  const auto number = [&out](int value) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  out += before;
  number((rowFirst ? row : column) + origin);
  out += between;
  number((rowFirst ? column : row) + origin);
  out += after;
}

void FrameWriter::moveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (!strings_.safeToMoveWithAttributes && pen_.flags != 0) attributesOff(out);
  cursorRow_ = row;
  cursorColumn_ = column;
  if (moveShape_.plain) {
    moveShape_.append(out, row, column);
    return;
  }
  std::string& move = moves_[row * columns_ + column];
  if (move.empty()) move = format(strings_.cursorTo, row, column);
  out += move;
}

void FrameWriter::setPen(std::string& out, const TerminalCell& cell, bool lineSet) {
  const std::uint16_t flags = cell.flags & attributeFlags;
  if (!pen_.known || (pen_.flags & ~flags) != 0) attributesOff(out);
  const std::uint16_t added = flags & ~pen_.flags;
  if ((added & TerminalCell::bold) != 0) out += strings_.bold;
  if ((added & TerminalCell::blink) != 0) out += strings_.blink;
  if ((added & TerminalCell::reverse) != 0) out += strings_.reverse;
  pen_.flags = flags;
  if (colours_) {
    if (pen_.foreground != cell.foreground) {
      out += colour(foregrounds_, strings_.foreground, cell.foreground);
      pen_.foreground = cell.foreground;
    }
    if (pen_.background != cell.background) {
      out += colour(backgrounds_, strings_.background, cell.background);
      pen_.background = cell.background;
    }
  }
  if (lineSet != pen_.lineSet) {
    out += lineSet ? strings_.lineSetOn : strings_.lineSetOff;
    pen_.lineSet = lineSet;
  }
}

void FrameWriter::render(std::string& out) {
  if (!known_) {
    out += strings_.lineSetEnable;
    attributesOff(out);
    out += strings_.clear;
    cursorRow_ = cursorColumn_ = strings_.clear.empty() ? -1 : 0;
    // After a clear nothing is known to be shown as wanted: every cell is drawn.
    for (TerminalCell& cell : shown_) cell.flags = 0xFFFF;
    markAll();
    known_ = true;
  }
  for (int row = 0; row < rows_; ++row) {
    Span& dirty = dirty_[static_cast<std::size_t>(row)];
    const Span span = dirty;
    dirty = Span{columns_, -1};
    const TerminalCell* wanted = &wanted_[static_cast<std::size_t>(row * columns_)];
    TerminalCell* shown = &shown_[static_cast<std::size_t>(row * columns_)];
    for (int column = span.first; column <= span.last; ++column) {
      const TerminalCell& cell = wanted[column];
      if (cell == shown[column]) continue;
      shown[column] = cell;
      if (strings_.lastCellScrolls && row == rows_ - 1 && column == columns_ - 1) continue;
      // A few unchanged cells in the pen's look are written again rather than jumped over:
      // fewer bytes than a cursor move, and a text stays whole in the byte stream.
      if (row == cursorRow_ && column > cursorColumn_ && column - cursorColumn_ <= maxRewrite) {
        bool samePen = true;
        for (int between = cursorColumn_; between < column && samePen; ++between) {
          samePen = inPen(shown[between]);
        }
        if (samePen) {
          for (int between = cursorColumn_; between < column; ++between) draw(out, shown[between]);
        }
      }
      moveTo(out, row, column);
      draw(out, cell);
    }
  }
}

FrameWriter::Glyph FrameWriter::glyphOf(const TerminalCell& cell) const {
  if ((cell.flags & TerminalCell::lineDrawing) == 0) return {0, false};
  const auto letter = static_cast<unsigned char>(cell.glyph);
  const char mapped = letter < lineSet_.size() ? lineSet_[letter] : 0;
  if (mapped != 0) return {mapped, true};
  return {asciiLineDrawing(static_cast<char>(letter)), false};
}

bool FrameWriter::inPen(const TerminalCell& cell) const {
  return pen_.known && (cell.flags & attributeFlags) == pen_.flags && glyphOf(cell).lineSet == pen_.lineSet &&
         (!colours_ || (cell.foreground == pen_.foreground && cell.background == pen_.background));
}

void FrameWriter::draw(std::string& out, const TerminalCell& cell) {
  const Glyph glyph = glyphOf(cell);
  setPen(out, cell, glyph.lineSet);
  if (glyph.character != 0) {
    out.push_back(glyph.character);
  } else if (utf8_) {
    appendUtf8(out, cell.glyph);
  } else {
    out.push_back(cell.glyph < 0x80 ? static_cast<char>(cell.glyph) : '?');
  }
  // At the last column the cursor waits to wrap, or has wrapped: it is then unknown.
  if (++cursorColumn_ >= columns_) cursorRow_ = cursorColumn_ = -1;
}

}  // namespace console
