#pragma once
// kemtab's command line: options, and the words that are no option as the command tail
// that names the element to start on. Read before the terminal is taken.

#include <string>

#include "console/command_options.h"

namespace chart {

struct KemtabOptions {
  // The words that are no option, joined by single blanks.
  std::string commandTail;
  // The CUPS queue for F5; empty: the machine's printer.
  std::string printerQueue;
  // F5 appends the report to this file instead of printing it; empty: print.
  std::string printTo;
};

struct KemtabCommandLine {
  KemtabOptions options;
  console::CommandLineOutcome outcome;
};

// `dataFolder`: where the installed element.dat and kemtab.bsv are, named in the help.
KemtabCommandLine readCommandLine(int argc, const char* const* argv, const std::string& dataFolder);

}  // namespace chart
