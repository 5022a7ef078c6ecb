#pragma once
// dendra's command line: what it asks for, read before the terminal is taken.

#include <string>

#include "console/command_options.h"

namespace tutor {

struct DendraOptions {
  // Where the tutor keeps its files; empty: the current folder.
  std::string folder;
};

struct DendraCommandLine {
  DendraOptions options;
  console::CommandLineOutcome outcome;
};

DendraCommandLine readCommandLine(int argc, const char* const* argv);

}  // namespace tutor
