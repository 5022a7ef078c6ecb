// The native side of the page tests: a program from start-up on a keyboard that gives
// the next key of a script each time the program waits for one, as the page tests press
// a key each time the page's program waits. It prints, as JSON, what the screen showed
// each time a key was given and at the end: the 25 rows of text (code page 437 as the
// terminal shows it), the attribute bytes, and the graphics screen's pixels when that
// was up.
//
//   web_screen_script [--picture=FILE] dendra FOLDER [--pace=N] -- KEY...
//   web_screen_script [--picture=FILE] kemtab FOLDER [SYMBOL] -- KEY...
// --picture writes the last screen as the page draws it at one screen pixel per pixel,
// with the page's font and colours, blinking characters shown (a PPM image).
// FOLDER is the working folder (kemtab: holding element.dat and kemtab.bsv). The JSON
// has the times too (milliseconds from the start): "keyTimes" as each key was given,
// "endTime" when the program waited past the script's end. Keys are
// named as the browser names them: "a", "Enter", "Escape", "ArrowUp", "F1" ... "F10".

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/printer/printer.h"
#include "console/scripted_device.h"
#include "console/terminal/glyph_font.h"
#include "console/web/web_font.h"
#include "tutor/command_line.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/shell/main_menu.h"
#include "tutor/shell/start_up.h"
#include "tutor/tutor.h"
#include "windows/window_library.h"

namespace {

using console::Key;

std::optional<Key> keyNamed(const std::string& name) {
  static const std::map<std::string, Key> named = {
      {"Enter", Key::ordinary(13)},           {"Escape", Key::ordinary(27)},
      {"Backspace", Key::ordinary(8)},        {"Tab", Key::ordinary(9)},
      {"ArrowUp", Key::extended(72)},         {"ArrowDown", Key::extended(80)},
      {"ArrowLeft", Key::extended(75)},       {"ArrowRight", Key::extended(77)},
      {"Home", Key::extended(71)},            {"End", Key::extended(79)},
      {"PageUp", Key::extended(73)},          {"PageDown", Key::extended(81)},
      {"F1", Key::extended(59)},              {"F2", Key::extended(60)},
      {"F3", Key::extended(61)},              {"F4", Key::extended(62)},
      {"F5", Key::extended(63)},              {"F6", Key::extended(64)},
      {"F7", Key::extended(65)},              {"F8", Key::extended(66)},
      {"F9", Key::extended(67)},              {"F10", Key::extended(68)},
  };
  if (const auto found = named.find(name); found != named.end()) return found->second;
  if (name.size() == 1) return Key::ordinary(static_cast<std::uint8_t>(name[0]));
  return std::nullopt;
}

// Keys one at a time, each once the program waits; the end of the script ends the run.
class WaitingKeyboard : public console::Device {
 public:
  explicit WaitingKeyboard(std::deque<Key> keys) : keys_(std::move(keys)) {}

  void present(const console::TextScreen& screen, int) override {
    text_ = screen;
    graphicsShown_ = false;
  }
  void presentGraphics(const console::GraphicsScreen& graphics) override {
    graphics_ = graphics;
    graphicsShown_ = true;
  }
  Key pollKey() override { return std::exchange(released_, Key{}); }
  bool keyWaiting() override { return !released_.empty(); }
  bool waitForInput(std::chrono::milliseconds) override {
    if (released_.empty()) {
      if (keys_.empty()) {
        endTime_ = sinceStart();
        throw console::ScriptExhausted("end of the key script");
      }
      keyTimes_.push_back(sinceStart());
      screens_.push_back(screenJson());
      released_ = keys_.front();
      keys_.pop_front();
    }
    return true;
  }
  void bell() override {}
  void tone(double, double) override {}
  bool isMonochrome() const override { return false; }
  bool hasGraphics() const override { return true; }

  // What the user sees now.
  std::string screenJson() const;
  // The same as the page's pixels: red, green, blue rows.
  bool writePicture(const std::string& path) const;
  // The screens shown as each key was given.
  const std::vector<std::string>& screens() const { return screens_; }
  const std::vector<double>& keyTimes() const { return keyTimes_; }
  double endTime() const { return endTime_; }

 private:
  std::deque<Key> keys_;
  Key released_;
  console::TextScreen text_;
  console::GraphicsScreen graphics_;
  bool graphicsShown_ = false;
  std::vector<std::string> screens_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::vector<double> keyTimes_;
  double endTime_ = 0;

