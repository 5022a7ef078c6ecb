#include "console/terminal/sixel_encoder.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "console/terminal/glyph_font.h"

namespace console {

namespace {

constexpr int bytesPerRow = GraphicsScreen::width / 8;
constexpr int bandHeight = 6;
constexpr char noPixels = '?';

void appendNumber(std::string& out, int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

Picture composePicture(const GraphicsScreen& screen) {
  Picture picture{};
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      const std::optional<std::uint8_t> text = screen.text(row, column);
      for (int line = 0; line < GraphicsScreen::cellSize; ++line) {
        // The character replaced the cell's pixels; what was drawn since lies over it.
        std::uint8_t bits = screen.cellLine(row, column, line);
        if (text) bits |= glyphRows(*text)[static_cast<std::size_t>(line)];
        picture[static_cast<std::size_t>(((row - 1) * GraphicsScreen::cellSize + line) * bytesPerRow + column - 1)] = bits;
      }
    }
  }
  return picture;
}

TextCells textCells(const GraphicsScreen& screen) {
  TextCells cells;
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      const std::optional<std::uint8_t> text = screen.text(row, column);
      cells[static_cast<std::size_t>((row - 1) * GraphicsScreen::columns + column - 1)] =
          text ? static_cast<std::int16_t>(*text) : std::int16_t{-1};
    }
  }
  return cells;
}

std::vector<SixelEncoder::Span> SixelEncoder::spans(int sourceSize, int targetSize) {
  assert(sourceSize > 0 && targetSize > 0);
  std::vector<Span> result(static_cast<std::size_t>(targetSize));
  for (long long t = 0; t < targetSize; ++t) {
    const auto first = static_cast<int>(t * sourceSize / targetSize);
    const auto last = targetSize >= sourceSize ? first : static_cast<int>(((t + 1) * sourceSize - 1) / targetSize);
    result[static_cast<std::size_t>(t)] = {first, last};
  }
  return result;
}

void SixelEncoder::scaleRows(const Picture& picture, int width, int firstSource, int lastSource,
                             const TextCells* text) {
  if (width != scaledWidth_) {
    columns_ = spans(GraphicsScreen::width, width);
    scaledWidth_ = width;
  }
  const auto w = static_cast<std::size_t>(width);
  // Text cells are drawn for their width only where every cell has the same whole width.
  const int cellWidth = width % GraphicsScreen::columns == 0 ? width / GraphicsScreen::columns : 8;
  scaled_.resize(w * GraphicsScreen::height);
  for (int y = firstSource; y <= lastSource; ++y) {
    const std::uint8_t* source = picture.data() + y * bytesPerRow;
    std::uint8_t* target = scaled_.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint8_t lit = 0;
      for (int s = columns_[x].first; s <= columns_[x].last && lit == 0; ++s) {
        lit = static_cast<std::uint8_t>(source[s >> 3] >> (7 - (s & 7)) & 1);
      }
      target[x] = lit;
    }
    if (text != nullptr && cellWidth < 8) narrowText(source, target, y, cellWidth, *text);
  }
}

// A text cell's columns drawn again: its glyph for the cell's width, and what was drawn
// over the character shrunk as any other pixels are.
void SixelEncoder::narrowText(const std::uint8_t* source, std::uint8_t* target, int y, int cellWidth,
                              const TextCells& text) const {
  const int line = y % GraphicsScreen::cellSize;
  const auto* cells = &text[static_cast<std::size_t>(y / GraphicsScreen::cellSize * GraphicsScreen::columns)];
  for (int column = 0; column < GraphicsScreen::columns; ++column) {
    const std::int16_t character = cells[column];
    if (character < 0) continue;
    const auto code = static_cast<std::uint8_t>(character);
    const std::uint8_t glyph = narrowGlyphRows(code, cellWidth)[static_cast<std::size_t>(line)];
    const auto over = static_cast<std::uint8_t>(source[column] & ~glyphRows(code)[static_cast<std::size_t>(line)]);
    for (int k = 0; k < cellWidth; ++k) {
      const auto x = static_cast<std::size_t>(column * cellWidth + k);
      std::uint8_t lit = glyph >> (7 - k) & 1;
      for (int s = columns_[x].first; s <= columns_[x].last && lit == 0; ++s) {
        lit = static_cast<std::uint8_t>(over >> (7 - (s & 7)) & 1);
      }
      target[x] = lit;
    }
  }
}

