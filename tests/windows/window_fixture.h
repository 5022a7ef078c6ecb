#pragma once
// A window library over a scripted device, and helpers to fill the screen and catch halts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/scripted_device.h"
#include "windows/window_library.h"

namespace windows::testing {

namespace box = console::box;

struct Rig {
  explicit Rig(bool initialise = true) {
    if (initialise) library.initWindows(1, 1, 8, 0, 1, 0);
  }
  console::ScriptedDevice device;
  console::Console console{device};
  WindowLibrary library{console};
};

class WindowFixture : public ::testing::Test {
 protected:
  console::ScriptedDevice& device() { return rig_->device; }
  console::Console& console() { return rig_->console; }
  const console::TextScreen& screen() const { return rig_->console.screen(); }
  WindowLibrary& library() { return rig_->library; }
  // A library that has never been set up.
  void startUninitialised() { rig_ = std::make_unique<Rig>(false); }
  void reset() { rig_ = std::make_unique<Rig>(); }

  // Every cell a different character/attribute pair.
  void fillDistinct() {
    auto bytes = console().screen().bytes();
    for (int cell = 0; cell < console::TextScreen::cellCount; ++cell) {
      bytes[static_cast<std::size_t>(cell) * 2] = static_cast<std::uint8_t>(cell % 256);
      bytes[static_cast<std::size_t>(cell) * 2 + 1] = static_cast<std::uint8_t>(cell / 256 + 8 * (cell % 16));
    }
  }

  // Runs an operation that may end in the error report (one key is ready for it); gives the
  // halt's place, the report staying on the screen.
  std::optional<std::string> halts(const std::function<void()>& operation) {
    device().type(" ");
    try {
      operation();
    } catch (const WindowHalt& halt) {
      return halt.place();
    }
    return std::nullopt;
  }

  // Row 13 of the report box, from its first bar to its last.
  std::string reportLine() const {
    const std::string row = screen().text(13);
    const auto first = row.find(box::thinVertical);
    const auto last = row.rfind(box::thinVertical);
    if (first == std::string::npos || last == first) return {};
    return row.substr(first, last - first + 1);
  }

  std::string text(int row, int column, int length) const { return screen().text(row, column, column + length - 1); }

 private:
  std::unique_ptr<Rig> rig_ = std::make_unique<Rig>();
};

}  // namespace windows::testing
