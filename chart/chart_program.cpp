#include "chart/chart_program.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "chart/data_folder.h"
#include "chart/report.h"
#include "chart/screen_image.h"
#include "console/box_chars.h"
#include "console/failure.h"
#include "console/number_text.h"
#include "windows/window_library.h"

namespace chart {
namespace {

constexpr std::string_view degreesKelvin = "\xF8K";

// `bars` dividers three columns apart, the first and last as given: the oxidation-state
// dividers of row 18 are "│  │ ... │", the shell dividers of row 22 "┤  │ ... │  ├".
std::string dividers(char first, char last, int bars) {
  std::string run(1, first);
  for (int k = 2; k < bars; ++k) run += std::string("  ") + console::box::thinVertical;
  return run + "  " + last;
}
const std::string oxidationDividers = dividers(console::box::thinVertical, console::box::thinVertical, 9);
const std::string shellDividers = dividers(console::box::thinTeeLeft, console::box::thinTeeRight, 8);

struct PanelPlace {
  int row;
  int column;
};
constexpr std::array<PanelPlace, 10> panelPlaces{{
    {5, 61}, {6, 66}, {7, 66}, {8, 66}, {9, 66}, {10, 66}, {11, 66}, {12, 69}, {13, 69}, {14, 69}}};

const ChartCell& cellAt(int row, int column) {
  return chartCells()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string startArgument(std::string_view commandTail) {
  std::string argument(commandTail.substr(std::min(commandTail.find_first_not_of(' '), commandTail.size())));
  for (char& c : argument) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return argument;
}

int startElementFor(std::string_view argument, int count) {
  int start = 0;
  const auto& symbols = symbolList();
  for (int i = 1; i <= count && i <= elementCount; ++i) {
    if (startArgument(symbols[static_cast<std::size_t>(i)]) == argument) start = i;
  }
  return start == 0 ? defaultStartElement : start;
}

ChartPosition moveOnChart(ChartPosition from, std::uint8_t scanCode) {
  ChartPosition at = from;
  do {
    switch (scanCode) {
      case console::scan::right: at.column = at.column % chartColumns + 1; break;
      case console::scan::left: at.column = at.column == 1 ? chartColumns : at.column - 1; break;
      case console::scan::down: at.row = at.row % chartRows + 1; break;
      case console::scan::up: at.row = at.row == 1 ? chartRows : at.row - 1; break;
      default: return from;
    }
  } while (cellAt(at.row, at.column).element == 0);
  return at;
}

ChartProgram::ChartProgram(console::Console& console, windows::WindowLibrary& library, console::Printer& printer,
                           ChartFiles files)
    : console_(console), library_(library), printer_(printer), files_(std::move(files)) {}

ChartProgram::~ChartProgram() = default;

void ChartProgram::startUp(std::string_view commandTail) {
  const std::string argument = startArgument(commandTail);
  library_.initWindows(1, 1, 8, 0, 1, 0);
  console_.clearScreen();
  loadScreenImageFile(locate(files_.chartPicture, "loading"), console_.screen());
  console_.setColours(0, 7);
  console_.moveCursor(24, 1);
  console_.printText(statusLine);

  const std::string elementPath = locate(files_.elementFile, "opening");
  elementFile_ = std::make_unique<ElementFile>(openElementFile(elementPath));
  const int count = elementFile_->recordCount();
  if (count != elementCount) {
    throw console::Failure(console::Failure::Kind::data, "Bad element data",
                           elementPath + ": it holds " + std::to_string(count) +
                               " whole records of 1024 bytes where the chart needs " +
                               std::to_string(elementCount));
  }
  const auto& symbols = symbolList();
  for (int i = 1; i <= count; ++i) {
    std::string symbol(symbols[static_cast<std::size_t>(i)]);
    if (symbol.size() == 1) symbol += ' ';
    elementSymbol_[static_cast<std::size_t>(i)] = std::move(symbol);
  }
  startElement_ = startElementFor(argument, count);
  const CellPlace start = cellOf(startElement_);
  chartRow_ = start.chartRow;
  chartColumn_ = start.chartColumn;
  showElement();
  previousChartRow_ = chartRow_;
  previousChartColumn_ = chartColumn_;
}

std::string ChartProgram::locate(const std::string& name, std::string_view operation) const {
  if (files_.dataFolder.empty()) return name;
  if (auto found = findDataFile(name, files_.dataFolder)) return *found;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  throw console::Failure(console::Failure::Kind::file, "File not found",
                         std::string(operation) + " " + name + ": neither in the current folder" +
                             (error ? std::string() : " " + here.string()) + " nor in " + files_.dataFolder);
}

void ChartProgram::run() {
  while (handleKey(console_.waitKey())) {
  }
  shutdown();
}

bool ChartProgram::handleKey(console::Key key) {
  if (key.isExtended()) {
    handleExtendedKey(key.code);
    if (stack_.openWindowCount == 0) {
      hideElement();
      showElement();
      previousChartRow_ = chartRow_;
      previousChartColumn_ = chartColumn_;
    }
    return true;
  }
  return !(key.isOrdinary() && (key.code == console::keycode::enter || key.code == console::keycode::escape));
}

void ChartProgram::handleExtendedKey(std::uint8_t scanCode) {
  switch (scanCode) {
    case console::scan::right:
    case console::scan::left:
    case console::scan::down:
    case console::scan::up:
      if (stack_.openWindowCount > 0) return;
      {
        const ChartPosition next = moveOnChart(highlighted(), scanCode);
        chartRow_ = next.row;
        chartColumn_ = next.column;
      }
      return;
    case console::scan::f1:
    case console::scan::f2:
    case console::scan::f3:
    case console::scan::f4:
      toggleInfoWindow(scanCode - console::scan::f1 + 1, stack_, library_, console_, record_);
      return;
    case console::scan::f5: printElementReport(console_, record_, printer_); return;
    case console::scan::f10: closeAllInfoWindows(stack_, library_); return;
    default: return;
  }
}

void ChartProgram::showElement() {
  const ChartCell& cell = cellAt(chartRow_, chartColumn_);
  console_.setColours(cell.colour + 16, 0);
  console_.moveCursor(cell.screenRow, cell.screenColumn);
  readElementRecord(*elementFile_, cell.element, record_);
  console_.printText(elementSymbol_[static_cast<std::size_t>(cell.element)]);

  console_.setColours(cell.colour, 0);
  using console::Ending;
  const auto at = [this](int row, int column) { console_.moveCursor(row, column); };
  // A value of 0 means the record has no figure for it.
  const auto numberOrNoData = [this](auto value, std::string_view unit) {
    if (value == 0) {
      console_.printText("no data", Ending::lineEnd);
      return;
    }
    console_.printNumber(value);
    console_.printText(unit);
  };
  at(5, 61);
  console_.printText(record_.name);
  at(6, 66);
  console_.printText(record_.symbol);
  at(7, 66);
  console_.printNumber(int{record_.atomicNumber});
  at(8, 66);
  console_.printNumber(record_.atomicWeight);
  at(9, 66);
  numberOrNoData(int{record_.meltingPoint}, degreesKelvin);
  at(10, 66);
  numberOrNoData(int{record_.boilingPoint}, degreesKelvin);
  at(11, 66);
  numberOrNoData(record_.density, "");
  at(12, 69);
  numberOrNoData(record_.electronegativity, "");
  at(13, 69);
  numberOrNoData(record_.ionizationPotential, "");
  at(14, 69);
  numberOrNoData(record_.specificHeat, "");
  for (int shell = 1; shell <= shellCount; ++shell) {
    at(22, 58 + 3 * (shell - 1));
    console_.printText(trimmed(console::numberText(int{record_.shellElectrons[static_cast<std::size_t>(shell)]})));
  }
  for (int i = 1; i <= oxidationEntries; ++i) {
    const int state = record_.oxidationState[static_cast<std::size_t>(i)];
    if (state == 0) break;
    at(18, 57 + 3 * (i - 1));
    console_.printMasked("##", state);
  }
}

void ChartProgram::hideElement() {
  const ChartCell& cell = cellAt(previousChartRow_, previousChartColumn_);
  console_.setColours(cell.colour, 0);
  console_.moveCursor(cell.screenRow, cell.screenColumn);
  console_.printText(elementSymbol_[static_cast<std::size_t>(cell.element)]);
  for (const PanelPlace& place : panelPlaces) {
    console_.moveCursor(place.row, place.column);
    console_.skipColumns(10);
  }
  console_.setColours(12, 0);
  console_.moveCursor(18, 56);
  console_.printText(oxidationDividers, console::Ending::lineEnd);
  console_.setColours(9, 0);
  console_.moveCursor(22, 57);
  console_.printText(shellDividers, console::Ending::lineEnd);
}

void ChartProgram::shutdown() {
  console_.setColours(7, 0);
  console_.clearScreen();
  elementFile_.reset();
  console_.present();
}

std::string failureReport(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const console::Failure& report) {
    return report.what();
  } catch (const windows::WindowHalt& halt) {
    return halt.what();
  } catch (const std::exception& fault) {
    return std::string("Program fault: ") + fault.what();
  } catch (...) {
    return "Program fault: unknown";
  }
}

}  // namespace chart
