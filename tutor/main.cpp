// dendra: the neural-network tutor in the user's terminal.

#include <exception>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/terminal/terminal_device.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/shell/main_menu.h"
#include "tutor/shell/start_up.h"
#include "tutor/tutor.h"

namespace {

constexpr int failureStatus = 1;

int stop(console::TerminalDevice* device, const std::string& message) {
  // The terminal first, so the message lands on the normal screen.
  if (device) device->restore();
  console::showAfterRestore(message, false);
  return failureStatus;
}

}  // namespace

int main() {
  std::unique_ptr<console::TerminalDevice> device;
  try {
    // dendra has no F-keys: Esc and then a menu key, however quick, are both keys.
    console::TerminalOptions terminal;
    terminal.escapePrefix = console::EscapePrefix::twoKeys;
    device = console::TerminalDevice::open(terminal);
    console::Console console(*device);
    tutor::Tutor tutor(console);
    tutor::startUp(tutor);
    const int status = tutor::mainMenu(tutor);
    device->restore();
    return status;
  } catch (const tutor::RecoveryFailed& failure) {
    return stop(device.get(), failure.what());
  } catch (const std::exception& failure) {
    return stop(device.get(), std::string("dendra stopped: ") + failure.what());
  } catch (...) {
    return stop(device.get(), "dendra stopped after an unknown failure");
  }
}
