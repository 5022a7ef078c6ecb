#pragma once
// The one fake device, for tests and benchmarks: feeds scripted keys, records what was
// presented and sounded, and fails chosen polls on request. It never touches a terminal.

#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/graphics.h"

namespace console {

// Thrown when a program waits for a key that the script will never deliver, so a test
// ends instead of hanging. Deliberately not a Failure: no error route catches it.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when the program lets go of a scripted ending signal it held: in a real terminal
// the process would end there, so a test sees what was done before.
class SignalEnding : public std::runtime_error {
 public:
  explicit SignalEnding(int signal) : std::runtime_error("ended by a signal"), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

class ScriptedDevice : public Device {
 public:
  // Keys delivered at once, in order.
  ScriptedDevice& type(std::string_view characters);
  ScriptedDevice& key(Key key);
  // The next key becomes available only after `polls` further polls.
  ScriptedDevice& keyAfterPolls(Key key, int polls);
  // The next key becomes available once `text` (code page 437 bytes) stands somewhere on
  // the watched screen (the live model when one is watched, else the last presented one).
  ScriptedDevice& keyWhenText(Key key, std::string text);
  // Poll number `n` (counting from 1 over the device's life) throws a file Failure instead
  // of reading a key, standing in for any failure an activity or a recovery can meet.
  ScriptedDevice& failOnPoll(long n);
  // Once the script is used up, each wait for input finds `key` typed (a program that
  // waits for any key carries on) instead of ending with ScriptExhausted.
  ScriptedDevice& answerWaitsWith(Key key);

  // An ending signal that arrives with the `polls`-th key poll made while signals are held.
  ScriptedDevice& signalAfterPolls(int signal, int polls);

  void watch(const TextScreen* live) { live_ = live; }

  void present(const TextScreen& screen, int border) override;
  void presentGraphics(const GraphicsScreen& screen) override;
  Key pollKey() override;
  bool keyWaiting() override;
  bool waitForInput(std::chrono::milliseconds timeout) override;
  void bell() override { ++bells_; }
  void tone(double frequency, double ticks) override;
  bool isMonochrome() const override { return monochrome_; }
  bool hasGraphics() const override { return graphics_; }
  bool mouseReset() override { return mousePresent_; }
  MouseStatus mouseStatus() override;
  void holdEndingSignals(bool hold) override;
  int endingSignal() const override { return keptSignal_; }
  // The signal the program was ending by when it let go of the hold (0 when none).
  int endedBySignal() const { return endedBy_; }

  void setMonochrome(bool on) { monochrome_ = on; }
  void setGraphics(bool on) { graphics_ = on; }
  void setMouse(bool present) { mousePresent_ = present; }
  // Mouse readings returned one per status call; the last one repeats once used up
  // with its motion cleared.
  void queueMouse(MouseStatus status) { mouse_.push_back(status); }

  const std::vector<TextScreen>& presented() const { return presented_; }
  const TextScreen& lastPresented() const;
  // The graphics screen last presented, and how often one was.
  const GraphicsScreen& lastGraphics() const;
  int graphicsPresented() const { return graphicsPresented_; }
  // Whether the last thing presented was the graphics screen.
  bool showingGraphics() const { return showingGraphics_; }
  int lastBorder() const { return lastBorder_; }
  int bells() const { return bells_; }
  struct Tone {
    double frequency;
    double ticks;
  };
  const std::vector<Tone>& tones() const { return tones_; }
  std::size_t keysLeft() const { return script_.size(); }
  long polls() const { return polls_; }
  // How often the program waited inside the device for input.
  long waits() const { return waits_; }

  // Keep only the last presented screen (for long runs).
  void setKeepAllPresented(bool keep) { keepAll_ = keep; }

 private:
  struct Step {
    Key key;
    int pollsLeft = 0;
    std::string text;
  };
  bool frontReady();
  bool textShown(const std::string& text) const;

  std::deque<Step> script_;
  std::vector<TextScreen> presented_;
  GraphicsScreen lastGraphics_;
  int graphicsPresented_ = 0;
  bool showingGraphics_ = false;
  std::vector<Tone> tones_;
  std::deque<MouseStatus> mouse_;
  MouseStatus lastMouse_{};
  const TextScreen* live_ = nullptr;
  int lastBorder_ = 0;
  int bells_ = 0;
  long polls_ = 0;
  long waits_ = 0;
  bool monochrome_ = false;
  bool graphics_ = true;
  bool mousePresent_ = false;
  bool keepAll_ = true;
  bool holding_ = false;
  int scriptedSignal_ = 0;
  int signalPollsLeft_ = 0;
  int keptSignal_ = 0;
  int endedBy_ = 0;
  std::vector<long> failingPolls_;
  std::optional<Key> waitAnswer_;
};

}  // namespace console
