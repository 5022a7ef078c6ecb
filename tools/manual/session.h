#pragma once
// Sessions of the real programs on a scripted device, for the manual's screen pictures:
// a list of keys, each pressed once the screen before it is up, and for chosen keys the
// screen as it stood when the program took that key.

#include <functional>
#include <map>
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
};

class FigureDevice : public console::ScriptedDevice {
 public:
  void follow(console::Console* console) {
    console_ = console;
    watch(&console->screen());
  }
  console::Key pollKey() override;
  const std::vector<Moment>& moments() const { return moments_; }

 private:
  console::Console* console_ = nullptr;
  std::vector<Moment> moments_;
};

struct Step {
  console::Key key;
  int polls = 1;       // polls before the key is there: 1 waits for the screen to be up
  std::string figure;  // when not empty, the screen at this key is kept under this name
  std::string mark;    // text that must be on that screen, so a changed program fails loudly
};

class Script {
 public:
  Script& press(char c, std::string figure = {}, std::string mark = {});
  Script& press(console::Key key, std::string figure = {}, std::string mark = {});
  // A key that arrives after `polls` polls: during training, one poll follows each pattern.
  Script& pressAfterPolls(char c, int polls, std::string figure = {}, std::string mark = {});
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
DendraRun runDendra(const Script& script, const std::function<void()>& prepare = {});

// kemtab on the given data files, started with `commandTail`.
Screens runKemtab(const Script& script, const std::string& elementFile, const std::string& chartPicture,
                  const std::string& commandTail);

}  // namespace manual
