#pragma once
// What the benchmarks share: a device that shows nothing and has no keys (the screen model
// alone), and the yardstick every benchmark program measures itself against in one run.

#include <string>

#include "console/console.h"
#include "console/device.h"

namespace bench {

class NullDevice : public console::Device {
 public:
  void present(const console::TextScreen&, int) override {}
  console::Key pollKey() override { return {}; }
  bool keyWaiting() override { return false; }
  bool waitForInput(std::chrono::milliseconds) override { return false; }
  void bell() override {}
  void tone(double, double) override {}
  bool isMonochrome() const override { return false; }
  bool hasGraphics() const override { return false; }
};

// 25 rows of 80 characters printed through the console's print rules.
inline void printFullScreen(console::Console& console) {
  static const std::string line(80, '\xC4');
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.printText(line);
  }
}

}  // namespace bench
