// kemtab: the periodic chart. Options, then the symbol of the element to start on.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "chart/chart_program.h"
#include "chart/command_line.h"
#include "chart/data_folder.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/printer/file_printer.h"
#include "console/printer/system_printer.h"
#include "console/terminal/terminal_device.h"
#include "windows/window_library.h"

namespace {

std::unique_ptr<console::Printer> printerFor(const chart::KemtabOptions& options) {
  if (!options.printTo.empty()) return std::make_unique<console::FilePrinter>(options.printTo);
  console::PrinterPlaces places;
  places.queue = options.printerQueue;
  return std::make_unique<console::SystemPrinter>(places);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dataFolder = chart::installedDataFolder().string();
  const chart::KemtabCommandLine line = chart::readCommandLine(argc, argv, dataFolder);
  if (!line.outcome.run) return console::printOutcome(line.outcome);

  std::unique_ptr<console::TerminalDevice> device;
  try {
    // The chart never shows the graphics screen: the terminal need not be asked about it.
    console::TerminalOptions terminal;
    terminal.graphics = console::GraphicsMode::none;
    device = console::TerminalDevice::open(terminal);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kemtab: %s\n", failure.what());
    return 1;
  }

  std::string report;
  try {
    console::Console console(*device);
    windows::WindowLibrary library(console);
    const std::unique_ptr<console::Printer> printer = printerFor(line.options);
    chart::ChartFiles files;
    files.dataFolder = dataFolder;
    chart::ChartProgram program(console, library, *printer, files);
    program.startUp(line.options.commandTail);
    program.run();
    device->restore();
    return 0;
  } catch (...) {
    report = chart::failureReport(std::current_exception());
  }
  device->restore();
  console::showAfterRestore(report, true);
  return 1;
}
