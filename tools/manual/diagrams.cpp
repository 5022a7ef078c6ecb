#include "tools/manual/diagrams.h"

#include <algorithm>
#include <cmath>

#include "tools/manual/screen_picture.h"
#include "tools/manual/svg.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"

namespace manual {

namespace {

constexpr double diagramWidth = 820;
constexpr double diagramHeight = 540;
constexpr double radius = 19;
constexpr char font[] = "font-family=\"DejaVu Sans,Helvetica,Arial,sans-serif\"";

int neuronCount(Layer layer) {
  switch (layer) {
    case Layer::input:
      return tutor::inputCount;
    case Layer::middle:
      return tutor::middleCount;
    case Layer::output:
      return tutor::outputCount;
  }
  return 0;
}

double layerX(Layer layer) {
  switch (layer) {
    case Layer::input:
      return 150;
    case Layer::middle:
      return 370;
    case Layer::output:
      return 580;
  }
  return 0;
}

double neuronY(Layer layer, int index) {
  const double top = 108;
  const double bottom = 484;
  const int count = neuronCount(layer);
  return top + (bottom - top) * (index - 1) / (count - 1);
}

bool isBias(Layer layer, int index) {
  return (layer == Layer::input && index == tutor::inputCount) ||
         (layer == Layer::middle && index == tutor::middleCount);
}

// Names and colours as the training screen shows them.
std::string_view neuronName(Layer layer, int index) {
  static constexpr std::string_view inputs[] = {"", "blue", "red", "yellow", "bias"};
  if (layer == Layer::input) return inputs[index];
  if (layer == Layer::output) return tutor::outputNeurons[static_cast<std::size_t>(index)].testWord;
  return isBias(layer, index) ? "bias" : "";
}

std::string neuronFill(Layer layer, int index) {
  const auto at = static_cast<std::size_t>(index);
  if (isBias(layer, index)) return "#777777";
  if (layer == Layer::input) return std::string(paletteColour(tutor::inputNeurons[at].colour));
  if (layer == Layer::output) return std::string(paletteColour(tutor::outputNeurons[at].colour));
  return "#E8E8E8";
}

// Whether white writing reads better than black on `fill` ("#RRGGBB").
bool darkFill(const std::string& fill) {
  auto channel = [&](std::size_t at) { return std::stoi(fill.substr(at, 2), nullptr, 16); };
  return 299 * channel(1) + 587 * channel(3) + 114 * channel(5) < 140000;
}

bool sameNeuron(const Neuron& a, Layer layer, int index) { return a.layer == layer && a.index == index; }

Layer sourceLayer(Layer into) { return into == Layer::middle ? Layer::input : Layer::middle; }

void labelBox(Svg& svg, double x, double y, std::string_view text, std::string_view colour) {
  const double width = static_cast<double>(text.size()) * 7.4 + 8;
  svg.rect(x - width / 2, y - 12, width, 17, "#FFFFFF", "stroke=\"" + std::string(colour) + "\" rx=\"3\"");
  svg.text(x, y, text, std::string(font) + " font-size=\"12\" text-anchor=\"middle\" fill=\"#000000\"");
}

}  // namespace

std::string networkDiagram(const Emphasis& emphasis, std::string_view title) {
  Svg svg(diagramWidth, diagramHeight, title);
  svg.rect(0, 0, diagramWidth, diagramHeight, "#FFFFFF");
  svg.text(diagramWidth / 2, 26, emphasis.heading,
           std::string(font) + " font-size=\"16\" font-weight=\"bold\" text-anchor=\"middle\"");
  for (auto [layer, caption] : {std::pair{Layer::input, "input layer"}, std::pair{Layer::middle, "middle layer"},
                                std::pair{Layer::output, "output layer"}}) {
    svg.text(layerX(layer), 54, caption,
             std::string(font) + " font-size=\"13\" text-anchor=\"middle\" fill=\"#555555\"");
  }

  auto picked = [&](Layer into, int from, int to) -> const Connection* {
    for (const Connection& c : emphasis.connections) {
      if (c.into == into && c.from == from && c.to == to) return &c;
    }
    return nullptr;
  };

  // Every connection, faint unless picked out; the picked ones on top.
  std::vector<const Connection*> labelled;
  for (int pass = 0; pass < 2; ++pass) {
    for (Layer into : {Layer::middle, Layer::output}) {
      const Layer from = sourceLayer(into);
      for (int a = 1; a <= neuronCount(from); ++a) {
        for (int b = 1; b <= neuronCount(into); ++b) {
          if (isBias(into, b)) continue;  // the bias neuron has no incoming connections
          const Connection* connection = picked(into, a, b);
          const bool strong = connection || emphasis.everyConnection;
          if (strong != (pass == 1)) continue;
          const double x1 = layerX(from) + radius, y1 = neuronY(from, a);
          const double x2 = layerX(into) - radius, y2 = neuronY(into, b);
          if (connection && emphasis.sized) {
            const double size = std::min(1.0, std::fabs(connection->size));
            const char* colour = connection->size > 0 ? "#C0392B" : connection->size < 0 ? "#1F4E9A" : "#BBBBBB";
            svg.line(x1, y1, x2, y2, colour, 0.5 + 5.5 * size, "stroke-opacity=\"0.8\"");
          } else if (strong) {
            svg.line(x1, y1, x2, y2, "#C0392B", emphasis.everyConnection ? 1.2 : 2.6);
          } else {
            svg.line(x1, y1, x2, y2, "#BBBBBB", 0.8);
          }
          if (connection && !connection->label.empty()) labelled.push_back(connection);
        }
      }
    }
  }

  for (Layer layer : {Layer::input, Layer::middle, Layer::output}) {
    for (int k = 1; k <= neuronCount(layer); ++k) {
      const double x = layerX(layer), y = neuronY(layer, k);
      const auto found = std::find_if(emphasis.neurons.begin(), emphasis.neurons.end(),
                                      [&](const Neuron& n) { return sameNeuron(n, layer, k); });
      const bool strong = found != emphasis.neurons.end();
      const std::string ring =
          strong ? "stroke=\"#000000\" stroke-width=\"3\"" : "stroke=\"#888888\" stroke-width=\"1\"";
      svg.circle(x, y, radius, neuronFill(layer, k), ring + (strong ? "" : " opacity=\"0.45\""));
      const bool dark = darkFill(neuronFill(layer, k));
      svg.text(x, y + 5, std::to_string(k),
               std::string(font) + " font-size=\"14\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"" +
                   (dark ? "#FFFFFF" : "#000000") + "\"");
      const std::string_view name = neuronName(layer, k);
      if (!name.empty()) {
        const bool onLeft = layer == Layer::input;
        const double nameX = layer == Layer::middle ? x : (onLeft ? x - radius - 8 : x + radius + 8);
        const double nameY = layer == Layer::middle ? y + radius + 15 : y + 5;
        const std::string anchor = layer == Layer::middle ? "middle" : (onLeft ? "end" : "start");
        svg.text(nameX, nameY, name,
                 std::string(font) + " font-size=\"13\" text-anchor=\"" + anchor + "\" fill=\"#333333\"");
      }
      if (strong) {
        const auto at = static_cast<std::size_t>(found - emphasis.neurons.begin());
        if (at < emphasis.neuronLabels.size() && !emphasis.neuronLabels[at].empty()) {
          const std::string& label = emphasis.neuronLabels[at];
          if (layer == Layer::output) {
            const double width = static_cast<double>(label.size()) * 7.4 + 8;
            labelBox(svg, x + radius + 62 + width / 2, y + 5, label, "#000000");
          } else {
            labelBox(svg, x, y - radius - 8, label, "#000000");
          }
        }
      }
    }
  }

  if (!emphasis.key.empty()) {
    svg.text(diagramWidth / 2, diagramHeight - 8, emphasis.key,
             std::string(font) + " font-size=\"13\" text-anchor=\"middle\" fill=\"#333333\"");
  }
  for (const Connection* c : labelled) {
    const Layer from = sourceLayer(c->into);
    const double x1 = layerX(from) + radius, y1 = neuronY(from, c->from);
    const double x2 = layerX(c->into) - radius, y2 = neuronY(c->into, c->to);
    labelBox(svg, x1 + (x2 - x1) * c->labelAt, y1 + (y2 - y1) * c->labelAt + 4, c->label, "#C0392B");
  }
  return svg.str();
}

std::string transferCurve(const std::vector<CurveMark>& marks, std::string_view title) {
  constexpr double width = 760, left = 70, right = 730, top = 30, bottom = 380;
  constexpr double lowest = -6, highest = 6;
  // The key stands under the plot, one line per curve and per mark, so that no text of it
  // meets a curve or a label of the plot.
  constexpr double keyTop = bottom + 72, keyLine = 22;
  const double height = keyTop + keyLine * static_cast<double>(2 + marks.size()) - 4;
  auto px = [&](double sum) { return left + (sum - lowest) / (highest - lowest) * (right - left); };
  auto py = [&](double value) { return bottom - value * (bottom - top); };

  Svg svg(width, height, title);
  svg.rect(0, 0, width, height, "#FFFFFF");
  const std::string small = std::string(font) + " font-size=\"12\" fill=\"#333333\"";
  for (int sum = -6; sum <= 6; ++sum) {
    svg.line(px(sum), top, px(sum), bottom, sum == 0 ? "#888888" : "#E0E0E0", 1);
    svg.text(px(sum), bottom + 18, std::to_string(sum), small + " text-anchor=\"middle\"");
  }
  for (int quarter = 0; quarter <= 4; ++quarter) {
    const double value = quarter / 4.0;
    svg.line(left, py(value), right, py(value), quarter == 0 ? "#888888" : "#E0E0E0", 1);
    svg.text(left - 8, py(value) + 4, number(value, 2), small + " text-anchor=\"end\"");
  }
  svg.text((left + right) / 2, bottom + 42, "weighted sum of the inputs (VECTOR SUM)",
           std::string(font) + " font-size=\"14\" text-anchor=\"middle\"");
  svg.text(20, (top + bottom) / 2, "value",
           std::string(font) + " font-size=\"14\" text-anchor=\"middle\" transform=\"rotate(-90 20 " +
               number((top + bottom) / 2) + ")\"");

  std::string curve, slope;
  for (int step = 0; step <= 240; ++step) {
    const double sum = lowest + step * (highest - lowest) / 240;
    const double y = tutor::transfer(sum);
    curve += (step ? " " : "") + number(px(sum)) + "," + number(py(y));
    slope += (step ? " " : "") + number(px(sum)) + "," + number(py(4 * (y - y * y)));
  }
  svg.add("<polyline fill=\"none\" stroke=\"#1F4E9A\" stroke-width=\"3\" points=\"" + curve + "\"/>");
  svg.add("<polyline fill=\"none\" stroke=\"#C0392B\" stroke-width=\"2\" stroke-dasharray=\"7 5\" points=\"" + slope +
          "\"/>");

  const std::string keyText = std::string(font) + " font-size=\"14\"";
  svg.line(left + 14, keyTop - 5, left + 50, keyTop - 5, "#1F4E9A", 3);
  svg.text(left + 58, keyTop, "transfer value = 1 / (1 + 1 / EXP(sum))", keyText);
  svg.line(left + 14, keyTop + keyLine - 5, left + 50, keyTop + keyLine - 5, "#C0392B", 2,
           "stroke-dasharray=\"7 5\"");
  svg.text(left + 58, keyTop + keyLine, "4 \u00D7 (value \u2212 value\u00B2): 4 times the slope of the curve", keyText);

  // Each mark is a point on the curve with a letter beside it (below and to the right,
  // where the rising curve leaves room); the key says what it is.
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const CurveMark& mark = marks[k];
    const std::string letter(1, static_cast<char>('A' + k));
    const double y = tutor::transfer(mark.sum);
    svg.line(px(mark.sum), py(0), px(mark.sum), py(y), "#1F4E9A", 1, "stroke-dasharray=\"3 3\"");
    svg.circle(px(mark.sum), py(y), 5, "#1F4E9A");
    svg.text(px(mark.sum) + 9, py(y) + 18, letter, std::string(font) + " font-size=\"14\" font-weight=\"bold\" fill=\"#1F4E9A\"");
    const double line = keyTop + keyLine * static_cast<double>(2 + k);
    svg.circle(left + 32, line - 5, 5, "#1F4E9A");
    svg.text(left + 58, line, letter + ": " + mark.label, keyText + " fill=\"#1F4E9A\"");
  }
  return svg.str();
}

}  // namespace manual
