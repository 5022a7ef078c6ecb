#pragma once
// kemtab's spine: start-up, the highlight and its side panel, the key loop with its
// movement rules and window keys, and shutdown.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "chart/chart_tables.h"
#include "chart/element_file.h"
#include "chart/element_record.h"
#include "chart/info_windows.h"
#include "console/console.h"
#include "console/keys.h"

namespace console {
class Printer;
}
namespace windows {
class WindowLibrary;
}

namespace chart {

constexpr int defaultStartElement = 46;

// The command tail as it is matched: leading blanks skipped, a to z upper-cased, the rest
// (trailing blanks too) kept.
std::string startArgument(std::string_view commandTail);
// The element among the first `count` whose upper-case symbol equals `argument`, else 46.
int startElementFor(std::string_view argument, int count);

struct ChartPosition {
  int row = 0;
  int column = 0;
  bool operator==(const ChartPosition&) const = default;
};

// One movement key (an arrow's scan code) from `from`: on in that direction, wrapping
// within the chart row or column, until a cell holds an element.
ChartPosition moveOnChart(ChartPosition from, std::uint8_t scanCode);

struct ChartFiles {
  std::string elementFile = "element.dat";
  std::string chartPicture = "kemtab.bsv";
  // Where the two are looked for when they are not in the current folder; empty: nowhere.
  std::string dataFolder = {};
};

class ChartProgram {
 public:
  ChartProgram(console::Console& console, windows::WindowLibrary& library, console::Printer& printer,
               ChartFiles files = {});
  ~ChartProgram();

  // Sets up the window library, shows the chart and highlights the start element.
  // Throws console::Failure for a missing or unusable file.
  void startUp(std::string_view commandTail);
  // The key loop; returns after Enter or Esc with the screen cleared in 7 on 0.
  void run();
  // One key of the loop; false when it ends the program.
  bool handleKey(console::Key key);

  void showElement();
  void hideElement();
  void handleExtendedKey(std::uint8_t scanCode);

  ChartPosition highlighted() const { return {chartRow_, chartColumn_}; }
  int startElement() const { return startElement_; }
  const ElementRecord& record() const { return record_; }
  const WindowStack& windowStack() const { return stack_; }

 private:
  void shutdown();
  // The path to open for one of the files; "File not found" naming both places when neither has it.
  std::string locate(const std::string& name, std::string_view operation) const;

  console::Console& console_;
  windows::WindowLibrary& library_;
  console::Printer& printer_;
  ChartFiles files_;
  std::unique_ptr<ElementFile> elementFile_;
  std::array<std::string, elementCount + 1> elementSymbol_{};
  int startElement_ = defaultStartElement;
  int chartRow_ = 0;
  int chartColumn_ = 0;
  int previousChartRow_ = 0;
  int previousChartColumn_ = 0;
  WindowStack stack_;
  ElementRecord record_;
};

// What kemtab says when `failure` ended it: a failure's or a window halt's own report,
// anything else as a program fault.
std::string failureReport(const std::exception_ptr& failure);

}  // namespace chart
