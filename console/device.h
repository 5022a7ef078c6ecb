#pragma once
// The seam between the programs and the outside world. The console and the window
// library change only the screen model; a Device shows it, delivers keys and sounds.

#include <chrono>
#include <cstdint>
#include <utility>

#include "console/keys.h"
#include "console/screen.h"

namespace console {

// What a mouse driver reports: buttons held now and the motion since the last reading,
// in the driver's motion units.
struct MouseStatus {
  bool left = false;
  bool right = false;
  int motionX = 0;
  int motionY = 0;
};

class GraphicsScreen;

class Device {
 public:
  virtual ~Device() = default;

  // Show the screen; `border` is the colour of the surround (0 to 15).
  virtual void present(const TextScreen& screen, int border) = 0;
  // Show the graphics screen in place of the text screen, until the next present.
  virtual void presentGraphics(const GraphicsScreen&) {}

  // Non-blocking: the next key, or an empty key when none is waiting.
  virtual Key pollKey() = 0;
  // Is a key waiting? Never removes it.
  virtual bool keyWaiting() = 0;
  // Block until a key is waiting or the timeout passes; true when a key is waiting.
  virtual bool waitForInput(std::chrono::milliseconds timeout) = 0;

  virtual void bell() = 0;
  // A tone of `frequency` hertz for `ticks` clock ticks of 1/18.2 s; may be silent.
  virtual void tone(double frequency, double ticks) = 0;

  // Inside a frame limit: has `interval` passed since the screen was last presented (at
  // `lastPresent`, a steady clock reading)? A device whose clock is dear to read may
  // answer from a reading a little older.
  virtual bool frameDue(std::chrono::steady_clock::time_point lastPresent, std::chrono::steady_clock::duration interval) {
    return std::chrono::steady_clock::now() - lastPresent >= interval;
  }
  virtual bool isMonochrome() const = 0;
  virtual bool hasGraphics() const = 0;

  // Mouse: reset answers whether a mouse is there; status is read afresh each call.
  virtual bool mouseReset() { return false; }
  virtual MouseStatus mouseStatus() { return {}; }

  // While held, an interrupt, a termination request or a hang-up (SIGINT, SIGTERM,
  // SIGHUP) does not end the program at once: the device keeps it for a loop with work in
  // hand, which asks endingSignal() and finishes that work as a person's key would. After
  // a hang-up nothing is drawn any more. Releasing the hold with a signal kept ends the
  // program as that signal does, the terminal given back first.
  virtual void holdEndingSignals(bool /*hold*/) {}
  // The signal kept while held (its number), or 0.
  virtual int endingSignal() const { return 0; }
};

// Holds ending signals for as long as it lives; release() lets them go sooner.
class EndingSignalHold {
 public:
  explicit EndingSignalHold(Device& device) : device_(&device) { device.holdEndingSignals(true); }
  ~EndingSignalHold() {
    if (device_ != nullptr) device_->holdEndingSignals(false);
  }
  EndingSignalHold(const EndingSignalHold&) = delete;
  EndingSignalHold& operator=(const EndingSignalHold&) = delete;
  void release() {
    if (Device* device = std::exchange(device_, nullptr)) device->holdEndingSignals(false);
  }

 private:
  Device* device_;
};

}  // namespace console
