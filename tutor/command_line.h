#pragma once
// dendra's command line: what it asks for, read before the terminal is taken.

#include <string>

#include "console/command_options.h"
#include "console/graphics_mode.h"

namespace tutor {

struct DendraOptions {
  // Where the tutor keeps its files; empty: the current folder.
  std::string folder;
  // How the graphs reach the terminal.
  console::GraphicsMode graphics = console::GraphicsMode::automatic;
};

struct DendraCommandLine {
  DendraOptions options;
  console::CommandLineOutcome outcome;
};

DendraCommandLine readCommandLine(int argc, const char* const* argv);

}  // namespace tutor
