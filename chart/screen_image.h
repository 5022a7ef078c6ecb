#pragma once
// kemtab.bsv: a screen image of a 7-byte header (marker, segment, offset, length, all
// little-endian) and the cells of the colour text screen, character then attribute.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/screen.h"

namespace chart {

inline constexpr const char* chartPictureFileName = "kemtab.bsv";
inline constexpr int screenImageHeaderLength = 7;
inline constexpr std::uint8_t screenImageMarker = 0xFD;
inline constexpr std::uint16_t colourTextSegment = 0xB800;

struct ScreenImageHeader {
  std::uint8_t marker = screenImageMarker;
  std::uint16_t segment = colourTextSegment;
  std::uint16_t offset = 0;
  std::uint16_t length = console::TextScreen::byteCount;
};

// Copies the image's data onto the screen bytes from the offset its header names. Data
// that would fall past the end of the screen are dropped. A header that is incomplete,
// names another segment than the colour text screen, or a length that the data that follow
// fall short of is a console::Failure of kind data naming the file; the marker is not
// tested. Returns how many bytes were copied.
std::size_t loadScreenImage(std::span<const std::uint8_t> image, console::TextScreen& screen,
                            const std::string& name = chartPictureFileName);
// Reads the file and loads it; a missing file is a console::Failure (kind file, "File not found").
std::size_t loadScreenImageFile(const std::string& path, console::TextScreen& screen);

// The whole screen as an image: header FDh, B800h, 0, 4000, then the 4000 bytes.
std::vector<std::uint8_t> screenImageBytes(const console::TextScreen& screen);

}  // namespace chart
