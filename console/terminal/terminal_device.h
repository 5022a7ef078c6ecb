#pragma once
// The real device: an 80 x 25 area in the user's terminal through ncursesw.

#include <memory>
#include <string>
#include <string_view>

#include "console/device.h"

namespace console {

class TerminalDevice : public Device {
 public:
  // Takes over the terminal (alternate screen, raw keys, hidden cursor) and installs the
  // handlers that give it back on every way out. Throws Failure when there is no terminal.
  static std::unique_ptr<TerminalDevice> open();
  ~TerminalDevice() override;  // restores the terminal

  // Gives the terminal back now (idempotent).
  virtual void restore() = 0;
};

// After the terminal has been given back: prints `message` (code page 437 text, lines
// separated by "\n") readably on the normal screen. With `waitForKey`, then prints
// "Hit any key to return to system" on a new line and waits for one key.
void showAfterRestore(std::string_view message, bool waitForKey);

}  // namespace console
