#pragma once
// A tutor on a scripted device, and the cell checks the shell's screen tests share.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/scripted_device.h"
#include "tutor/tutor.h"

namespace tutor::testing {

constexpr std::uint8_t whiteOnBlue = console::makeAttribute(15, 1);
constexpr std::uint8_t whiteOnRed = console::makeAttribute(15, 4);
constexpr std::uint8_t whiteOnBlack = console::makeAttribute(15, 0);

namespace box = console::box;

struct ShellFixture : ::testing::Test {
  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};

  const console::TextScreen& screen() const { return console.screen(); }

  // The row's text from `column` on, as long as `text`, shown readably on failure.
  static std::string textAt(const console::TextScreen& shown, int row, int column, std::size_t length) {
    return console::cp437ToUtf8(shown.text(row, column, column + static_cast<int>(length) - 1));
  }
  ::testing::AssertionResult textAt(int row, int column, std::string_view text) const {
    return textOn(screen(), row, column, text);
  }
  static ::testing::AssertionResult textOn(const console::TextScreen& shown, int row, int column,
                                           std::string_view text) {
    const std::string got = textAt(shown, row, column, text.size());
    if (got == console::cp437ToUtf8(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " column " << column << ": got \"" << got
                                         << "\", expected \"" << console::cp437ToUtf8(text) << "\"";
  }
  // Every cell of the rectangle holds `attribute`.
  static ::testing::AssertionResult attributeOver(const console::TextScreen& shown, int top, int left, int bottom,
                                                  int right, std::uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        if (shown.attribute(row, column) != attribute) {
          return ::testing::AssertionFailure() << "attribute at row " << row << " column " << column << " is "
                                               << int(shown.attribute(row, column)) << ", expected "
                                               << int(attribute);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult blankOver(const console::TextScreen& shown, int top, int left, int bottom,
                                              int right) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        if (shown.character(row, column) != ' ') {
          return ::testing::AssertionFailure() << "row " << row << " column " << column << " holds "
                                               << int(shown.character(row, column));
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace tutor::testing
