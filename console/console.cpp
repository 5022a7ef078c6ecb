#include "console/console.h"

#include <string>

#include "console/failure.h"

namespace console {

namespace {

constexpr auto presentInterval = std::chrono::milliseconds(16);
constexpr auto waitSlice = std::chrono::milliseconds(500);

}  // namespace

Console::Console(Device& device) : device_(device) {}

void Console::refuse(const char* operation, int value) {
  throw Failure(Failure::Kind::fault, "Illegal function call", std::string(operation) + " (" + std::to_string(value) + ")");
}

std::uint8_t Console::attribute() const {
  return static_cast<std::uint8_t>(background_ * 16 + foreground_ % 16 + (foreground_ >= 16 ? 128 : 0));
}

void Console::clearScreen() {
  if (graphicsShowing_) {
    graphics_.clear();
  } else {
    screen_.fill(' ', attribute());
  }
  row_ = 1;
  column_ = 1;
}

void Console::writeCharacter(std::uint8_t character) {
  if (column_ == TextScreen::columns + 1) lineEnd();
  if (graphicsShowing_) {
    graphics_.putCharacter(row_, column_, character);
  } else {
    screen_.put(row_, column_, character, attribute());
  }
  ++column_;
}

// Row by row: the part that fits before column 81 at once, then the wrap.
void Console::writeRun(std::string_view characters) {
  while (!characters.empty()) {
    if (column_ == TextScreen::columns + 1) lineEnd();
    const std::string_view part =
        characters.substr(0, static_cast<std::size_t>(TextScreen::columns + 1 - column_));
    if (graphicsShowing_) {
      for (const char c : part) graphics_.putCharacter(row_, column_++, static_cast<std::uint8_t>(c));
    } else {
      screen_.putRun(row_, column_, part, attribute());
      column_ += static_cast<int>(part.size());
    }
    characters.remove_prefix(part.size());
  }
}

void Console::lineEnd() {
  column_ = 1;
  if (row_ == 25) row_ = 24;
  if (row_ == 24) {
    if (graphicsShowing_) {
      graphics_.scrollUp(1, 24);
    } else {
      screen_.scrollUp(1, 24, attribute());
    }
  } else {
    ++row_;
  }
}

void Console::present() { presentAt(clock_()); }

void Console::presentAt(Clock::time_point now) {
  completeDrawing();
  if (graphicsShowing_) {
    device_.presentGraphics(graphics_);
  } else {
    device_.present(screen_, border_);
  }
  lastPresent_ = now;
}

void Console::presentWithinFrameLimit() {
  if (!frameStride_.due()) return;
  const Clock::time_point now = clock_();
  if (now - lastPresent_ >= presentInterval) presentAt(now);
  frameStride_.read(now, presentInterval - (now - lastPresent_));
}

void Console::presentBeforeWork() {
  if (frameLimits_ > 0) {
    presentWithinFrameLimit();
  } else {
    present();
  }
}

Key Console::readKey() {
  presentWithinFrameLimit();
  return device_.pollKey();
}

Key Console::waitKeyFor(std::chrono::milliseconds timeout) {
  presentBeforeWork();
  Key key = device_.pollKey();
  if (key.empty() && timeout > std::chrono::milliseconds::zero() && device_.waitForInput(timeout)) {
    key = device_.pollKey();
  }
  return key;
}

Key Console::waitKey() {
  present();
  for (;;) {
    Key key = device_.pollKey();
    if (!key.empty()) {
      // The first poll of the run of polls that may follow shows its screen at once.
      lastPresent_ = {};
      readClockAtNextPoll();
      return key;
    }
    device_.waitForInput(waitSlice);
  }
}

void Console::waitAnyKey() { waitKey(); }

void Console::flushKeys() {
  while (!device_.pollKey().empty()) {
  }
}

void Console::enterGraphicsScreen() {
  if (!device_.hasGraphics()) {
    throw Failure(Failure::Kind::device, "Device unavailable", "graphics screen (no colour graphics display)");
  }
  graphicsShowing_ = true;
  clearScreen();
  present();
}

void Console::leaveGraphicsScreen() {
  graphicsShowing_ = false;
  clearScreen();
  present();
}

void Console::beep() { device_.bell(); }

void Console::playTone(double frequency, double ticks) { device_.tone(frequency, ticks); }

}  // namespace console
