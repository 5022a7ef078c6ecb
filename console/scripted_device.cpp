#include "console/scripted_device.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "console/failure.h"

namespace console {

ScriptedDevice& ScriptedDevice::type(std::string_view characters) {
  for (char c : characters) script_.push_back({Key::ordinary(static_cast<std::uint8_t>(c)), 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::key(Key key) {
  script_.push_back({key, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::keyAfterPolls(Key key, int polls) {
  script_.push_back({key, polls, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::keyWhenText(Key key, std::string text) {
  script_.push_back({key, 0, std::move(text)});
  return *this;
}

void ScriptedDevice::present(const TextScreen& screen, int border) {
  if (!keepAll_) presented_.clear();
  presented_.push_back(screen);
  lastBorder_ = border;
  showingGraphics_ = false;
}

void ScriptedDevice::presentGraphics(const GraphicsScreen& screen) {
  lastGraphics_ = screen;
  ++graphicsPresented_;
  showingGraphics_ = true;
}

const GraphicsScreen& ScriptedDevice::lastGraphics() const {
  if (graphicsPresented_ == 0) throw std::logic_error("no graphics screen was presented");
  return lastGraphics_;
}

const TextScreen& ScriptedDevice::lastPresented() const {
  if (presented_.empty()) throw std::logic_error("nothing was presented");
  return presented_.back();
}

bool ScriptedDevice::textShown(const std::string& text) const {
  const TextScreen* screen = live_ ? live_ : (presented_.empty() ? nullptr : &presented_.back());
  if (!screen) return false;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    if (screen->text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool ScriptedDevice::frontReady() {
  if (script_.empty()) return false;
  const Step& step = script_.front();
  if (step.pollsLeft > 0) return false;
  if (!step.text.empty() && !textShown(step.text)) return false;
  return true;
}

ScriptedDevice& ScriptedDevice::failOnPoll(long n) {
  failingPolls_.push_back(n);
  return *this;
}

ScriptedDevice& ScriptedDevice::answerWaitsWith(Key key) {
  waitAnswer_ = key;
  return *this;
}

ScriptedDevice& ScriptedDevice::signalAfterPolls(int signal, int polls) {
  scriptedSignal_ = signal;
  signalPollsLeft_ = polls;
  return *this;
}

void ScriptedDevice::holdEndingSignals(bool hold) {
  holding_ = hold;
  if (hold || keptSignal_ == 0) return;
  endedBy_ = std::exchange(keptSignal_, 0);
  // Unwinding already: the test sees the exception that is on its way.
  if (std::uncaught_exceptions() == 0) throw SignalEnding(endedBy_);
}

Key ScriptedDevice::pollKey() {
  ++polls_;
  if (const auto failing = std::find(failingPolls_.begin(), failingPolls_.end(), polls_);
      failing != failingPolls_.end()) {
    failingPolls_.erase(failing);
    throw Failure(Failure::Kind::file, "Disk full", "poll " + std::to_string(polls_));
  }
  if (holding_ && scriptedSignal_ != 0 && --signalPollsLeft_ <= 0) keptSignal_ = std::exchange(scriptedSignal_, 0);
  if (script_.empty()) return {};
  if (frontReady()) {
    Key key = script_.front().key;
    script_.pop_front();
    return key;
  }
  if (script_.front().pollsLeft > 0) --script_.front().pollsLeft;
  return {};
}

bool ScriptedDevice::keyWaiting() { return frontReady(); }

bool ScriptedDevice::waitForInput(std::chrono::milliseconds) {
  ++waits_;
  if (frontReady()) return true;
  if (script_.empty() && waitAnswer_) {
    script_.push_back({*waitAnswer_, 0, {}});
    return true;
  }
  if (script_.empty()) throw ScriptExhausted("the program waits for a key and the script has none left");
  Step& step = script_.front();
  if (step.pollsLeft > 0) {
    --step.pollsLeft;
    return step.pollsLeft == 0 && frontReady();
  }
  throw ScriptExhausted("the program waits for a key that is due once \"" + step.text +
                        "\" is shown, and nothing will change the screen");
}

void ScriptedDevice::tone(double frequency, double ticks) { tones_.push_back({frequency, ticks}); }

MouseStatus ScriptedDevice::mouseStatus() {
  if (!mouse_.empty()) {
    lastMouse_ = mouse_.front();
    mouse_.pop_front();
    return lastMouse_;
  }
  MouseStatus held = lastMouse_;
  held.motionX = 0;
  held.motionY = 0;
  return held;
}

}  // namespace console
