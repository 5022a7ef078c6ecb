#pragma once
// The manual's drawings of the network: the 3-5-7 network with the neurons and
// connections one analysis screen shows picked out, and the graph of the transfer
// function computed by the network's own `transfer`.

#include <string>
#include <string_view>
#include <vector>

namespace manual {

enum class Layer { input, middle, output };

struct Neuron {
  Layer layer;
  int index;  // from 1; input 4 and middle 6 are the bias neurons
};

// A connection from an input neuron to a middle neuron (`into` the middle layer), or from
// a middle neuron to an output neuron.
struct Connection {
  Layer into;
  int from;
  int to;
  std::string label;
  double labelAt = 0.3;  // where along the line, from the source
  // In a sized drawing, the line shows a signed size from -1 to 1: its width the size, its
  // colour the sign (red for positive, blue for negative, grey for 0).
  double size = 0;
};

struct Emphasis {
  std::string heading;
  std::vector<Neuron> neurons;
  std::vector<std::string> neuronLabels;  // one per neuron, may be empty
  std::vector<Connection> connections;
  bool everyConnection = false;  // all 62 picked out, without labels
  bool sized = false;            // every connection drawn by its size
  std::string key;               // a line of explanation under the drawing
};

std::string networkDiagram(const Emphasis& emphasis, std::string_view title);

struct CurveMark {
  double sum;
  std::string label;
};

// transfer(sum) for sums from -6 to 6, with the learning factor 4 x (y - y²) beside it and
// the marked sums drawn as points lettered A, B, ... and named in the key under the plot.
std::string transferCurve(const std::vector<CurveMark>& marks, std::string_view title);

}  // namespace manual
