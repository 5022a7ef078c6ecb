#include "chart/command_line.h"

#include <cstddef>
#include <vector>

namespace chart {
namespace {

using console::OptionArgument;

std::vector<console::OptionSpec> optionTable(KemtabOptions& options) {
  return {
      {"printer", 'P', OptionArgument::required, "QUEUE", "print F5 reports on the CUPS queue QUEUE",
       console::storeNonEmpty(options.printerQueue, "the queue name")},
      {"print-to", 0, OptionArgument::required, "FILE",
       "append F5 reports to FILE as UTF-8 text (CR LF\nline ends, a form feed after each) instead of printing",
       console::storeNonEmpty(options.printTo, "the file name")},
  };
}

constexpr std::string_view summary =
    "Show a periodic chart of the elements 1 to 107 in a terminal of at least\n"
    "80 x 25. SYMBOL, in any letter case, is the element to start on (fe: iron);\n"
    "palladium when it names none.\n";

std::string details(const std::string& dataFolder) {
  return "Keys:\n"
         "  arrows  move the highlight          F5   print a report on the element\n"
         "  F1      units                       F10  close all windows\n"
         "  F2      atomic and ionic radii      Enter or Esc  leave\n"
         "  F3      background of the discovery\n"
         "  F4      isotopes\n"
         "  F1 to F4 open a window on top of the others and close it again while it is on\n"
         "  top. Alt+1 to Alt+9 are F1 to F9 and Alt+0 is F10, for terminals that keep\n"
         "  function keys for themselves.\n"
         "\n"
         "Printing: without --printer or --print-to, F5 writes to /dev/lp0 when it can,\n"
         "else to the default CUPS queue; with no printer at all kemtab ends with\n"
         "\"Device timeout\".\n"
         "\n"
         "Files: element.dat (the element records) and kemtab.bsv (the chart picture),\n"
         "read from the current folder when they are there, else from\n"
         "  " + dataFolder + "\n"
         "\n"
         "Exit status:\n"
         "  0  left with Enter or Esc\n"
         "  1  ended by a failure report (a missing file, a printer fault)\n"
         "  2  a mistake on the command line\n";
}

}  // namespace

KemtabCommandLine readCommandLine(int argc, const char* const* argv, const std::string& dataFolder) {
  KemtabCommandLine line;
  const auto table = optionTable(line.options);
  const std::string text = details(dataFolder);
  const console::ProgramText program{"kemtab", "[OPTION]... [SYMBOL]", summary, text};
  line.outcome = console::parseCommandLine(table, program, true, argc, argv);
  if (line.outcome.run && !line.options.printerQueue.empty() && !line.options.printTo.empty()) {
    line.outcome = {};
    line.outcome.exitStatus = console::usageErrorStatus;
    line.outcome.standardError = console::usageError("kemtab", "--printer and --print-to cannot be used together");
    return line;
  }
  const auto& words = line.outcome.operands;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) line.options.commandTail += ' ';
    line.options.commandTail += words[i];
  }
  return line;
}

}  // namespace chart
