#include "tutor/screen_base/error_trap.h"

#include <string>

#include "tutor/model/line_format.h"
#include "tutor/model/state_format.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

struct RouteScreen {
  ErrorRoute route;
  std::string_view text;
  int column;
};

constexpr RouteScreen routeScreens[] = {
    {ErrorRoute::UnexpectedCondition, "UNEXPECTED CONDITION", 31},
    {ErrorRoute::DivisionByZero, "WEIGHT SIZES RESULT IN DIVISION BY ZERO", 22},
    {ErrorRoute::NoColorGraphics, "COLOR GRAPHICS ADAPTER ABSENT", 26},
};

const char* routeName(ErrorRoute route) {
  switch (route) {
    case ErrorRoute::StartupReset: return "StartupReset";
    case ErrorRoute::TrainingReset: return "TrainingReset";
    case ErrorRoute::UnexpectedCondition: return "UnexpectedCondition";
    case ErrorRoute::DivisionByZero: return "DivisionByZero";
    case ErrorRoute::WeightFileMissing: return "WeightFileMissing";
    case ErrorRoute::NoColorGraphics: return "NoColorGraphics";
  }
  return "unknown route";
}

[[noreturn]] void weightFileMissing(Tutor& tutor) {
  console::Console& console = tutor.console;
  // Printed over the load dialog in its colours; nothing is cleared.
  printAt(console, 13, 23, "     FILE");
  console.printNumber(static_cast<int>(tutor.lastWeightFileNumber));
  console.printText("HASN'T BEEN SAVED YET ");
  console.waitAnyKey();
  returnToMainMenu();
}

// A save refused because the folder may not be written says so below the route's texts.
std::string_view noteFor(const console::Failure& failure) {
  return failure.place().ends_with(readOnlyFolderNote) ? "THE FOLDER IS READ-ONLY" : "";
}

void runRecovery(Tutor& tutor, ErrorRoute route, const console::Failure& failure) {
  switch (route) {
    case ErrorRoute::StartupReset:
      resetStateFiles(tutor);
      tutor.untrainedFlag = true;
      return;
    case ErrorRoute::TrainingReset:
      resetStateFiles(tutor);
      return;
    case ErrorRoute::WeightFileMissing:
      weightFileMissing(tutor);
    case ErrorRoute::UnexpectedCondition:
    case ErrorRoute::DivisionByZero:
    case ErrorRoute::NoColorGraphics:
      break;
  }
  for (const RouteScreen& screen : routeScreens) {
    if (screen.route == route) errorScreen(tutor, screen.text, screen.column, noteFor(failure));
  }
}

}  // namespace

void recover(Tutor& tutor, const console::Failure& failure) {
  const ErrorRoute route = tutor.errorTrap;
  try {
    runRecovery(tutor, route, failure);
  } catch (const console::Failure& again) {
    throw RecoveryFailed(std::string("dendra stopped: ") + again.what() + ", while the " + routeName(route) +
                         " route recovered from: " + failure.what());
  }
}

void resetStateFiles(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  writeFreshState(tutor.network);
}

void errorScreen(Tutor& tutor, std::string_view text, int column, std::string_view note) {
  console::Console& console = tutor.console;
  // Open files were closed as the failure unwound the activity that held them.
  switchToTextScreen(console);
  console.setColours(15, 1, 1);
  drawTitle(console);
  messageBox(console);
  printAt(console, 12, column, text);
  printAt(console, 14, 31, "OPERATION TERMINATED");
  if (!note.empty()) printAt(console, 16, 41 - static_cast<int>(note.size()) / 2, note);
  // Not flushed first: a key typed ahead closes the screen at once.
  console.waitAnyKey();
  returnToMainMenu();
}

}  // namespace tutor
