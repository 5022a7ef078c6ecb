#pragma once
// A GNU-style command line read against a table of options: long options (--name,
// --name=VALUE, --name VALUE, unambiguous abbreviations), short options (-x, -xVALUE,
// -x VALUE, clusters), "--" to end the options, other words kept in order as operands.
// --help and --version are always there. Reading touches no file: the outcome says what
// to print where and whether the program runs.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

enum class OptionArgument { none, required, optional };

struct OptionSpec {
  std::string_view longName;  // without the dashes
  char shortName = 0;         // 0: none
  OptionArgument argument = OptionArgument::none;
  std::string_view valueName;  // shown in the help: "DIR" as in --dir=DIR
  // The help text; a '\n' continues it on the next line under the first.
  std::string_view help;
  // Takes the value (empty when there is none); returns what is wrong with it, or empty.
  std::function<std::string(std::string_view value)> take;
};

// A `take` that keeps a value that is not empty in `field`; `what` names it in the complaint
// about an empty one ("the folder name").
std::function<std::string(std::string_view)> storeNonEmpty(std::string& field, std::string_view what);

struct ProgramText {
  std::string_view name;     // "dendra": in every message
  std::string_view usage;    // after "Usage: <name> ", e.g. "[OPTION]... [SYMBOL]"
  std::string_view summary;  // what the program is, before the options
  std::string_view details;  // keys, files, exit status: after the options
};

struct CommandLineOutcome {
  bool run = false;    // false: print and end with exitStatus
  int exitStatus = 0;  // 0 after --help and --version, 2 after a usage error
  std::string standardOutput;
  std::string standardError;
  std::vector<std::string> operands;
};

inline constexpr int usageErrorStatus = 2;

// Reads argv[1] onwards. `allowOperands`: words that are no options are kept; otherwise the
// first one is a usage error.
CommandLineOutcome parseCommandLine(std::span<const OptionSpec> options, const ProgramText& text, bool allowOperands,
                                    int argc, const char* const* argv);

// Prints an outcome that ends the program and returns its exit status.
int printOutcome(const CommandLineOutcome& outcome);

// The --help text: usage, summary, one line per option (the table's and the two standard
// ones), details.
std::string helpText(std::span<const OptionSpec> options, const ProgramText& text);

// The --version text: program, package and version, copyright and licence.
std::string versionText(std::string_view name);

// The one-line message and the pointer to --help, as a usage error prints them.
std::string usageError(std::string_view name, std::string_view message);

}  // namespace console
