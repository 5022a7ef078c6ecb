#include "tools/manual/session.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "chart/chart_program.h"
#include "console/printer/printer.h"
#include "tutor/shell/main_menu.h"
#include "tutor/shell/start_up.h"
#include "windows/window_library.h"

namespace manual {

namespace fs = std::filesystem;

console::Key FigureDevice::pollKey() {
  release();
  const console::Key key = ScriptedDevice::pollKey();
  if (!key.empty() && console_) {
    console_->completeDrawing();
    Moment moment;
    moment.text = console_->screen();
    moment.border = console_->border();
    moment.graphics = console_->graphicsShowing();
    if (moment.graphics) moment.picture = console_->graphics();
    moment.lastTraining = lastTraining_;
    moments_.push_back(std::move(moment));
  }
  return key;
}

void FigureDevice::keyOnceShown(console::Key key, std::string text) { held_.push_back({key, 1, std::move(text)}); }

void FigureDevice::keyAfterPollsInTurn(console::Key key, int polls) {
  if (held_.empty()) {
    keyAfterPolls(key, polls);
  } else {
    held_.push_back({key, polls, {}});
  }
}

void FigureDevice::release() {
  while (!held_.empty()) {
    const Held& next = held_.front();
    if (!next.shown.empty()) {
      if (keysLeft() != 0 || !console_) return;
      bool shown = false;
      for (int row = 1; row <= console::TextScreen::rows && !shown; ++row) {
        shown = console_->screen().text(row).find(next.shown) != std::string::npos;
      }
      if (!shown) return;
    }
    keyAfterPolls(next.key, next.polls);
    held_.pop_front();
  }
}

bool FigureDevice::keyWaiting() {
  release();
  return ScriptedDevice::keyWaiting();
}

bool FigureDevice::waitForInput(std::chrono::milliseconds timeout) {
  release();
  return ScriptedDevice::waitForInput(timeout);
}

void FigureDevice::present(const console::TextScreen& screen, int border) {
  ScriptedDevice::present(screen, border);
  if (screen.text(22).find("PRESS ANY KEY TO RETURN TO MAIN MENU") != std::string::npos &&
      screen.text(6).find("INPUT NEURONS") != std::string::npos) {
    lastTraining_ = screen;
  }
}

Script& Script::press(char c, std::string figure, std::string mark) {
  return press(console::Key::ordinary(static_cast<std::uint8_t>(c)), std::move(figure), std::move(mark));
}

Script& Script::press(console::Key key, std::string figure, std::string mark) {
  steps_.push_back({key, 1, std::move(figure), std::move(mark), false, {}});
  return *this;
}

Script& Script::pressAfterPolls(char c, int polls, std::string figure, std::string mark) {
  steps_.push_back(
      {console::Key::ordinary(static_cast<std::uint8_t>(c)), polls, std::move(figure), std::move(mark), false, {}});
  return *this;
}

Script& Script::pressWhenShown(console::Key key, std::string mark, std::string figure) {
  steps_.push_back({key, 0, std::move(figure), std::move(mark), true, {}});
  return *this;
}

Script& Script::keepTrainingScreen(std::string figure) {
  if (steps_.empty()) throw std::logic_error("a training screen is kept at a key");
  steps_.back().trainingFigure = std::move(figure);
  return *this;
}

namespace {

bool shows(const Moment& moment, const std::string& text) {
  for (int row = 1; row <= console::TextScreen::rows; ++row) {
    if (!moment.graphics && moment.text.text(row).find(text) != std::string::npos) return true;
    if (moment.graphics) {
      std::string line;
      for (int column = 1; column <= console::GraphicsScreen::columns; ++column) {
        const auto c = moment.picture.text(row, column);
        line += c ? static_cast<char>(*c) : ' ';
      }
      if (line.find(text) != std::string::npos) return true;
    }
  }
  return false;
}

void load(FigureDevice& device, const Script& script) {
  for (const Step& step : script.steps()) {
    if (step.whenShown) {
      device.keyOnceShown(step.key, step.mark);
    } else {
      device.keyAfterPollsInTurn(step.key, step.polls);
    }
  }
}

Screens collect(const FigureDevice& device, const Script& script, const std::string& program) {
  if (device.keysNotTaken() != 0) {
    throw std::runtime_error(program + " session ended with " + std::to_string(device.keysNotTaken()) +
                             " keys not taken");
  }
  Screens screens;
  const auto& moments = device.moments();
  for (std::size_t k = 0; k < script.steps().size(); ++k) {
    const Step& step = script.steps()[k];
    if (k >= moments.size()) throw std::runtime_error(program + ": no screen for key " + std::to_string(k + 1));
    if (!step.mark.empty() && !shows(moments[k], step.mark)) {
      throw std::runtime_error(program + ": the screen at key " + std::to_string(k + 1) + " does not show \"" +
                               step.mark + "\"");
    }
    if (!step.figure.empty()) screens[step.figure] = moments[k];
    if (!step.trainingFigure.empty()) {
      if (!moments[k].lastTraining) {
        throw std::runtime_error(program + ": no training screen before key " + std::to_string(k + 1));
      }
      Moment training;
      training.text = *moments[k].lastTraining;
      training.border = 1;
      screens[step.trainingFigure] = training;
    }
  }
  return screens;
}

// A working folder of its own for one session, left and removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() : home_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "manual-figures-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    fs::current_path(folder_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::current_path(home_, ignored);
    fs::remove_all(folder_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  fs::path home_;
  fs::path folder_;
};

class NoPrinter : public console::Printer {
 public:
  void print(std::string_view) override {}
};

}  // namespace

DendraRun runDendra(const Script& script, const std::function<void()>& prepare, int stopAt) {
  ScratchFolder folder;
  if (prepare) prepare();
  FigureDevice device;
  console::Console console(device);
  device.follow(&console);
  tutor::Tutor tutor(console);
  tutor.trainingStopAt = stopAt;
  load(device, script);
  try {
    tutor::startUp(tutor);
    tutor::mainMenu(tutor);
  } catch (const console::ScriptExhausted&) {
    // The session ends where the script does.
  }
  return {collect(device, script, "dendra"), tutor.network, tutor.counters};
}

Screens runKemtab(const Script& script, const std::string& elementFile, const std::string& chartPicture,
                  const std::string& commandTail) {
  FigureDevice device;
  console::Console console(device);
  device.follow(&console);
  windows::WindowLibrary library(console);
  NoPrinter printer;
  chart::ChartProgram program(console, library, printer, {elementFile, chartPicture});
  load(device, script);
  try {
    program.startUp(commandTail);
    program.run();
  } catch (const console::ScriptExhausted&) {
  }
  return collect(device, script, "kemtab");
}

}  // namespace manual
