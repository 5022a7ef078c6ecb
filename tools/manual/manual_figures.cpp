// Makes the manual's figures and its generated passages from the programs themselves, and
// checks that the committed manual still matches them.
//
//   manual_figures --docs DIR --kemtab-data DIR --write   rewrites DIR's figures and passages
//   manual_figures --docs DIR --kemtab-data DIR --check   names every one that differs, exit 1
//     --keep-measured                                     takes the measured random starts as
//                                                         the manual holds them
//   manual_figures --links PATH...                        names every broken link of the .md
//                                                         files at or under each PATH, exit 1

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart/element_file.h"
#include "chart/report.h"
#include "console/cp437.h"
#include "console/number_text.h"
#include "tools/manual/diagrams.h"
#include "tools/manual/figure_layout.h"
#include "tools/manual/generated_text.h"
#include "tools/manual/lessons.h"
#include "tools/manual/markdown_links.h"
#include "tools/manual/outputs.h"
#include "tools/manual/random_starts.h"
#include "tools/manual/screen_picture.h"
#include "tools/manual/session.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"
#include "tutor/model/state_format.h"

namespace manual {
namespace {

namespace fs = std::filesystem;
using console::Key;

constexpr char escapeKey = 27;

// The random start of the training and graph pictures: the weights drawn for this time of
// day (seconds after midnight), so the pictures are the same on every run.
constexpr double randomStart = 36000.25;
// The training picture is taken after this many patterns from that start.
constexpr int trainingPicturePatterns = 30 * 7 + 4;
// The graphs are drawn after this many cycles of training from that start.
constexpr int graphCycles = 1000;

// The random starts of the account of good and bad runs, each trained to the cycle limit.
constexpr int randomStartCount = 100;

std::string exact(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}


// ---- dendra ------------------------------------------------------------------------

// Standard weights, one pattern of training, then every analysis screen on neuron 1.
DendraRun workedExample() {
  Script script;
  script.press(' ', "dendra-version", "Version 1.0")
      .press('8', "dendra-main-menu", "MAIN MENU")
      .press(' ', "", "STANDARD WEIGHTS LOADED")
      .press('2')
      .pressAfterPolls(' ', 0, "dendra-training-first", "INPUT NEURONS")
      .press('4')
      .press('1', "dendra-analysis-menu", "NUMERICAL ANALYSIS OF NETWORK")
      .press(' ', "dendra-analysis-1", "NEURON TRANSFER VALUES")
      .press('2')
      .press(' ', "dendra-analysis-2", "WEIGHTS LEADING INTO EACH NEURON")
      .press('3')
      .press(' ', "dendra-analysis-3", "CHANGES IN WEIGHTS LEADING INTO EACH NEURON")
      .press('4')
      .press('1', "dendra-analysis-4-prompt", "Which neuron (1 - 6)?")
      .press(' ', "dendra-analysis-4", "MIDDLE NEURON (1) TRANSFER VALUE")
      .press('5')
      .press('1')
      .press(' ', "dendra-analysis-5", "OUTPUT NEURON (1) TRANSFER VALUE")
      .press('6')
      .press('1', "dendra-analysis-6-question", "From which middle neuron (1-6)?")
      .press('1')
      .press(' ', "dendra-analysis-6", "connection from middle neuron (1) to output neuron (1)")
      .press('7')
      .press('1')
      .press('1')
      .press(' ', "dendra-analysis-7", "connection from input neuron (1) to middle neuron (1)")
      .press(escapeKey)
      .press('3')
      .press(' ', "dendra-test-worked", "SCORE =");
  return runDendra(script);
}

void writeRandomStart() {
  tutor::Network network;
  tutor::drawRandomWeights(network, randomStart);
  tutor::writeWeightFile("WEIGHTS1", network);
}

// From the random start in WEIGHTS1: load it, train, and stop after `patterns` patterns.
Script trainedFromRandom(int patterns, const std::string& figure) {
  Script script;
  script.press(' ').press('7').press('1', "", "LOAD WHICH FILE").press(' ', "", "TRAINED WEIGHTS FILE");
  script.press('2').pressAfterPolls(' ', patterns - 1, figure, "INPUT NEURONS");
  return script;
}

// A state saved at the end of the last cycle allowed: the next training run meets the limit.
void writeStateAtTheLimit() {
  tutor::Network network;
  tutor::drawRandomWeights(network, randomStart);
  tutor::Counters counters;
  counters.patternNumber = tutor::patternCount;
  counters.trainingCycle = tutor::trainingCycleLimit;
  counters.trueLastCycle = tutor::patternCount;
  counters.truthCycle = 1;
  tutor::writeState(counters, network);
  tutor::emptyHistoryFiles();
}

DendraRun limitPicture() {
  Script script;
  script.press(' ').press('2').press(' ', "dendra-limit", "TRAINING CYCLES LIMITED TO 32000");
  return runDendra(script, writeStateAtTheLimit);
}

DendraRun trainingPictures() {
  Script script = trainedFromRandom(trainingPicturePatterns, "dendra-training");
  script.press('3').press(' ', "dendra-test", "SCORE =");
  return runDendra(script, writeRandomStart);
}

DendraRun graphPictures() {
  Script script = trainedFromRandom(graphCycles * 7, "");
  script.press(' ', "", "WEIGHTS SAVED AT TRUTH CYCLE")
      .press('5', "", "MAIN MENU")
      .press('1', "dendra-graph-menu", "GRAPHICAL ANALYSIS");
  const char* labels[] = {"AVERAGE ERROR", "INPUT LAYER WEIGHT (1,1)", "TRANSFER VALUE OF MIDDLE NEURON (1)",
                          "OUTPUT LAYER WEIGHT (1,1)", "OUTPUT NEURON (1)"};
  for (int graph = 1; graph <= 5; ++graph) {
    script.press(' ', "dendra-graph-" + std::to_string(graph), labels[graph - 1]);
    if (graph < 5) script.press(static_cast<char>('1' + graph));
  }
  return runDendra(script, writeRandomStart);
}

std::string workingDiagram(const Working& working, const std::string& heading, double labelAt) {
  Emphasis e;
  e.heading = heading;
  for (std::size_t k = 1; k < working.t.size(); ++k) {
    e.neurons.push_back({working.sourceLayer, static_cast<int>(k)});
    e.neuronLabels.push_back(masked("#.####", working.t[k]));
    e.connections.push_back(
        {working.layer, static_cast<int>(k), 1, masked("+##.####", static_cast<float>(working.w[k])), labelAt});
  }
  e.neurons.push_back({working.layer, 1});
  e.neuronLabels.push_back(masked("#.####", working.value));
  return networkDiagram(e, heading);
}

void dendraFigures(Outputs& out) {
  const DendraRun worked = workedExample();
  const tutor::Network& n = worked.network;
  const struct {
    const char* name;
    const char* title;
  } workedScreens[] = {
      {"dendra-version", "dendra: the version screen"},
      {"dendra-main-menu", "dendra: the main menu"},
      {"dendra-training-first", "dendra: the training screen after one pattern from the standard weights"},
      {"dendra-analysis-menu", "dendra: the numerical analysis menu"},
      {"dendra-analysis-1", "dendra: analysis screen 1, transfer values"},
      {"dendra-analysis-2", "dendra: analysis screen 2, connection weights"},
      {"dendra-analysis-3", "dendra: analysis screen 3, changes in the weights"},
      {"dendra-analysis-4-prompt", "dendra: analysis screen 4 asks for a neuron"},
      {"dendra-analysis-4", "dendra: analysis screen 4, middle neuron 1"},
      {"dendra-analysis-5", "dendra: analysis screen 5, output neuron 1"},
      {"dendra-analysis-6-question", "dendra: analysis screen 6 asks for the connection"},
      {"dendra-analysis-6", "dendra: analysis screen 6, middle neuron 1 to output neuron 1"},
      {"dendra-analysis-7", "dendra: analysis screen 7, input neuron 1 to middle neuron 1"},
      {"dendra-test-worked", "dendra: the test screen after the worked example"},
  };
  for (const auto& screen : workedScreens) addScreen(out, screen.name, worked.screens.at(screen.name), screen.title);

  const DendraRun training = trainingPictures();
  addScreen(out, "dendra-training", training.screens.at("dendra-training"), "dendra: the training screen");
  addScreen(out, "dendra-test", training.screens.at("dendra-test"), "dendra: the test screen during training");

  const DendraRun limit = limitPicture();
  addScreen(out, "dendra-limit", limit.screens.at("dendra-limit"), "dendra: the notice at the cycle limit");

  const DendraRun graphs = graphPictures();
  addScreen(out, "dendra-graph-menu", graphs.screens.at("dendra-graph-menu"), "dendra: the graph menu");
  const char* graphTitles[] = {"average error", "input layer weight (1,1)", "transfer value of middle neuron 1",
                               "output layer weight (1,1)", "transfer value of output neuron 1"};
  for (int graph = 1; graph <= 5; ++graph) {
    const std::string name = "dendra-graph-" + std::to_string(graph);
    addScreen(out, name, graphs.screens.at(name),
              std::string("dendra: graph ") + std::to_string(graph) + ", " + graphTitles[graph - 1]);
  }

  // The transfer function with the two sums of the worked example.
  out.figures["transfer-function.svg"] =
      transferCurve({{n.middleSum[1], "middle neuron 1: sum " + masked("+#.####", n.middleSum[1]) + ", value " +
                                          masked("#.####", n.middleTransfer[1])},
                     {n.outputSum[1], "output neuron 1: sum " + masked("+#.####", n.outputSum[1]) + ", value " +
                                          masked("#.####", n.outputTransfer[1])}},
                    "The transfer function 1 / (1 + e^-sum) and 4 times its slope, 4 (y - y squared)");

  // One diagram per analysis screen, labelled with the worked example's numbers.
  auto four = [](double v) { return masked("#.####", v); };
  auto signedFour = [](double v) { return masked("+#.####", v); };
  {
    Emphasis e;
    e.heading = "Screen 1: the transfer value of every neuron";
    for (int i = 1; i <= tutor::inputCount; ++i) {
      e.neurons.push_back({Layer::input, i});
      e.neuronLabels.push_back(four(n.inputTransfer[i]));
    }
    for (int m = 1; m <= tutor::middleCount; ++m) {
      e.neurons.push_back({Layer::middle, m});
      e.neuronLabels.push_back(four(n.middleTransfer[m]));
    }
    for (int o = 1; o <= tutor::outputCount; ++o) {
      e.neurons.push_back({Layer::output, o});
      e.neuronLabels.push_back(four(n.outputTransfer[o]));
    }
    out.figures["diagram-analysis-1.svg"] = networkDiagram(e, e.heading);
  }
  // Screens 2 and 3: every connection drawn as thick as its number, scaled to the largest.
  auto everyConnection = [&](const std::string& heading, const std::string& key, auto value) {
    Emphasis e;
    e.heading = heading;
    e.sized = true;
    for (int i = 1; i <= tutor::inputCount; ++i) {
      for (int m = 1; m < tutor::middleCount; ++m) {
        e.connections.push_back({Layer::middle, i, m, "", 0, value(Layer::middle, i, m)});
      }
    }
    for (int m = 1; m <= tutor::middleCount; ++m) {
      for (int o = 1; o <= tutor::outputCount; ++o) {
        e.connections.push_back({Layer::output, m, o, "", 0, value(Layer::output, m, o)});
      }
    }
    double largest = 0;
    for (const Connection& c : e.connections) largest = std::max(largest, std::fabs(c.size));
    for (Connection& c : e.connections) c.size /= largest;
    e.key = key + " (largest " + masked("+##.####", static_cast<float>(largest)) + ")";
    return networkDiagram(e, heading);
  };
  out.figures["diagram-analysis-2.svg"] = everyConnection(
      "Screen 2: the weight of every connection", "red line: positive weight, blue line: negative; the thicker, the larger",
      [&](Layer into, int from, int to) {
        return into == Layer::middle ? tutor::inputWeightBeforeChange(n, from, to)
                                     : tutor::outputWeightBeforeChange(n, from, to);
      });
  out.figures["diagram-analysis-3.svg"] = everyConnection(
      "Screen 3: the last change of every weight",
      "red line: the weight grew, blue line: it shrank, grey: no change; the thicker, the larger",
      [&](Layer into, int from, int to) {
        return into == Layer::middle ? double(n.inputLayerChange[from][to]) : double(n.outputLayerChange[from][to]);
      });
  const Working middle = middleWorking(n, 1);
  const Working output = outputWorking(n, 1);
  out.figures["diagram-analysis-4.svg"] =
      workingDiagram(middle, "Screen 4: middle neuron 1 from its four inputs", 0.55);
  out.figures["diagram-analysis-5.svg"] =
      workingDiagram(output, "Screen 5: output neuron 1 from the six middle neurons", 0.45);
  {
    Emphasis e;
    e.heading = "Screen 6: the change of the weight from middle neuron 1 to output neuron 1";
    e.neurons = {{Layer::middle, 1}, {Layer::output, 1}};
    e.neuronLabels = {"M = " + four(n.middleTransfer[1]), "O = " + four(n.outputTransfer[1]) + ", T = 1"};
    e.connections.push_back({Layer::output, 1, 1, "change " + signedFour(n.outputLayerChange[1][1]), 0.5});
    out.figures["diagram-analysis-6.svg"] = networkDiagram(e, e.heading);
  }
  {
    Emphasis e;
    e.heading = "Screen 7: the change of the weight from input neuron 1 to middle neuron 1";
    e.neurons = {{Layer::input, 1}, {Layer::middle, 1}};
    e.neuronLabels = {"I = " + four(n.inputTransfer[1]), "M = " + four(n.middleTransfer[1])};
    e.connections.push_back({Layer::middle, 1, 1, "change " + signedFour(n.inputLayerChange[1][1]), 0.5});
    for (int o = 1; o <= tutor::outputCount; ++o) {
      e.connections.push_back({Layer::output, 1, o, masked("+#.######", n.outputLayerChange[1][o]), 0.72});
    }
    out.figures["diagram-analysis-7.svg"] = networkDiagram(e, e.heading);
  }
  {
    Emphasis e;
    e.heading = "The 3-5-7 network: 3 colour inputs, 5 middle neurons, 7 answers, and two bias neurons";
    e.everyConnection = true;
    for (int i = 1; i <= tutor::inputCount; ++i) e.neurons.push_back({Layer::input, i});
    for (int m = 1; m <= tutor::middleCount; ++m) e.neurons.push_back({Layer::middle, m});
    for (int o = 1; o <= tutor::outputCount; ++o) e.neurons.push_back({Layer::output, o});
    out.figures["network.svg"] = networkDiagram(e, e.heading);
  }

  // ---- the worked example's numbers for the text
  {
    std::ostringstream text;
    text << "| output neuron | target | transfer value | error (target minus value) |\n|---|---|---|---|\n";
    for (int o = 1; o <= tutor::outputCount; ++o) {
      text << "| " << o << " " << tutor::outputNeurons[static_cast<std::size_t>(o)].testWord << " | "
           << (o == 1 ? 1 : 0) << " | " << four(n.outputTransfer[o]) << " | " << signedFour(n.outputError[o]) << " |\n";
    }
    out.blocks["example-outputs"] = text.str();
  }
  out.blocks["example-middle"] = workingText(middle);
  out.blocks["example-output"] = workingText(output);
  out.blocks["example-output-change"] = outputChangeText(n, 1, 1, 1);
  out.blocks["example-input-change"] = inputChangeText(n, 1, 1);
  {
    std::ostringstream text;
    text << "The standard weight from middle neuron 1 to output neuron 1 is 4.462227. The nearest single-precision "
         << "number is " << exact(4.462227f, 8) << ", which is what screen 5 shows with its eight decimals "
         << "(+" << exact(static_cast<float>(tutor::outputWeightBeforeChange(n, 1, 1)), 8)
         << "). After the step the weight is stored as " << exact(n.outputLayerWeight[1][1], 8) << ".\n";
    out.blocks["example-single"] = text.str();
  }
  {
    const tutor::Counters& c = training.counters;
    std::ostringstream text;
    const int answer = tutor::winningOutput(training.network.outputTransfer);
    auto name = [](int o) { return tutor::outputNeurons[static_cast<std::size_t>(o)].label; };
    text << "The picture was taken from a random start after " << trainingPicturePatterns << " patterns: pattern "
         << c.patternNumber << " of cycle " << c.trainingCycle << ". The network answers " << name(answer)
         << (answer == c.patternNumber ? ", which is right." : ", which is wrong: ");
    if (answer != c.patternNumber) text << name(c.patternNumber) << " is right.";
    text << "\n";
    out.blocks["training-picture"] = text.str();
  }
  {
    const tutor::Counters& c = graphs.counters;
    std::ostringstream text;
    text << "The graphs below come from " << graphCycles << " cycles of training from one random start. ";
    if (c.truthCycle != 0) {
      text << "That network first answered all seven patterns right in cycle " << c.truthCycle << ", and ";
    } else {
      text << "That network did not yet answer all seven patterns right in one cycle, and ";
    }
    text << "its average error after cycle " << graphCycles << " was " << masked("#.#####", c.averageError) << ".\n";
    out.blocks["graphs-run"] = text.str();
  }
}

// ---- good and bad starts ---------------------------------------------------------------

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string percent(int count, int of) {
  return std::to_string(static_cast<int>(std::lround(100.0 * count / of))) + "%";
}

// The text of a weight file, as the tutor writes it.
std::string weightFileText(const tutor::Network& network) {
  const fs::path path = fs::temp_directory_path() / ("manual-weights-" + std::to_string(::getpid()));
  tutor::writeWeightFile(path.string(), network);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  fs::remove(path);
  return text.str();
}

struct ChosenStarts {
  StartOutcome good, bad;
};

// The shipped starts: the good one reaches its truth cycle soonest of all that end with
// seven right; the bad one never has all seven right and ends with the fewest.
ChosenStarts chooseStarts(const StartStatistics& statistics) {
  ChosenStarts chosen;
  for (const StartOutcome& o : statistics.outcomes) {
    if (o.overflowed) continue;
    if (o.truthCycle != 0 && o.lastRight == tutor::patternCount &&
        (chosen.good.truthCycle == 0 || o.truthCycle < chosen.good.truthCycle)) {
      chosen.good = o;
    }
    if (o.truthCycle == 0 && (chosen.bad.seed == 0 || o.lastRight < chosen.bad.lastRight)) chosen.bad = o;
  }
  if (chosen.good.seed == 0 || chosen.bad.seed == 0) throw std::runtime_error("no good or no bad random start");
  return chosen;
}

void randomStartOutputs(Outputs& out) {
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  const StartStatistics statistics =
      measureRandomStarts(manualSeeds(randomStartCount), tutor::trainingCycleLimit, threads);
  out.figures["dendra-random-starts.svg"] =
      randomStartsFigure(statistics, "Of 100 random starts: the share with all seven right, cycle by cycle");

  const int runs = static_cast<int>(statistics.outcomes.size());
  int below = 0, never = 0, lost = 0, overflowed = 0;
  std::vector<int> truths;
  for (const StartOutcome& o : statistics.outcomes) {
    if (o.lastRight < tutor::patternCount || o.overflowed) ++below;
    if (o.truthCycle == 0) ++never;
    if (o.truthCycle != 0 && (o.lastRight < tutor::patternCount || o.overflowed)) ++lost;
    if (o.overflowed) ++overflowed;
    if (o.truthCycle != 0) truths.push_back(o.truthCycle);
  }
  std::sort(truths.begin(), truths.end());
  const std::size_t limit = static_cast<std::size_t>(tutor::trainingCycleLimit);
  {
    std::ostringstream text;
    text << "Of " << runs << " random starts, each trained to the cycle limit: " << percent(runs - below, runs)
         << " end with all seven right; " << percent(below, runs) << " end with fewer than seven right; "
         << percent(never, runs) << " never have all seven right in any cycle; and " << percent(lost, runs)
         << " had a truth cycle and lost it again.";
    if (overflowed > 0) text << " " << overflowed << " stopped early with WEIGHT SIZES RESULT IN DIVISION BY ZERO.";
    if (!truths.empty()) {
      text << " Of those that reach a truth cycle, half have reached it by cycle " << truths[(truths.size() - 1) / 2]
           << "; the quickest took " << truths.front() << " cycles, the slowest " << truths.back() << ".";
    }
    text << "\n";
    out.blocks["random-starts"] = text.str();
  }
  {
    std::ostringstream text;
    text << "| after cycle | all seven right in that cycle | had a truth cycle by then | lost it again |\n"
         << "|---|---|---|---|\n";
    for (const std::size_t cycle : {std::size_t{10}, std::size_t{100}, std::size_t{300}, std::size_t{1000},
                                    std::size_t{3000}, std::size_t{10000}, limit}) {
      const int now = statistics.allRightIn[cycle], reached = statistics.reachedBy[cycle];
      text << "| " << cycle << " | " << percent(now, runs) << " | " << percent(reached, runs) << " | "
           << percent(reached - std::min(reached, now), runs) << " |\n";
    }
    out.blocks["random-starts-table"] = text.str();
  }

  const ChosenStarts chosen = chooseStarts(statistics);
  {
    std::ostringstream text;
    text << "`weights/WEIGHTS1` is a good start: from it the network first has all seven right in cycle "
         << chosen.good.truthCycle << " and still has them in the last cycle before the limit. `weights/WEIGHTS2` is a "
         << "bad start: it never has all seven right, and has " << chosen.bad.lastRight
         << " right in the last cycle before the limit.\n";
    out.blocks["shipped-starts"] = text.str();
  }
  tutor::Network good, bad;
  tutor::drawRandomWeights(good, chosen.good.seed);
  tutor::drawRandomWeights(bad, chosen.bad.seed);
  out.weights["WEIGHTS1"] = weightFileText(good);
  out.weights["WEIGHTS2"] = weightFileText(bad);
}

// ---- kemtab ------------------------------------------------------------------------

void kemtabFigures(Outputs& out, const fs::path& data) {
  const std::string elements = (data / "element.dat").string();
  const std::string picture = (data / "kemtab.bsv").string();
  using console::scan::f1;
  Script script;
  script.press(Key::extended(console::scan::f1), "kemtab-chart", "PERIODIC CHART")
      .press(Key::extended(console::scan::f2), "kemtab-f1", "General Units Information")
      .press(Key::extended(console::scan::f10), "kemtab-f1-f2", "Atomic radii")
      .press(Key::extended(console::scan::f3), "", "Iron")
      .press(Key::extended(console::scan::f4), "kemtab-f3", "Background Information")
      .press(Key::extended(console::scan::f10), "kemtab-f3-f4", "Isotopic Information")
      .press(Key::extended(console::scan::f5), "", "Iron")
      .press(escapeKey, "kemtab-print-prompt", "Put Printer at top of page");
  const Screens screens = runKemtab(script, elements, picture, "fe");
  addScreen(out, "kemtab-chart", screens.at("kemtab-chart"), "kemtab: the chart with iron highlighted");
  addScreen(out, "kemtab-f1", screens.at("kemtab-f1"), "kemtab: window F1, general units information");
  addScreen(out, "kemtab-f1-f2", screens.at("kemtab-f1-f2"), "kemtab: window F2 on top of window F1");
  addScreen(out, "kemtab-f3", screens.at("kemtab-f3"), "kemtab: window F3, background information");
  addScreen(out, "kemtab-f3-f4", screens.at("kemtab-f3-f4"), "kemtab: window F4 opened over window F3, which it covers entirely");
  addScreen(out, "kemtab-print-prompt", screens.at("kemtab-print-prompt"), "kemtab: the F5 printer prompt");

  chart::ElementFile file = chart::openElementFile(elements);
  chart::ElementRecord iron;
  chart::readElementRecord(file, 26, iron);
  out.blocks["report-iron"] = reportText(iron);
}

// ---- checking and writing ------------------------------------------------------------


// The measured starts' figure, weight files and passages as the manual holds them, taken as
// they are instead of measured again: for builds where a hundred runs to the cycle limit
// take minutes (sanitizers), which still run every session and lesson on them.
void keepMeasuredStarts(Outputs& out, const fs::path& docs) {
  const fs::path figure = docs / "figures" / "dendra-random-starts.svg";
  if (!fs::exists(figure)) throw std::runtime_error("no measured starts to keep: " + figure.string());
  out.figures["dendra-random-starts.svg"] = readFile(figure);
  for (const char* name : {"WEIGHTS1", "WEIGHTS2"}) out.weights[name] = readFile(docs / "weights" / name);
  const Blocks kept = blocksIn(readFile(docs / "dendra.md"));
  for (const char* name : {"random-starts", "random-starts-table", "shipped-starts"}) {
    if (kept.count(name) == 0) throw std::runtime_error(std::string("dendra.md has no passage ") + name);
    out.blocks[name] = kept.at(name);
  }
}

int run(const fs::path& docs, const fs::path& data, bool write, bool keepMeasured) {
  Outputs out;
  dendraFigures(out);
  if (keepMeasured) {
    keepMeasuredStarts(out, docs);
  } else {
    randomStartOutputs(out);
  }
  dendraLessons(out);
  kemtabFigures(out, data);
  kemtabLessons(out, (data / "element.dat").string(), (data / "kemtab.bsv").string());

  std::map<fs::path, std::string> files;
  for (const auto& [name, content] : out.figures) files[docs / "figures" / name] = content;
  for (const auto& [name, content] : out.weights) files[docs / "weights" / name] = content;
  int differing = 0;
  std::set<std::string> used;
  for (const char* document : {"dendra.md", "dendra-lessons.md", "kemtab.md", "kemtab-lessons.md"}) {
    const fs::path path = docs / document;
    if (!fs::exists(path)) {
      std::cerr << "missing: " << path.string() << "\n";
      ++differing;
      continue;
    }
    const std::string text = readFile(path);
    files[path] = fillBlocks(text, out.blocks, document);
    const std::string marker = "<!-- generated: ";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      used.insert(text.substr(at + marker.size(), text.find(" -->", at) - at - marker.size()));
    }
  }
  // A passage made but shown nowhere is a lesson's keys or numbers the reader never sees.
  for (const auto& [name, content] : out.blocks) {
    if (used.count(name) == 0) {
      std::cerr << "the passage " << name << " is made but no page of the manual shows it\n";
      ++differing;
    }
  }

