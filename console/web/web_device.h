#pragma once
// The page's device: the screen model drawn on a canvas by the page's script, keys from
// the page, tones through Web Audio. A wait for a key suspends the program (the page
// keeps running) until a key comes or the time is up; a loop that works flat out hands
// the page a turn about 60 times a second, so it draws and takes keys meanwhile.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_options.h"
#include "console/device.h"
#include "console/graphics.h"
#include "console/poll_stride.h"
#include "console/screen.h"

namespace console {

struct WebOptions {
  // Alt+1 to Alt+9 and Alt+0 as F1 to F10 (kemtab); otherwise Alt+digit is the digit.
  bool altDigitsAreFunctionKeys = false;
  // False: the graphics screen is absent (the "no colour graphics" case).
  bool graphics = true;
};

class WebDevice : public Device {
 public:
  explicit WebDevice(const WebOptions& options);

  void present(const TextScreen& screen, int border) override;
  void presentGraphics(const GraphicsScreen& graphics) override;
  Key pollKey() override;
  bool keyWaiting() override;
  bool waitForInput(std::chrono::milliseconds timeout) override;
  void bell() override;
  void tone(double frequency, double ticks) override;
  bool isMonochrome() const override { return false; }
  bool hasGraphics() const override { return options_.graphics; }

 private:
  WebOptions options_;
  CoarseClock<> clock_;
  std::chrono::steady_clock::time_point lastTurn_;
  // Keys reach the page's queue only while the program is suspended (a wait or a turn),
  // so after the queue has been found empty no poll asks the page again until then.
  bool keysMayWait_ = true;
  bool graphicsShown_ = false;
  bool textShown_ = false;
  TextScreen shown_;
  int shownBorder_ = -1;
  std::vector<std::uint8_t> pixels_;
};

// What the page says of a command line that ends the program: a mistake's first line
// (the hint to try --help has no place in a page), or the text of --help or --version.
std::string pageOutcomeText(const CommandLineOutcome& outcome);

// The program ends with `status`: the page shows `message` (when there is one) beside the
// screen, says that the program has ended and stops taking keys. Returns `status`.
int endInPage(int status, std::string_view message = {});

}  // namespace console