  double sinceStart() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
};

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string WaitingKeyboard::screenJson() const {
  const WaitingKeyboard& device = *this;
  std::string out = "{\"text\": [\n";
  for (int row = 1; row <= console::TextScreen::rows; ++row) {
    std::string line;
    for (int column = 1; column <= console::TextScreen::columns; ++column) {
      const char32_t glyph = console::cp437ToUnicode(device.text_.character(row, column));
      console::appendUtf8(line, glyph == 0 ? U' ' : glyph);
    }
    out += jsonString(line) + (row < console::TextScreen::rows ? ",\n" : "\n");
  }
  out += "],\n\"attributes\": [\n";
  for (int row = 1; row <= console::TextScreen::rows; ++row) {
    out += "[";
    for (int column = 1; column <= console::TextScreen::columns; ++column) {
      out += std::to_string(device.text_.attribute(row, column)) + (column < console::TextScreen::columns ? "," : "");
    }
    out += row < console::TextScreen::rows ? "],\n" : "]\n";
  }
  out += "],\n\"graphics\": ";
  if (device.graphicsShown_) {
    // Text cells as their 8 x 8 glyphs, as the page draws them.
    const console::GraphicsScreen& g = device.graphics_;
    out += "[\n";
    for (int y = 0; y < console::GraphicsScreen::height; ++y) {
      std::string line;
      for (int x = 0; x < console::GraphicsScreen::width; ++x) {
        const int row = y / 8 + 1;
        const int column = x / 8 + 1;
        const std::optional<std::uint8_t> text = g.text(row, column);
        const std::uint8_t bits = text ? console::glyphRows(*text)[static_cast<std::size_t>(y % 8)] : g.cellLine(row, column, y % 8);
        line += (bits >> (7 - x % 8)) & 1 ? '1' : '0';
      }
      out += jsonString(line) + (y + 1 < console::GraphicsScreen::height ? ",\n" : "\n");
    }
    out += "]";
  } else {
    out += "null";
  }
  return out + "}";
}

bool WaitingKeyboard::writePicture(const std::string& path) const {
  using console::webGlyphHeight;
  using console::webGlyphWidth;
  const int width = console::TextScreen::columns * webGlyphWidth;
  const int height = graphicsShown_ ? console::webGraphicsRows : console::TextScreen::rows * webGlyphHeight;
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(width * height * 3));
  const auto put = [&pixels](const console::WebColour& colour) {
    for (const std::uint8_t part : colour) pixels += static_cast<char>(part);
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (graphicsShown_) {
        const int pixelRow = console::webGraphicsSourceRow(y);
        const int row = pixelRow / 8 + 1;
        const int column = x / 8 + 1;
        const std::optional<std::uint8_t> text = graphics_.text(row, column);
        const std::uint8_t bits =
            text ? console::glyphRows(*text)[static_cast<std::size_t>(pixelRow % 8)] : graphics_.cellLine(row, column, pixelRow % 8);
        put(console::webPalette[(bits >> (7 - x % 8)) & 1 ? 15 : 0]);
      } else {
        const int row = y / webGlyphHeight + 1;
        const int column = x / webGlyphWidth + 1;
        const std::uint8_t attribute = text_.attribute(row, column);
        const std::uint8_t bits = console::webGlyph(text_.character(row, column))[static_cast<std::size_t>(y % webGlyphHeight)];
        put(console::webPalette[(bits >> (7 - x % webGlyphWidth)) & 1 ? attribute & 15 : (attribute >> 4) & 7]);
      }
    }
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const bool written = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  return std::fclose(file) == 0 && written;
}

namespace {

void printScreens(const WaitingKeyboard& device, const std::string& ending) {
  std::string out = "{\"ending\": " + jsonString(ending) + ",\n\"screens\": [\n";
  for (const std::string& screen : device.screens()) out += screen + ",\n";
  out += device.screenJson() + "],\n\"keyTimes\": [";
  for (std::size_t i = 0; i < device.keyTimes().size(); ++i) {
    out += (i > 0 ? "," : "") + std::to_string(device.keyTimes()[i]);
  }
  out += "],\n\"endTime\": " + std::to_string(device.endTime()) + "}\n";
  std::fputs(out.c_str(), stdout);
}

int usage() {
  std::fputs("usage: web_screen_script dendra|kemtab FOLDER [ARGUMENT]... -- KEY...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string picture;
  if (argc > 1 && std::string(argv[1]).starts_with("--picture=")) {
    picture = std::string(argv[1]).substr(10);
    ++argv;
    --argc;
  }
  if (argc < 4) return usage();
  const std::string program = argv[1];
  if (::chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<const char*> arguments = {argv[1]};
  std::deque<Key> keys;
  int at = 3;
  for (; at < argc && std::string(argv[at]) != "--"; ++at) arguments.push_back(argv[at]);
  for (++at; at < argc; ++at) {
    const std::optional<Key> key = keyNamed(argv[at]);
    if (!key) {
      std::fprintf(stderr, "web_screen_script: no key named '%s'\n", argv[at]);
      return 2;
    }
    keys.push_back(*key);
  }

  WaitingKeyboard device(std::move(keys));
  console::Console console(device);
  std::string ending = "script";
  try {
    if (program == "dendra") {
      const tutor::DendraCommandLine line =
          tutor::readCommandLine(static_cast<int>(arguments.size()), arguments.data());
      if (!line.outcome.run) return console::printOutcome(line.outcome);
      tutor::Tutor tutor(console);
      tutor.trainingPace = line.options.pace;
      tutor::startUp(tutor);
      tutor::mainMenu(tutor);
      ending = "program";
    } else if (program == "kemtab") {
      windows::WindowLibrary library(console);
      class NoPrinter : public console::Printer {
        void print(std::string_view) override {}
      } printer;
      chart::ChartProgram chart(console, library, printer, chart::ChartFiles{});
      std::string tail;
      for (std::size_t i = 1; i < arguments.size(); ++i) tail += (i > 1 ? " " : "") + std::string(arguments[i]);
      chart.startUp(tail);
      chart.run();
      ending = "program";
    } else {
      return usage();
    }
  } catch (const console::ScriptExhausted&) {
    ending = "script";
  } catch (const std::exception& failure) {
    ending = std::string("failure: ") + failure.what();
  }
  printScreens(device, ending);
  if (!picture.empty() && !device.writePicture(picture)) {
    std::perror(picture.c_str());
    return 1;
  }
  return 0;
}
