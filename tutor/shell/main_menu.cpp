#include "tutor/shell/main_menu.h"

#include <optional>
#include <string_view>

#include "console/failure.h"
#include "tutor/analysis/analysis_menu.h"
#include "tutor/files/weight_files.h"
#include "tutor/graphs/graph_menu.h"
#include "tutor/training/test_screen.h"
#include "tutor/training/training_screen.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/screen_base/frame.h"
#include "tutor/shell/text_pages.h"

namespace tutor {

namespace {

constexpr PlacedText menuTexts[] = {
    {7, 26, "MAIN MENU - PRESS INDICATED KEY"},
    {12, 8, "[1]  GETTING STARTED"},
    {12, 47, "[6]  SAVE TRAINED WEIGHTS"},
    {14, 8, "[2]  TRAIN NETWORK"},
    {14, 47, "[7]  LOAD TRAINED WEIGHTS"},
    {16, 8, "[3]  TEST NETWORK"},
    {16, 47, "[8]  LOAD STANDARD WEIGHTS"},
    {18, 8, "[4]  NUMERICAL ANALYSIS"},
    {18, 47, "[9]  RANDOMIZE WEIGHTS"},
    {20, 8, "[5]  GRAPHICAL ANALYSIS"},
    {20, 47, "[X]  EXIT PROGRAM"},
};

void introductionPages(Tutor& tutor) {
  for (int page = 1; page <= introductionPageCount; ++page) showIntroductionPage(tutor.console, page);
  returnToMainMenu();
}

struct MenuKey {
  char key;
  Activity activity;
};

// A key not in the table is ignored.
constexpr MenuKey menuKeys[] = {
    {'1', introductionPages},
    {'2', trainingRun},
    {'3', testScreen},
    {'4', numericalAnalysisMenu},
    {'5', graphMenu},
    {'6', saveWeightFile},
    {'7', loadWeightFile},
    {'8', loadStandardWeights},
    {'9', randomizeWeights},
};

bool isExitKey(console::Key key) { return key.is('X') || key.is('x'); }

// One pass of the menu: draw, then wait for a key of the table. Returns the exit status
// when the program is to end, or nothing once an activity has returned.
std::optional<int> menuPass(Tutor& tutor) {
  drawMainMenu(tutor);
  console::Console& console = tutor.console;
  console.flushKeys();
  for (;;) {
    const console::Key key = console.waitKey();
    if (isExitKey(key)) {
      showClosingScreen(console);
      return closingExitStatus;
    }
    if (Activity activity = menuActivity(key)) {
      activity(tutor);
      return std::nullopt;
    }
  }
}

}  // namespace

Activity menuActivity(console::Key key) {
  for (const MenuKey& entry : menuKeys) {
    if (key.is(entry.key)) return entry.activity;
  }
  return nullptr;
}

void drawMainMenu(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  console::Console& console = tutor.console;
  switchToTextScreen(console);
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  drawPanelDivider(console, 9);
  drawColumnDivider(console, 9, 23, 40);
  printTexts(console, menuTexts);
}

int mainMenu(Tutor& tutor) {
  for (;;) {
    try {
      try {
        if (std::optional<int> status = menuPass(tutor)) return *status;
      } catch (const console::Failure& failure) {
        recover(tutor, failure);
      }
    } catch (const GoToMainMenu&) {
    }
  }
}

}  // namespace tutor