void SixelEncoder::appendRun(char sixel, int count) {
  if (count <= 0) return;
  if (count > 3) {
    out_.push_back('!');
    appendNumber(out_, count);
    out_.push_back(sixel);
  } else {
    out_.append(static_cast<std::size_t>(count), sixel);
  }
}

std::string_view SixelEncoder::encode(const Picture& picture, int width, int height, int firstRow, int rowCount,
                                      const TextCells* text) {
  assert(width > 0 && height > 0 && firstRow >= 0 && rowCount > 0 && firstRow + rowCount <= height);
  const std::vector<Span> rows = spans(GraphicsScreen::height, height);
  // Only the source rows the asked-for rows show (the top text row alone, after a scroll).
  scaleRows(picture, width, rows[static_cast<std::size_t>(firstRow)].first,
            rows[static_cast<std::size_t>(firstRow + rowCount - 1)].last, text);
  const auto w = static_cast<std::size_t>(width);
  merged_.resize(w);
  band_.resize(w);

  out_.clear();
  // Square pixels; pixels left unset stay as they are; two colour registers.
  out_ += "\x1bP9;1q\"1;1;";
  appendNumber(out_, width);
  out_.push_back(';');
  appendNumber(out_, rowCount);
  out_ += "#0;2;0;0;0#1;2;100;100;100";

  for (int top = firstRow; top < firstRow + rowCount; top += bandHeight) {
    const int bandRows = std::min(bandHeight, firstRow + rowCount - top);
    std::fill(band_.begin(), band_.end(), std::uint8_t{0});
    for (int i = 0; i < bandRows; ++i) {
      const Span span = rows[static_cast<std::size_t>(top + i)];
      const std::uint8_t* lit = scaled_.data() + static_cast<std::size_t>(span.first) * w;
      if (span.last > span.first) {
        std::copy(lit, lit + w, merged_.begin());
        for (int s = span.first + 1; s <= span.last; ++s) {
          const std::uint8_t* more = scaled_.data() + static_cast<std::size_t>(s) * w;
          for (std::size_t x = 0; x < w; ++x) merged_[x] |= more[x];
        }
        lit = merged_.data();
      }
      for (std::size_t x = 0; x < w; ++x) band_[x] |= static_cast<std::uint8_t>(lit[x] << i);
    }
    const auto full = static_cast<std::uint8_t>((1u << bandRows) - 1);
    if (top != firstRow) out_.push_back('-');
    // Black where a pixel is off, then white over the same band where it is on; a run of
    // no pixels at the end of a line is left out.
    for (int colour = 0; colour < 2; ++colour) {
      const auto sixelAt = [&](std::size_t x) {
        const std::uint8_t bits = colour == 0 ? static_cast<std::uint8_t>(~band_[x] & full) : band_[x];
        return static_cast<char>(noPixels + bits);
      };
      std::size_t end = w;
      while (end > 0 && sixelAt(end - 1) == noPixels) --end;
      if (end == 0) continue;
      if (colour == 1) out_.push_back('$');
      out_ += colour == 0 ? "#0" : "#1";
      std::size_t x = 0;
      while (x < end) {
        const char sixel = sixelAt(x);
        std::size_t next = x + 1;
        while (next < end && sixelAt(next) == sixel) ++next;
        appendRun(sixel, static_cast<int>(next - x));
        x = next;
      }
    }
  }
  out_ += "\x1b\\";
  return out_;
}

}  // namespace console
