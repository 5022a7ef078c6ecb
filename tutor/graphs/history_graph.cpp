#include "tutor/graphs/history_graph.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "tutor/model/line_format.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

struct GraphKind {
  const char* file;
  std::string_view label;
  int labelColumn;
  std::string_view mask;
  // The average error's first line is a placeholder 0: it is left out of the scale,
  // and zeros are not plotted.
  bool errorHistory;
};

constexpr GraphKind graphKinds[historyGraphCount] = {
    {"ERRFUNC", " AVERAGE ERROR", 65, "+#.####", true},
    {"GRAPHS1", "INPUT LAYER WEIGHT (1,1)", 55, "+#.####", false},
    {"GRAPHS2", "TRANSFER VALUE OF MIDDLE NEURON (1)", 44, "+#.####", false},
    {"GRAPHS3", "OUTPUT LAYER WEIGHT (1,1)", 54, "+##.####", false},
    {"GRAPHS4", "OUTPUT NEURON (1)", 62, "+#.####", false},
};

static_assert([] {
  for (const GraphKind& kind : graphKinds) {
    if (kind.labelColumn + static_cast<int>(kind.label.size()) - 1 != 78) return false;
  }
  return true;
}());

struct Scale {
  int n = 0;
  float min = 0;
  float max = 0;
};

// The first reading: how many numbers, and the scale. Nothing when there are fewer
// than three.
std::optional<Scale> readScale(const GraphKind& kind) {
  NumberReader reader(kind.file);
  if (reader.atEnd()) return std::nullopt;
  const float first = reader.readSingle();
  if (reader.atEnd()) return std::nullopt;
  Scale scale;
  scale.n = 1;
  scale.max = kind.errorHistory ? 0.0f : first;
  scale.min = kind.errorHistory ? 1.0f : first;
  while (!reader.atEnd()) {
    ++scale.n;
    const float v = reader.readSingle();
    if (v > scale.max) scale.max = v;
    if (v < scale.min) scale.min = v;
  }
  if (scale.n < 3) return std::nullopt;
  return scale;
}

void emptyNotice(console::Console& console) {
  console.setColours(15, 4, 1);
  printAt(console, 13, 29, "GRAPHICS FILES ARE EMPTY.");
  console.waitAnyKey();
}

void printLine(console::Console& console, int row, int column, std::string_view text) {
  console.moveCursor(row, column);
  console.printText(text, console::Ending::lineEnd);
}

void printMaskedLine(console::Console& console, int row, int column, std::string_view mask, double value) {
  console.moveCursor(row, column);
  console.printMasked(mask, value, console::Ending::lineEnd);
}

}  // namespace

GraphPoint graphPoint(int k, int n, float v, float min, float max) {
  const auto x = static_cast<float>(static_cast<double>(k) * 624.0 / n + 5.0);
  if (max == min) return {x, 110.0f};
  const double height = static_cast<double>(max) - static_cast<double>(min);
  const double y = 185.0 - (static_cast<double>(v) - static_cast<double>(min)) / height * 150.0;
  // Only a first average error that is not the placeholder can fall outside the scale;
  // far off the screen it stays, yet within single precision.
  return {x, static_cast<float>(std::clamp(y, -1e9, 1e9))};
}

void showHistoryGraph(Tutor& tutor, int graph) {
  const GraphKind& kind = graphKinds[graph - 1];
  console::Console& console = tutor.console;

  console.clearScreen();
  console.setColours(15, 1, 1);
  drawTitle(console);
  messageBox(console);
  console.setColours(31, 4);
  printAt(console, 13, 35, "PLEASE WAIT...");
  console.setColours(15, 4, 1);

  if (!kind.errorHistory) tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  console.presentBeforeWork();
  const std::optional<Scale> scale = readScale(kind);
  if (!scale) {
    emptyNotice(console);
    return;
  }

  tutor.armErrorTrap(ErrorRoute::NoColorGraphics);
  console.enterGraphicsScreen();
  // From here on a failure can only be the file's: it must not read as a missing display.
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);

  printLine(console, 25, 3, "MINIMUM = ");
  printMaskedLine(console, 25, 13, kind.mask, scale->min);
  printLine(console, 25, 66, "CYCLES = ");
  printMaskedLine(console, 25, 75, "####", scale->n);
  printLine(console, 4, 3, "MAXIMUM = ");
  printMaskedLine(console, 4, 13, kind.mask, scale->max);
  printLine(console, 4, kind.labelColumn, kind.label);

  console::GraphicsScreen& screen = console.graphics();
  screen.plotPoint(0, 0);
  screen.drawPath("R639 D199 L639 U199");
  screen.plotPoint(0, 21);
  screen.drawPath("R639");
  printAt(console, 2, 5, titleNotice);

  // The second reading goes without showing the frame first: the file was read a moment
  // ago, and a terminal that shows the graphics screen as an image gets the whole graph as
  // one image rather than the frame, then the frame again with the points.
  {
    NumberReader reader(kind.file);
    for (int k = 1; k <= scale->n; ++k) {
      const float v = reader.readSingle();
      if (kind.errorHistory && v == 0.0f) continue;
      const GraphPoint point = graphPoint(k, scale->n, v, scale->min, scale->max);
      screen.plotPoint(point.x, point.y);
    }
  }

  console.flushKeys();
  console.waitAnyKey();
  console.leaveGraphicsScreen();
}

}  // namespace tutor
