#include "tutor/analysis/analysis_menu.h"

#include "tutor/analysis/analysis_drawing.h"
#include "tutor/analysis/change_calculation.h"
#include "tutor/analysis/table_screens.h"
#include "tutor/analysis/transfer_calculation.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

using namespace analysis;

using Screen = void (*)(Tutor&);

struct ScreenKey {
  char key;
  Screen screen;
};

constexpr ScreenKey screenKeys[] = {
    {'1', showTransferValues},         {'2', showWeights},           {'3', showWeightChanges},
    {'4', showMiddleCalculation},      {'5', showOutputCalculation}, {'6', showOutputChangeCalculation},
    {'7', showInputChangeCalculation},
};

constexpr PlacedText menuTexts[] = {
    {6, 26, "NUMERICAL ANALYSIS OF NETWORK"},
    {9, 17, "[1] TRANSFER VALUES OF NEURONS"},
    {11, 17, "[2] CONNECTION WEIGHTS BETWEEN NEURONS"},
    {13, 17, "[3] CHANGES IN CONNECTION WEIGHTS"},
    {15, 17, "[4] CALCULATION OF MIDDLE NEURON TRANSFER VALUES"},
    {17, 17, "[5] CALCULATION OF OUTPUT NEURON TRANSFER VALUES"},
    {19, 17, "[6] CALCULATION OF OUTPUT LAYER WEIGHT CHANGES"},
    {21, 17, "[7] CALCULATION OF INTPUT LAYER WEIGHT CHANGES"},
};

[[noreturn]] void unavailableNotice(console::Console& console) {
  panelNoticeBox(console);
  printAt(console, 12, 22, "NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL");
  printAt(console, 14, 22, "NETWORK TRAINED ON AT LEAST ONE PATTERN");
  console.waitAnyKey();
  returnToMainMenu();
}

// Rows 1 to 4 keep the title of the screen before, rows 24 and 25 their contents.
void drawMenu(console::Console& console) {
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  drawPanelDivider(console, 7);
  printTexts(console, menuTexts);
}

Screen chooseScreen(console::Console& console) {
  console.flushKeys();
  for (;;) {
    const console::Key key = console.waitKey();
    if (key == console::escapeKey) returnToMainMenu();
    for (const ScreenKey& entry : screenKeys) {
      if (key.is(entry.key)) return entry.screen;
    }
  }
}

}  // namespace

void numericalAnalysisMenu(Tutor& tutor) {
  for (;;) {
    tutor.armErrorTrap(ErrorRoute::DivisionByZero);
    if (tutor.untrainedFlag) unavailableNotice(tutor.console);
    drawMenu(tutor.console);
    chooseScreen(tutor.console)(tutor);
  }
}

}  // namespace tutor
