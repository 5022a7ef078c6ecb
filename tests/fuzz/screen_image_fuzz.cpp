// Any file loads as a screen image or is refused for a reason; nothing is written outside the screen,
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
    // Refused only for a header of another screen, or data short of the header's length.
    if (size >= chart::screenImageHeaderLength && data[1] == 0x00 && data[2] == 0xB8 &&
        size - chart::screenImageHeaderLength >= static_cast<std::size_t>(data[5] | data[6] << 8))
      std::abort();
  }
  return 0;
}
