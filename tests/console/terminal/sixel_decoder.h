#pragma once
// A small sixel decoder for tests: DCS parameters, raster attributes, colour registers,
// repeats, carriage returns and line feeds, into a grid of colour registers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace console::test_support {

struct SixelImage {
  int width = 0;   // from the raster attributes
  int height = 0;
  bool keepsUnsetPixels = false;  // the second DCS parameter is 1
  // Register at each pixel, -1 where no sixel set it; rows of `width`.
  std::vector<int> pixels;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline SixelImage decodeSixel(std::string_view text) {
  const auto fail = [](const char* why) { throw std::runtime_error(std::string("bad sixel: ") + why); };
  if (!text.starts_with("\x1bP")) fail("no DCS");
  if (!text.ends_with("\x1b\\")) fail("no ST");
  text.remove_prefix(2);
  text.remove_suffix(2);
  const auto q = text.find('q');
  if (q == std::string_view::npos) fail("no q");
  SixelImage image;
  const std::string_view parameters = text.substr(0, q);
  if (const auto semicolon = parameters.find(';'); semicolon != std::string_view::npos) {
    image.keepsUnsetPixels = parameters.substr(semicolon + 1).starts_with("1");
  }
  std::size_t i = q + 1;
  const auto number = [&]() {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') fail("number expected");
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    return value;
  };
  if (i >= text.size() || text[i] != '"') fail("no raster attributes");
  ++i;
  const int aspectNumerator = number();
  if (text[i++] != ';') fail("raster");
  const int aspectDenominator = number();
  if (text[i++] != ';') fail("raster");
  image.width = number();
  if (text[i++] != ';') fail("raster");
  image.height = number();
  if (aspectNumerator != aspectDenominator) fail("pixels not square");
  image.pixels.assign(static_cast<std::size_t>(image.width * image.height), -1);

  int colour = 0;
  int x = 0;
  int band = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      ++i;
      colour = number();
      if (i < text.size() && text[i] == ';') {  // a definition: ;2;r;g;b
        for (int part = 0; part < 4; ++part) {
          if (text[i++] != ';') fail("colour definition");
          number();
        }
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
        if (count <= 0) fail("repeat count");
      }
      if (i >= text.size()) fail("repeat without sixel");
      const char sixel = text[i++];
      if (sixel < '?' || sixel > '~') fail("not a sixel character");
      const int bits = sixel - '?';
      for (int n = 0; n < count; ++n, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((bits >> bit & 1) == 0) continue;
          const int y = band * 6 + bit;
          if (x >= image.width || y >= image.height) fail("pixel outside the raster");
          image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
        }
      }
    }
  }
  return image;
}

}  // namespace console::test_support
