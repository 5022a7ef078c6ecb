#include "chart/screen_image.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "console/failure.h"
#include "console/input_file.h"

namespace chart {

namespace {

using console::Failure;

std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void putWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::size_t loadScreenImage(std::span<const std::uint8_t> image, console::TextScreen& screen, const std::string& name) {
  const std::string where = "loading " + name;
  if (image.size() < screenImageHeaderLength) throw Failure(Failure::Kind::data, "Bad file format", where + ": no header");
  const ScreenImageHeader header{image[0], word(image, 1), word(image, 3), word(image, 5)};
  if (header.segment != colourTextSegment)
    throw Failure(Failure::Kind::data, "Bad file format", where + ": not an image of the colour text screen");

  const auto data = image.subspan(screenImageHeaderLength);
  if (data.size() < header.length)
    throw Failure(Failure::Kind::data, "Bad file format",
                  where + ": it holds " + std::to_string(data.size()) + " bytes of screen data where its header says " +
                      std::to_string(header.length));
  auto cells = screen.bytes();
  if (header.offset >= cells.size()) return 0;
  const std::size_t count =
      std::min({static_cast<std::size_t>(header.length), data.size(), cells.size() - header.offset});
  std::copy_n(data.begin(), count, cells.begin() + header.offset);
  return count;
}

std::size_t loadScreenImageFile(const std::string& path, console::TextScreen& screen) {
  std::unique_ptr<std::FILE, FileCloser> file(console::openInputFileOrFail(path, "loading " + path));
  // The most a header can name; the length check needs all of it.
  std::vector<std::uint8_t> image(screenImageHeaderLength + 0xFFFF);
  const std::size_t got = std::fread(image.data(), 1, image.size(), file.get());
  if (std::ferror(file.get())) throw Failure(Failure::Kind::file, "Device I/O error", "loading " + path);
  image.resize(got);
  return loadScreenImage(image, screen, path);
}

std::vector<std::uint8_t> screenImageBytes(const console::TextScreen& screen) {
  const ScreenImageHeader header;
  std::vector<std::uint8_t> image;
  image.reserve(screenImageHeaderLength + console::TextScreen::byteCount);
  image.push_back(header.marker);
  putWord(image, header.segment);
  putWord(image, header.offset);
  putWord(image, header.length);
  const auto cells = screen.bytes();
  image.insert(image.end(), cells.begin(), cells.end());
  return image;
}

}  // namespace chart
