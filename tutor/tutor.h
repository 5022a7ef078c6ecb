#pragma once
// The one state instance of a run of dendra, created by main and passed down: the run's
// model state with the console it is shown on and the armed error route.

#include "console/console.h"
#include "tutor/model/run_state.h"

namespace tutor {

enum class ErrorRoute {
  StartupReset,
  TrainingReset,
  UnexpectedCondition,
  DivisionByZero,
  WeightFileMissing,
  NoColorGraphics,
};

// Thrown to abandon the current activity and redraw the main menu from scratch.
struct GoToMainMenu {};

// The one way an activity ends, whether it has finished or is abandoned deep inside: the
// main menu loop catches it and draws the menu afresh.
[[noreturn]] inline void returnToMainMenu() { throw GoToMainMenu{}; }

struct Tutor : RunState {
  explicit Tutor(console::Console& c) : console(c) {}

  console::Console& console;
  ErrorRoute errorTrap = ErrorRoute::UnexpectedCondition;
  // At most this many patterns a second in a training run, so a learner can follow it;
  // 0: as fast as the machine allows.
  int trainingPace = 0;
  // A training run ends after the last pattern of this cycle, as a key there would end it,
  // so a class stops at the same place on every machine; 0: no such stop.
  int trainingStopAt = 0;

  // Arming replaces the route armed before; there is no nesting.
  void armErrorTrap(ErrorRoute route) { errorTrap = route; }
};

// True when the display is monochrome (the training screen then draws 7 for 9).
inline bool monochromeDisplay(const Tutor& tutor) { return tutor.console.device().isMonochrome(); }

}  // namespace tutor
