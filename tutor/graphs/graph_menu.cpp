#include "tutor/graphs/graph_menu.h"

#include <optional>
#include <string_view>

#include "tutor/graphs/history_graph.h"
#include "tutor/screen_base/frame.h"
#include "tutor/screen_base/key_choice.h"

namespace tutor {

namespace {

constexpr PlacedText menuTexts[] = {
    {7, 17, "GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA"},
    {12, 17, "[1] VIEW GRAPH OF AVERAGE ERROR"},
    {14, 17, "[2] VIEW GRAPH OF INPUT LAYER WEIGHT (1,1)"},
    {16, 17, "[3] VIEW GRAPH OF MIDDLE NEURON (1) TRANSFER VALUE"},
    {18, 17, "[4] VIEW GRAPH OF OUTPUT LAYER WEIGHT (1,1)"},
    {20, 17, "[5] VIEW GRAPH OF OUTPUT NEURON (1) TRANSFER VALUE"},
};

constexpr int cyclesNeeded = 5;

[[noreturn]] void unavailableNotice(console::Console& console) {
  panelNoticeBox(console);
  printAt(console, 12, 23, "GRAPHICAL FUNCTIONS UNAVAILABLE UNTIL");
  printAt(console, 14, 23, " AFTER AT LEAST FIVE TRAINING CYCLES");
  console.waitAnyKey();
  returnToMainMenu();
}

void drawGraphMenu(console::Console& console) {
  console.clearScreen();
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  drawPanelDivider(console, 9);
  printTexts(console, menuTexts);
}

}  // namespace

void graphMenu(Tutor& tutor) {
  console::Console& console = tutor.console;
  for (;;) {
    tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
    if (tutor.counters.trainingCycle < cyclesNeeded) unavailableNotice(console);
    drawGraphMenu(console);
    console.flushKeys();
    const std::optional<int> graph = digitOrEscape(console, '1', static_cast<char>('0' + historyGraphCount));
    if (!graph) returnToMainMenu();
    showHistoryGraph(tutor, *graph);
  }
}

}  // namespace tutor
