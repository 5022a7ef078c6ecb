#pragma once
// One history graph: a history file scaled to its own minimum and maximum and plotted one
// point per recorded cycle on the graphics screen.

#include "tutor/tutor.h"

namespace tutor {

constexpr int historyGraphCount = 5;

// Graph 1 to 5 (average error, input-layer weight (1,1), middle neuron 1, output-layer
// weight (1,1), output neuron 1). Waits for a key, then returns on the text screen; a file
// of fewer than three numbers shows the empty notice instead. Failures go to the armed
// route: UnexpectedCondition for the file, NoColorGraphics for the screen.
void showHistoryGraph(Tutor& tutor, int graph);

// Where a value of the history lands: x = (k x 624) / n + 5 and
// y = 185 - ((v - min) / (max - min)) x 150. A scale with no height puts the value on
// the middle line.
struct GraphPoint {
  float x;
  float y;
};
GraphPoint graphPoint(int k, int n, float v, float min, float max);

}  // namespace tutor
