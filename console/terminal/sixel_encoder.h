#pragma once
// The graphics screen as one sixel image: its pixels with the text cells drawn in by the
// 8 x 8 font, stretched to the device pixels that the 80 x 25 area covers, in its two
// colours (register 0 black, register 1 white).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/graphics.h"

namespace console {

// The screen's pixels with the glyph of every text cell drawn in (pixels drawn after the
// character stay on): one byte per 8 pixels, row by row, bit 7 the leftmost, as the
// screen holds them.
using Picture = std::array<std::uint8_t, GraphicsScreen::width * GraphicsScreen::height / 8>;
Picture composePicture(const GraphicsScreen& screen);

// The character of each text cell, row by row from the top left; -1 where a cell holds none.
using TextCells = std::array<std::int16_t, GraphicsScreen::columns * GraphicsScreen::rows>;
TextCells textCells(const GraphicsScreen& screen);

class SixelEncoder {
 public:
  // The source pixels that each device pixel of a line shows: stretching, the nearest
  // one at or before it; shrinking, every one its width overlaps, lit when any of them
  // is, so no one-pixel line is lost.
  struct Span {
    int first;
    int last;
  };
  static std::vector<Span> spans(int sourceSize, int targetSize);

  // Rows firstRow..firstRow+rowCount-1 (device pixels) of the picture stretched to
  // width x height, as a complete sixel sequence from DCS to ST. The text stays valid
  // until the next call.
  // With `text` (the picture's text cells), a cell narrower than 8 device pixels shows its
  // character in the glyph drawn for that width, with whatever was drawn over it.
  std::string_view encode(const Picture& picture, int width, int height, int firstRow, int rowCount,
                          const TextCells* text = nullptr);
  std::string_view encode(const Picture& picture, int width, int height) {
    return encode(picture, width, height, 0, height);
  }

 private:
  // Source rows firstSource..lastSource of the picture, stretched to `width`.
  void scaleRows(const Picture& picture, int width, int firstSource, int lastSource, const TextCells* text);
  void narrowText(const std::uint8_t* source, std::uint8_t* target, int y, int cellWidth, const TextCells& text) const;
  void appendRun(char sixel, int count);

  int scaledWidth_ = -1;
  std::vector<Span> columns_;
  // Each source row stretched to the image width: one byte per device pixel, 0 or 1
  // (only the rows the last image showed are current).
  std::vector<std::uint8_t> scaled_;
  std::vector<std::uint8_t> merged_;
  std::vector<std::uint8_t> band_;
  std::string out_;
};

}  // namespace console
