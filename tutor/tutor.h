#pragma once
// The one state instance of a run of dendra, created by main and passed down.

#include <cstdint>
#include <exception>

#include "console/console.h"
#include "tutor/model/network.h"

namespace tutor {

enum class ErrorRoute {
  StartupReset,
  TrainingReset,
  UnexpectedCondition,
  DivisionByZero,
  WeightFileMissing,
  NoColorGraphics,
};

// The seven fields of STATUS.
struct Counters {
  std::int16_t patternNumber = 0;
  std::int16_t trainingCycle = 0;
  std::int16_t trueThisCycle = 0;
  std::int16_t trueLastCycle = 0;
  float errorSum = 0;
  float averageError = 0;
  std::int16_t truthCycle = 0;
  bool operator==(const Counters&) const = default;
};

// Thrown to abandon the current activity and redraw the main menu from scratch.
struct GoToMainMenu {};

struct Tutor {
  explicit Tutor(console::Console& c) : console(c) {}

  console::Console& console;
  Network network;
  Patterns patterns;
  Counters counters;
  bool untrainedFlag = false;   // "YES" while true
  bool truthSavedFlag = false;  // "YES" while true
  ErrorRoute errorTrap = ErrorRoute::UnexpectedCondition;
  std::int16_t lastWeightFileNumber = 0;

  // Arming replaces the route armed before; there is no nesting.
  void armErrorTrap(ErrorRoute route) { errorTrap = route; }
};

}  // namespace tutor
