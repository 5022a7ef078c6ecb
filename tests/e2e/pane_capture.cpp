#include "pane_capture.h"

#include <charconv>
#include <stdexcept>

namespace e2e {

namespace {

struct Pen {
  Colour foreground;
  Colour background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

std::vector<int> parameters(std::string_view text) {
  std::vector<int> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(";:", start), text.size());
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    values.push_back(value);
    start = end + 1;
  }
  return values;
}

// Reads an extended colour (38/48 ;5;n or ;2;r;g;b) from values[i], moving i past it.
Colour extendedColour(const std::vector<int>& values, std::size_t& i) {
  if (i + 1 < values.size() && values[i + 1] == 5 && i + 2 < values.size()) {
    const Colour colour = Colour::indexed(values[i + 2]);
    i += 2;
    return colour;
  }
  if (i + 1 < values.size() && values[i + 1] == 2 && i + 4 < values.size()) {
    const Colour colour{Colour::Kind::rgb, values[i + 2] << 16 | values[i + 3] << 8 | values[i + 4]};
    i += 4;
    return colour;
  }
  return {};
}

void applySgr(Pen& pen, std::string_view text) {
  const std::vector<int> values = parameters(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      pen = {};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 5 || v == 6) {
      pen.blink = true;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = Colour::indexed(v - 30);
    } else if (v == 38) {
      pen.foreground = extendedColour(values, i);
    } else if (v == 39) {
      pen.foreground = {};
    } else if (v >= 40 && v <= 47) {
      pen.background = Colour::indexed(v - 40);
    } else if (v == 48) {
      pen.background = extendedColour(values, i);
    } else if (v == 49) {
      pen.background = {};
    } else if (v >= 90 && v <= 97) {
      pen.foreground = Colour::indexed(v - 90 + 8);
    } else if (v >= 100 && v <= 107) {
      pen.background = Colour::indexed(v - 100 + 8);
    }
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string describe(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::standard: return "default";
    case Colour::Kind::indexed: return "colour " + std::to_string(colour.value);
    case Colour::Kind::rgb: {
      char text[16];
      std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour.value));
      return text;
    }
  }
  return "?";
}

PaneCapture::PaneCapture(int rows, int columns)
    : columns_(columns), cells_(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(columns))) {}

const Cell& PaneCapture::at(int row, int column) const {
  if (row < 1 || row > rows() || column < 1 || column > columns_) throw std::out_of_range("cell outside the pane");
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

Cell& PaneCapture::at(int row, int column) {
  return const_cast<Cell&>(static_cast<const PaneCapture&>(*this).at(row, column));
}

std::string PaneCapture::text(int row, int first, int last) const {
  if (last < 0) last = columns_;
  std::string out;
  for (int column = first; column <= last; ++column) out += at(row, column).glyph;
  return out;
}

std::string PaneCapture::text() const {
  std::string out;
  for (int row = 1; row <= rows(); ++row) {
    if (row > 1) out += '\n';
    out += text(row);
  }
  return out;
}

std::optional<std::pair<int, int>> PaneCapture::find(std::string_view wanted) const {
  for (int row = 1; row <= rows(); ++row) {
    const std::string line = text(row);
    const std::size_t at = line.find(wanted);
    if (at == std::string::npos) continue;
    // The column counts glyphs, not bytes.
    int column = 1;
    for (std::size_t i = 0; i < at; i += utf8Length(static_cast<unsigned char>(line[i]))) ++column;
    return std::pair{row, column};
  }
  return std::nullopt;
}

PaneCapture parseCapture(std::string_view output, int rows, int columns) {
  PaneCapture capture(rows, columns);
  Pen pen;
  int row = 1;
  int column = 1;
  std::size_t i = 0;
  while (i < output.size() && row <= rows) {
    const unsigned char c = static_cast<unsigned char>(output[i]);
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (c == 0x1B && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E)) ++end;
      if (end < output.size() && output[end] == 'm') applySgr(pen, output.substr(i + 2, end - i - 2));
      i = end + 1;
    } else if (c == 0x1B) {
      i += 2;  // other escapes (character set selection) carry no cell
    } else {
      const std::size_t length = std::min(utf8Length(c), output.size() - i);
      if (column <= columns) {
        Cell& cell = capture.at(row, column);
        cell.glyph = std::string(output.substr(i, length));
        cell.foreground = pen.foreground;
        cell.background = pen.background;
        cell.bold = pen.bold;
        cell.blink = pen.blink;
        cell.reverse = pen.reverse;
      }
      ++column;
      i += length;
    }
  }
  return capture;
}

}  // namespace e2e
