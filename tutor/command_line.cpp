#include "tutor/command_line.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace tutor {
namespace {

using console::OptionArgument;

// Digits only: a sign, a blank or a fraction is a mistake, not something to round.
std::function<std::string(std::string_view)> storeWholeNumber(int& target, int lowest, int highest,
                                                              const std::string& what) {
  return [&target, lowest, highest, what](std::string_view value) -> std::string {
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    const bool digitsOnly = !value.empty() && value.front() != '-' && value.front() != '+';
    if (!digitsOnly || error != std::errc{} || end != value.data() + value.size() || n < lowest || n > highest) {
      return "give " + what + " from " + std::to_string(lowest) + " to " + std::to_string(highest);
    }
    target = n;
    return {};
  };
}

std::vector<console::OptionSpec> optionTable(DendraOptions& options) {
  return {
      {"dir", 'd', OptionArgument::required, "DIR",
       "keep the tutor's files in DIR, made if missing\n(default: the current folder)",
       console::storeNonEmpty(options.folder, "the folder name")},
      {"export", 0, OptionArgument::required, "FILE",
       "write the folder's files to the tar archive FILE\nand end, without a screen",
       console::storeNonEmpty(options.exportArchive, "the archive's name")},
      {"import", 0, OptionArgument::required, "FILE",
       "take dendra's files from the tar archive FILE into\nthe folder, all or none, and end",
       console::storeNonEmpty(options.importArchive, "the archive's name")},
      {"graphics", 0, OptionArgument::required, "MODE",
       "show the graphs as MODE: sixel (an image),\nbraille, blocks (characters) or none\n"
       "(default: auto, the best the terminal offers)",
       [&options](std::string_view value) -> std::string {
         const std::optional<console::GraphicsMode> mode = console::graphicsModeNamed(value);
         if (!mode) return "the modes are auto, sixel, braille, blocks and none";
         options.graphics = *mode;
         return {};
       }},
      {"pace", 0, OptionArgument::required, "N",
       "train at most N patterns a second (1 to 100000), to\nwatch it learn, e.g. 20 (default: as fast as it can)",
       storeWholeNumber(options.pace, slowestPace, fastestPace, "a whole number of patterns a second")},
      {"stop-at", 0, OptionArgument::required, "CYCLE",
       "end each training run after cycle CYCLE (1 to 32000)\nas a key would, e.g. with --pace for a class\n"
       "(default: train until a key or the cycle limit)",
       storeWholeNumber(options.stopAt, firstStopCycle, lastStopCycle, "the number of a training cycle")},
  };
}

constexpr std::string_view summary =
    "Train a small neural network (3 inputs, 5 middle neurons, 7 outputs) on the\n"
    "mixing of the primary colours and watch it learn, in a terminal of at least\n"
    "80 x 25.\n";

constexpr std::string_view details =
    "Keys of the main menu:\n"
    "  1  the four introduction pages      6  save the weights to a weight file\n"
    "  2  train (any key stops and saves)  7  load a weight file\n"
    "  3  test the network                 8  load the standard weights\n"
    "  4  the numerical analysis           9  randomize the weights\n"
    "  5  graphs of the training history   X  leave\n"
    "  Esc leaves the analysis and graph menus.\n"
    "\n"
    "Files, in the folder of --dir or else the current folder:\n"
    "  STATUS and WEIGHTS (the training state), GRAPHS1 to GRAPHS4 and ERRFUNC (the\n"
    "  training history), WEIGHTS0 to WEIGHTS9 (saved weights). Missing state files\n"
    "  are made afresh with random weights.\n"
    "\n"
    "Moving a folder: --export writes its files to one tar archive, --import takes\n"
    "them from one. An imported archive may hold only those files under their own\n"
    "names; each is checked as dendra reads it, and a refused one changes nothing.\n"
    "\n"
    "Exit status:\n"
    "  0  left with X\n"
    "  1  stopped by a failure it could not recover from, another dendra works\n"
    "     in the folder already, or an archive was refused\n"
    "  2  a mistake on the command line\n"
    "  Ctrl-C, a termination request or a hang-up during training saves the\n"
    "  state as a key would, then ends dendra as that signal does.\n";

constexpr console::ProgramText programText{"dendra", "[OPTION]...", summary, details};

}  // namespace

DendraCommandLine readCommandLine(int argc, const char* const* argv) {
  DendraCommandLine line;
  const auto table = optionTable(line.options);
  line.outcome = console::parseCommandLine(table, programText, false, argc, argv);
  if (line.outcome.run && !line.options.exportArchive.empty() && !line.options.importArchive.empty()) {
    line.outcome.run = false;
    line.outcome.exitStatus = console::usageErrorStatus;
    line.outcome.standardError = console::usageError(programText.name, "--export and --import go one at a time");
  }
  return line;
}

}  // namespace tutor
