// kemtab: the periodic chart. At most one argument, the symbol of the element to start on.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "chart/chart_program.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/printer/system_printer.h"
#include "console/terminal/terminal_device.h"
#include "windows/window_library.h"

int main(int argc, char** argv) {
  // The command tail as typed, arguments joined by single blanks.
  std::string commandTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail += ' ';
    commandTail += argv[i];
  }

  std::unique_ptr<console::TerminalDevice> device;
  try {
    device = console::TerminalDevice::open();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kemtab: %s\n", failure.what());
    return 1;
  }

  std::string report;
  try {
    console::Console console(*device);
    windows::WindowLibrary library(console);
    console::SystemPrinter printer;
    chart::ChartProgram program(console, library, printer);
    program.startUp(commandTail);
    program.run();
    device->restore();
    return 0;
  } catch (const console::Failure& failure) {
    report = failure.what();
  } catch (const windows::WindowHalt& halt) {
    report = halt.what();
  } catch (const std::exception& fault) {
    report = std::string("Program fault: ") + fault.what();
  }
  device->restore();
  console::showAfterRestore(report, true);
  return 1;
}
