#pragma once
// dendra's command line: what it asks for, read before the terminal is taken.

#include <string>

#include "console/command_options.h"
#include "console/graphics_mode.h"

namespace tutor {

// The range of --pace, in patterns a second.
constexpr int slowestPace = 1;
constexpr int fastestPace = 100000;
// The range of --stop-at: the training cycles a run can reach.
constexpr int firstStopCycle = 1;
constexpr int lastStopCycle = 32000;

struct DendraOptions {
  // Where the tutor keeps its files; empty: the current folder.
  std::string folder;
  // How the graphs reach the terminal.
  console::GraphicsMode graphics = console::GraphicsMode::automatic;
  // At most this many patterns a second in a training run; 0: as fast as the machine allows.
  int pace = 0;
  // A training run ends after the last pattern of this cycle as a key would end it; 0: it
  // runs until a key or the cycle limit.
  int stopAt = 0;
  // Instead of a run: the folder's files written to this archive, or this archive's files
  // taken into the folder. Empty: neither.
  std::string exportArchive;
  std::string importArchive;
};

struct DendraCommandLine {
  DendraOptions options;
  console::CommandLineOutcome outcome;
};

DendraCommandLine readCommandLine(int argc, const char* const* argv);

}  // namespace tutor
