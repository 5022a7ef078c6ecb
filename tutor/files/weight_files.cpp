#include "tutor/files/weight_files.h"

#include <optional>

#include "tutor/model/line_format.h"
#include "tutor/model/state_format.h"
#include "tutor/screen_base/frame.h"
#include "tutor/screen_base/key_choice.h"

namespace tutor {

namespace {

void pleaseWait(console::Console& console) {
  console.setColours(31, 4, 1);
  printAt(console, 13, 35, "PLEASE WAIT...");
}

}  // namespace

void adoptNewWeights(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  adoptWeights(tutor);
}

namespace {

// Keys "8" and "9": `newWeights` puts the weights in place, they become the saved state,
// and the notice says so.
template <typename NewWeights>
[[noreturn]] void replaceWeights(Tutor& tutor, NewWeights newWeights, const PlacedText& first,
                                 const PlacedText& second) {
  console::Console& console = tutor.console;
  panelNoticeBox(console);
  pleaseWait(console);
  newWeights();
  adoptNewWeights(tutor);
  messageBox(console);
  printAt(console, first.row, first.column, first.text);
  printAt(console, second.row, second.column, second.text);
  console.waitAnyKey();
  returnToMainMenu();
}

}  // namespace

void loadStandardWeights(Tutor& tutor) {
  replaceWeights(
      tutor, [&] { setStandardWeights(tutor.network); }, {12, 27, "STANDARD WEIGHTS LOADED AND"},
      {14, 27, "  GRAPHICS FILES CLEARED"});
}

void randomizeWeights(Tutor& tutor) {
  replaceWeights(
      tutor,
      [&] {
        tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
        drawRandomWeights(tutor.network);
      },
      {12, 30, "WEIGHTS RANDOMIZED AND"}, {14, 30, "GRAPHICS FILES CLEARED"});
}

void loadWeightFile(Tutor& tutor) {
  console::Console& console = tutor.console;
  const std::optional<int> digit = digitOrEscape(console, '0', '9', [&] {
    panelNoticeBox(console);
    printAt(console, 13, 30, "LOAD WHICH FILE (0 - 9)?");
  });
  if (!digit) returnToMainMenu();
  messageBox(console);
  pleaseWait(console);
  console.setColours(15, 4, 1);
  tutor.lastWeightFileNumber = static_cast<std::int16_t>(*digit);

  tutor.armErrorTrap(ErrorRoute::WeightFileMissing);
  console.presentBeforeWork();
  {
    NumberReader file(weightFileName(*digit));
    readWeights(file, tutor.network);
  }
  adoptNewWeights(tutor);

  messageBox(console);
  printAt(console, 12, 26, " TRAINED WEIGHTS FILE");
  console.printNumber(*digit);
  console.printText("LOADED");
  printAt(console, 14, 26, "   AND GRAPHICS FILES CLEARED");
  console.waitAnyKey();
  returnToMainMenu();
}

void saveWeightFile(Tutor& tutor) {
  console::Console& console = tutor.console;
  const std::optional<int> digit = digitOrEscape(console, '1', '9', [&] {
    console.setColours(15, 1, 1);
    drawTitle(console);
    messageBox(console);
    printAt(console, 13, 30, "SAVE WHICH FILE (1 - 9)?");
  });
  if (!digit) returnToMainMenu();
  messageBox(console);
  pleaseWait(console);
  console.setColours(15, 4, 1);

  console.presentBeforeWork();
  writeWeightFile(weightFileName(*digit), tutor.network);

  printAt(console, 13, 26, "     FILE " + std::to_string(*digit) + " HAS BEEN SAVED   ");
  console.waitAnyKey();
  returnToMainMenu();
}

}  // namespace tutor
