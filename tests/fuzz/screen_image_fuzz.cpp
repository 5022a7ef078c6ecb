// Any file loads as a screen image or is refused; nothing is written outside the screen,
// and no more bytes are taken than the file holds after its header.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "chart/screen_image.h"
#include "console/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::TextScreen screen;
  try {
    const auto copied = chart::loadScreenImage(std::span(data, size), screen);
    if (copied > size - chart::screenImageHeaderLength || copied > console::TextScreen::byteCount) std::abort();
  } catch (const console::Failure&) {
    if (size >= chart::screenImageHeaderLength && data[1] == 0x00 && data[2] == 0xB8) std::abort();
  }
  return 0;
}
