#pragma once
// The real device: an 80 x 25 area in the user's terminal through ncursesw.

#include <memory>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/terminal/graphics_capability.h"
#include "console/terminal/key_decoder.h"

namespace console {

struct TerminalOptions {
  // The terminal's input and output; both must be terminals. They stay the caller's.
  int inputFd = 0;
  int outputFd = 1;
  // The terminal type; empty takes the one the environment names (TERM).
  std::string terminalType;
  // What Esc followed at once by a digit or letter means: Alt+digit as F-keys, or two keys
  // for a program that has no use for F-keys.
  EscapePrefix escapePrefix = EscapePrefix::altKeys;
  // How the graphics screen is shown: automatic asks the terminal (for at most about
  // 100 ms) and takes the best way it offers.
  GraphicsMode graphics = GraphicsMode::automatic;
};

class TerminalDevice : public Device {
 public:
  // Takes over the terminal (alternate screen, raw keys, hidden cursor) and installs the
  // handlers that give it back on every way out. Throws Failure when there is no terminal,
  // or when one device is open already.
  static std::unique_ptr<TerminalDevice> open(const TerminalOptions& options = {});
  ~TerminalDevice() override = default;  // the implementation restores the terminal

  // Gives the terminal back now (idempotent). The device then shows and reads nothing.
  virtual void restore() = 0;

  // The way the graphics screen is shown here; none when it cannot be.
  virtual GraphicsMode graphicsMode() const = 0;
};

// After the terminal has been given back: prints `message` (code page 437 text, lines
// separated by "\n") readably on the normal screen, through `outputFd`. With
// `waitForKey`, then prints "Hit any key to return to system" on a new line and waits for
// one key. An open device is restored first.
void showAfterRestore(std::string_view message, bool waitForKey, int outputFd = 1);

}  // namespace console
