#pragma once
// What the benchmarks share: the tests' scripted device set up for the screen model alone,
// and the yardstick every benchmark program measures itself against in one run.

#include <string>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/scripted_device.h"

namespace bench {

// No keys unless typed, no graphics, and only the last screen presented is kept.
class NullDevice : public console::ScriptedDevice {
 public:
  NullDevice() {
    setKeepAllPresented(false);
    setGraphics(false);
  }
};

// 25 rows of 80 characters printed through the console's print rules.
inline void printFullScreen(console::Console& console) {
  static const std::string line(80, console::box::thinHorizontal);
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.printText(line);
  }
}

}  // namespace bench
