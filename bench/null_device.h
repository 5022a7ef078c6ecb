#pragma once
// A device that shows nothing and has no keys: the screen model alone, for benchmarks.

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

}  // namespace bench
