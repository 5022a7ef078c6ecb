// Any bytes read as numbers of the tutor's files give finite numbers, in-range integers
// or a Failure; never anything else.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/failure.h"
#include "tutor/model/line_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tutor::NumberReader reader("FUZZ", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    for (int k = 0;; ++k) {
      if (k % 3 == 0) {
        const int value = reader.readInteger(0, 8);
        if (value < 0 || value > 8) std::abort();
      } else if (!std::isfinite(reader.readSingle())) {
        std::abort();
      }
    }
  } catch (const console::Failure&) {
  }
  return 0;
}
