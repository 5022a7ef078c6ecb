#pragma once
// Waiting for one of a few keys: the digit-or-Escape questions of the dialogs and menus.
// A digit from 1 to 5 asked, "7" gives 7, Escape gives nothing, "8" or "A" are ignored.

#include <optional>

#include "console/console.h"
#include "console/keys.h"

namespace tutor {

// Waits for a digit from `lowest` to `highest`; empty for Escape, every other key ignored.
// `ask` runs before each wait, so a dialog can draw its question afresh after a wrong key.
template <typename Ask>
[[nodiscard]] std::optional<int> digitOrEscape(console::Console& console, char lowest, char highest, Ask ask) {
  for (;;) {
    ask();
    const console::Key key = console.waitKey();
    if (key == console::escapeKey) return std::nullopt;
    if (key.isOrdinary() && key.code >= lowest && key.code <= highest) return key.code - '0';
  }
}

[[nodiscard]] inline std::optional<int> digitOrEscape(console::Console& console, char lowest, char highest) {
  return digitOrEscape(console, lowest, highest, [] {});
}

}  // namespace tutor