  // Every figure is shown somewhere, and every picture the text shows is made.
  std::set<std::string> shown;
  for (const auto& [path, content] : files) {
    if (path.extension() != ".md") continue;
    for (std::size_t at = content.find("(figures/"); at != std::string::npos; at = content.find("(figures/", at + 1)) {
      const std::size_t end = content.find(')', at);
      const std::string name = content.substr(at + 9, end - at - 9);
      shown.insert(name);
      if (out.figures.count(name) == 0) {
        std::cerr << path.filename().string() << " shows figures/" << name << ", which the generator does not make\n";
        ++differing;
      }
    }
  }
  // A figure whose texts run into each other or across its curves cannot be read.
  for (const auto& [name, content] : out.figures) {
    for (const std::string& fault : layoutFaults(content)) {
      std::cerr << "figures/" << name << ": " << fault << "\n";
      ++differing;
    }
  }
  for (const auto& [name, content] : out.figures) {
    if (shown.count(name) == 0) {
      std::cerr << "figures/" << name << " is made but no page of the manual shows it\n";
      ++differing;
    }
  }
  for (const auto& [path, content] : files) {
    if (readFile(path) == content) continue;
    if (write) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << content;
      std::cout << "wrote " << path.string() << "\n";
    } else {
      std::cerr << "out of date: " << path.string() << "\n";
      ++differing;
    }
  }
  for (const char* folder : {"figures", "weights"}) {
    if (!fs::exists(docs / folder)) continue;
    for (const auto& entry : fs::directory_iterator(docs / folder)) {
      if (files.count(entry.path()) == 0) {
        std::cerr << "not made by the generator (remove it, or add it to tools/manual): " << entry.path().string()
                  << "\n";
        ++differing;
      }
    }
  }
  if (differing > 0) {
    std::cerr << differing
              << " file(s) or picture link(s) of the manual do not match the programs. Remake the files with\n"
              << "  cmake --build BUILD --target manual\n"
              << "and commit docs/.\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace manual

int checkLinks(int argc, char** argv) {
  int broken = 0, pages = 0;
  for (int i = 2; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) {
      std::cerr << "manual_figures: no such file or folder: " << argv[i] << "\n";
      return 1;
    }
    for (const std::filesystem::path& page : manual::markdownPages(argv[i])) {
      ++pages;
      for (const std::string& fault : manual::brokenLinks(page)) {
        std::cerr << fault << "\n";
        ++broken;
      }
    }
  }
  if (pages == 0) {
    std::cerr << "manual_figures: no Markdown page to check\n";
    return 1;
  }
  return broken == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--links") return checkLinks(argc, argv);
  std::filesystem::path docs, data;
  bool write = false, check = false, keepMeasured = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--docs" && i + 1 < argc) {
      docs = argv[++i];
    } else if (argument == "--kemtab-data" && i + 1 < argc) {
      data = argv[++i];
    } else if (argument == "--write") {
      write = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--keep-measured") {
      keepMeasured = true;
    } else {
      std::cerr << "manual_figures: unknown argument '" << argument << "'\n";
      return 2;
    }
  }
  if (docs.empty() || data.empty() || write == check) {
    std::cerr << "usage: manual_figures --docs DIR --kemtab-data DIR (--write | --check) [--keep-measured]\n"
              << "       manual_figures --links PATH...\n";
    return 2;
  }
  try {
    return manual::run(docs, data, write, keepMeasured);
  } catch (const std::exception& failure) {
    std::cerr << "manual_figures: " << failure.what() << "\n";
    return 1;
  }
}
