#pragma once
// Sessions of the real programs on a scripted device, for the manual's screen pictures:
// a list of keys, each pressed once the screen before it is up, and for chosen keys the
// screen as it stood when the program took that key.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/scripted_device.h"
#include "tutor/tutor.h"

namespace manual {

// What the user saw when a key was taken.
struct Moment {
  console::TextScreen text;
  int border = 0;
  bool graphics = false;
  console::GraphicsScreen picture;
  // The training screen as last presented before this key: how a run that ended by itself
  // left it.
  std::optional<console::TextScreen> lastTraining;
};

class FigureDevice : public console::ScriptedDevice {
 public:
  void follow(console::Console* console) {
    console_ = console;
    watch(&console->screen());
  }
  // A key that waits until `text` stands on the screen and then for one more poll, and
  // every key added after it: for a screen that follows a run ending by itself, however
  // long the run, and is taken after the keys typed before it were flushed.
  void keyOnceShown(console::Key key, std::string text);
  void keyAfterPollsInTurn(console::Key key, int polls);
  std::size_t keysNotTaken() const { return keysLeft() + held_.size(); }

  console::Key pollKey() override;
  bool keyWaiting() override;
  bool waitForInput(std::chrono::milliseconds timeout) override;
  void present(const console::TextScreen& screen, int border) override;
  const std::vector<Moment>& moments() const { return moments_; }

 private:
  struct Held {
    console::Key key;
    int polls;
    std::string shown;  // empty: no wait for a text
  };
  // Hands the held keys on, in order, as far as their texts are shown.
  void release();

  console::Console* console_ = nullptr;
  std::vector<Moment> moments_;
  std::optional<console::TextScreen> lastTraining_;
  std::deque<Held> held_;
};

struct Step {
  console::Key key;
  int polls = 1;       // polls before the key is there: 1 waits for the screen to be up
  std::string figure;  // when not empty, the screen at this key is kept under this name
  std::string mark;    // text that must be on that screen, so a changed program fails loudly
  // The key is there only once the mark is shown: for a screen that comes after a run
  // that ends by itself, however many patterns that takes.
  bool whenShown = false;
  std::string trainingFigure;  // when not empty, the training screen last shown before this key
};

class Script {
 public:
  Script& press(char c, std::string figure = {}, std::string mark = {});
  Script& press(console::Key key, std::string figure = {}, std::string mark = {});
  // A key that arrives after `polls` polls: during training, one poll follows each pattern.
  Script& pressAfterPolls(char c, int polls, std::string figure = {}, std::string mark = {});
  // A key taken once `mark` stands on the screen.
  Script& pressWhenShown(console::Key key, std::string mark, std::string figure = {});
  // Keeps, under `figure`, the training screen as last shown before the last key added.
  Script& keepTrainingScreen(std::string figure);
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

using Screens = std::map<std::string, Moment>;

struct DendraRun {
  Screens screens;
  tutor::Network network;  // as the session left it
  tutor::Counters counters;
};

// dendra from start-up in a fresh working folder; `prepare` runs in that folder first.
// `stopAt` is the cycle of --stop-at (0: none).
DendraRun runDendra(const Script& script, const std::function<void()>& prepare = {}, int stopAt = 0);

// kemtab on the given data files, started with `commandTail`.
Screens runKemtab(const Script& script, const std::string& elementFile, const std::string& chartPicture,
                  const std::string& commandTail);

}  // namespace manual
