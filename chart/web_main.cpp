// kemtab in the page: the symbol arrives as the command tail, element.dat and kemtab.bsv
// come with the page into its folder, F5's reports go to the page.

#include <unistd.h>

#include <exception>
#include <string>

#include "chart/chart_program.h"
#include "chart/command_line.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/web/web_device.h"
#include "console/web/web_printer.h"
#include "windows/window_library.h"

namespace {

// Where the page puts the data files before the program starts.
constexpr const char* pageFolder = "/kemtab";

}  // namespace

int main(int argc, char** argv) {
  const chart::KemtabCommandLine line = chart::readCommandLine(argc, argv, pageFolder);
  if (!line.outcome.run) return console::endInPage(line.outcome.exitStatus, console::pageOutcomeText(line.outcome));
  if (!line.options.printTo.empty() || !line.options.printerQueue.empty()) {
    return console::endInPage(console::usageErrorStatus, "kemtab: the page keeps F5's reports itself; it takes no printer");
  }
  if (::chdir(pageFolder) != 0) return console::endInPage(1, "kemtab: the page has no data folder");

  std::string report;
  try {
    console::WebOptions options;
    options.altDigitsAreFunctionKeys = true;
    options.graphics = false;
    console::WebDevice device(options);
    console::Console console(device);
    windows::WindowLibrary library(console);
    console::WebPrinter printer;
    chart::ChartFiles files;
    files.dataFolder = pageFolder;
    chart::ChartProgram program(console, library, printer, files);
    program.startUp(line.options.commandTail);
    program.run();
    return console::endInPage(0);
  } catch (...) {
    report = chart::failureReport(std::current_exception());
  }
  return console::endInPage(1, report);
}
