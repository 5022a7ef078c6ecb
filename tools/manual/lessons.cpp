#include "tools/manual/lessons.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "chart/element_file.h"
#include "chart/info_windows.h"
#include "chart/report.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "tutor/model/patterns.h"
#include "tutor/model/state_format.h"

namespace manual {

std::string outputChangeText(const tutor::Network& n, int m, int o, int target) {
  auto four = [](double v) { return masked("#.####", v); };
  const double out = n.outputTransfer[o], middle = n.middleTransfer[m];
  std::ostringstream text;
  text << "```\n(TARGET - OUTPUT) * (MIDDLE) * (OUTPUT - OUTPUT²) * 4\n= (" << target << " - " << four(out) << ") * ("
       << four(middle) << ") * (" << four(out) << " - " << four(out * out) << ") * 4\n= "
       << masked("+#.######", n.outputLayerChange[m][o])
       << "   (the screen shows it to four decimals: " << masked("+#.####", n.outputLayerChange[m][o]) << ")\n```\n";
  return text.str();
}

std::string inputChangeText(const tutor::Network& n, int i, int m) {
  auto four = [](double v) { return masked("#.####", v); };
  float sum = 0;
  std::ostringstream terms;
  for (int o = 1; o <= tutor::outputCount; ++o) {
    sum = static_cast<float>(double(sum) + n.outputLayerChange[m][o]);
    terms << (o > 1 ? " " : "") << masked("+#.######", n.outputLayerChange[m][o]);
  }
  const double middle = n.middleTransfer[m];
  std::ostringstream text;
  text << "```\nSUM = " << terms.str() << "\n    = " << masked("+#.##########", sum) << "\n"
       << "CHANGE = SUM * (4/7) * INPUT * (MIDDLE - MIDDLE²)\n       = " << masked("+#.##########", sum)
       << " * 0.5714286 * " << four(n.inputTransfer[i]) << " * (" << four(middle) << " - " << four(middle * middle)
       << ")\n       = " << std::scientific << std::setprecision(3) << double(n.inputLayerChange[i][m])
       << "   (the screen shows " << masked("+#.####", n.inputLayerChange[i][m]) << ")\n```\n";
  return text.str();
}

std::string reportText(const chart::ElementRecord& record) {
  std::string text = "```\n", line;
  for (char c : chart::reportBytes(record)) {
    if (c == '\r') continue;
    if (c == '\n') {
      line.erase(line.find_last_not_of(' ') + 1);
      text += console::cp437ToUtf8(line) + "\n";
      line.clear();
    } else if (c == '\f') {
      line += "(form feed: the next report starts on a new page)";
    } else {
      line += c;
    }
  }
  return text + "```\n";
}

namespace {

using console::Key;

const Key escape = Key::ordinary(27);
const Key space = Key::ordinary(' ');
Key typed(char c) { return Key::ordinary(static_cast<std::uint8_t>(c)); }

// One key of a lesson: how the learner types it, what it does, and the text that the
// screen shows when it is pressed (checked, so a lesson cannot drift from the program).
struct LessonKey {
  std::string typedAs;
  Key key;
  std::string says;
  std::string mark;
  std::string figure = {};
  bool afterRun = false;           // pressed once the mark shows, after a run that ends by itself
  std::string trainingFigure = {};  // the training screen as the run left it
};

struct LessonKeys {
  std::string setUp;    // shell lines before the program starts, may be empty
  std::string command;  // the program's command line
  std::vector<LessonKey> keys;
};

Script scriptOf(const LessonKeys& lesson) {
  Script script;
  for (const LessonKey& k : lesson.keys) {
    if (k.afterRun) {
      script.pressWhenShown(k.key, k.mark, k.figure);
    } else {
      script.press(k.key, k.figure, k.mark);
    }
    if (!k.trainingFigure.empty()) script.keepTrainingScreen(k.trainingFigure);
  }
  return script;
}

// What the learner does, as the manual lists it: the command, then each key.
std::string keysText(const LessonKeys& lesson) {
  std::ostringstream text;
  text << "```sh\n";
  if (!lesson.setUp.empty()) text << lesson.setUp << "\n";
  text << lesson.command << "\n```\n\n";
  int number = 1;
  for (const LessonKey& k : lesson.keys) text << number++ << ". **" << k.typedAs << "**: " << k.says << "\n";
  return text.str();
}


// Writes the shipped weight files into the session's folder, as the learner copies them.
std::function<void()> copyShipped(const Outputs& out, std::vector<std::string> names) {
  return [&out, names] {
    for (const std::string& name : names) std::ofstream(name, std::ios::binary) << out.weights.at(name);
  };
}

const Moment& screenAt(const Screens& screens, const std::string& name) {
  const auto found = screens.find(name);
  if (found == screens.end()) throw std::runtime_error("no lesson screen " + name);
  return found->second;
}

// The row of a screen that holds `text`, trimmed.
std::string rowWith(const Moment& moment, const std::string& text) {
  for (int row = 1; row <= console::TextScreen::rows; ++row) {
    const std::string line = screenText(moment, row);
    if (line.find(text) != std::string::npos) return line;
  }
  throw std::runtime_error("no row with \"" + text + "\"");
}

// The training screen's counter values, as the screen shows them.
struct TrainingCounters {
  std::string pattern, cycle, answer, trueThis, trueLast, averageError, truthCycle;
};

TrainingCounters countersShown(const Moment& training) {
  auto field = [&](int row) { return screenText(training, row, 20, 28); };
  return {field(14), field(15), field(16), field(17), field(18), field(19), field(20)};
}

std::string score(const Moment& test) {
  const std::string line = rowWith(test, "SCORE =");
  const std::size_t from = line.find("SCORE =") + 7;
  const std::size_t of = line.find("/ 7", from);
  if (of == std::string::npos) throw std::runtime_error("no score on the test screen");
  return trimmed(line.substr(from, of + 3 - from));
}

std::string answerName(const tutor::Network& n) {
  return std::string(tutor::outputNeurons[static_cast<std::size_t>(tutor::winningOutput(n.outputTransfer))].label);
}

void addLessonScreens(Outputs& out, const Screens& screens, const std::map<std::string, std::string>& titles) {
  for (const auto& [name, title] : titles) addScreen(out, name, screenAt(screens, name), title);
}

// ---- dendra --------------------------------------------------------------------------

constexpr char menuMark[] = "[2]  TRAIN NETWORK";

LessonKey versionKey() { return {"Space", space, "the version screen ends; the main menu shows.", "Version 1.0"}; }

std::vector<LessonKey> loadWeightFile(char file, const std::string& what) {
  return {{"7", typed('7'), "load trained weights; dendra asks which file.", menuMark},
          {std::string(1, file), typed(file), "file " + std::string(1, file) + ", " + what + ".", "LOAD WHICH FILE"},
          {"Space", space, "back to the main menu.", "TRAINED WEIGHTS FILE"}};
}

void append(std::vector<LessonKey>& keys, const std::vector<LessonKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

constexpr int watchedStop = 150;  // lesson 3 stops here
constexpr int comparedStop = 1000;  // lesson 4 compares the two starts here

void lessonOne(Outputs& out) {
  LessonKeys lesson{"", "dendra --dir lesson1 --pace 2 --stop-at 1", {versionKey()}};
  append(lesson.keys,
         {{"8", typed('8'), "load the standard weights, a set that has learned all seven patterns already.", menuMark},
          {"Space", space, "back to the main menu.", "STANDARD WEIGHTS LOADED AND"},
          {"2", typed('2'),
           "train. Watch the seven patterns of cycle 1, two a second; the run stops by itself after the last one, "
           "pattern 7 (blue + red + yellow, answer brown). The standard weights answer all seven right, so dendra "
           "says that it saved them in file 0.",
           menuMark},
          {"Space", space, "back to the main menu.", "WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0", "", true,
           "dendra-lesson-1-training"},
          {"4", typed('4'), "the numerical analysis menu.", menuMark},
          {"1", typed('1'), "screen 1, the transfer value of every neuron.", "NUMERICAL ANALYSIS OF NETWORK"},
          {"Space", space, "back to the analysis menu.", "NEURON TRANSFER VALUES", "dendra-lesson-1-screen-1"},
          {"4", typed('4'), "screen 4; it asks for a middle neuron.", "NUMERICAL ANALYSIS OF NETWORK"},
          {"2", typed('2'), "middle neuron 2.", "Which neuron (1 - 6)?"},
          {"Space", space, "back to the analysis menu.", "MIDDLE NEURON (2) TRANSFER VALUE", "dendra-lesson-1-screen-4"},
          {"5", typed('5'), "screen 5; it asks for an output neuron.", "NUMERICAL ANALYSIS OF NETWORK"},
          {"7", typed('7'), "output neuron 7, brown.", "Which neuron (1 - 7)?"},
          {"Space", space, "back to the analysis menu.", "OUTPUT NEURON (7) TRANSFER VALUE", "dendra-lesson-1-screen-5"},
          {"Esc", escape, "back to the main menu.", "NUMERICAL ANALYSIS OF NETWORK"}});
  const DendraRun run = runDendra(scriptOf(lesson), {}, 1);
  addLessonScreens(out, run.screens,
                   {{"dendra-lesson-1-training", "dendra: lesson 1, the training screen after cycle 1"},
                    {"dendra-lesson-1-screen-1", "dendra: lesson 1, analysis screen 1 after pattern 7"},
                    {"dendra-lesson-1-screen-4", "dendra: lesson 1, analysis screen 4, middle neuron 2"},
                    {"dendra-lesson-1-screen-5", "dendra: lesson 1, analysis screen 5, output neuron 7"}});
  const tutor::Network& n = run.network;
  out.blocks["dendra-lesson-1-keys"] = keysText(lesson);
  out.blocks["dendra-lesson-1-middle"] = workingText(middleWorking(n, 2));
  out.blocks["dendra-lesson-1-output"] = workingText(outputWorking(n, 7));

  std::ostringstream answers;
  int second = 0;
  for (int o = 1; o < tutor::outputCount; ++o) {
    if (second == 0 || n.outputTransfer[o] > n.outputTransfer[second]) second = o;
  }
  auto four = [](double v) { return masked("#.####", v); };
  answers << "1. All four are 1.0000: pattern 7 has blue, red and yellow in it, and input 4 is the bias, always 1.\n"
          << "2. The sum is " << masked("+#.####", n.middleSum[2]) << " and the value "
          << four(n.middleTransfer[2]) << " (the block above, line by line). The value is "
          << (n.middleSum[2] < 0 ? "below 0.5 because the sum is below 0; it is above 0" : "above 0.5 because the sum is above 0; it is below 1")
          << ", as every transfer value is.\n"
          << "3. " << answerName(n) << " (output 7) with " << four(n.outputTransfer[7]) << "; the next largest is "
          << tutor::outputNeurons[static_cast<std::size_t>(second)].label << " (output " << second << ") with "
          << four(n.outputTransfer[second]) << ". Brown is the right answer for pattern 7, so the network is right.\n"
          << "4. Exactly 0.5000: 1 / (1 + 1 / EXP(0)) = 1 / (1 + 1) = 0.5. A sum of 0 is the neuron's middle, "
          << "where it cannot decide.\n"
          << "5. Every input of pattern 7 is 1, so each vector value is just the weight. With pattern 1 (blue "
          << "alone) red and yellow are 0 and add nothing, whatever their weights.\n";
  out.blocks["dendra-lesson-1-answers"] = answers.str();
}

void lessonTwo(Outputs& out) {
  LessonKeys lesson{"mkdir -p lesson2 && cp MANUAL/weights/WEIGHTS1 lesson2/",
                    "dendra --dir lesson2 --pace 2 --stop-at 1",
                    {versionKey()}};
  append(lesson.keys, loadWeightFile('1', "the good random start shipped with this manual"));
  append(lesson.keys,
         {{"2", typed('2'),
           "train cycle 1, two patterns a second; the run stops by itself after pattern 7 and the main menu "
           "shows.",
           menuMark},
          {"4", typed('4'), "the numerical analysis menu.", menuMark, "", true, "dendra-lesson-2-training"},
          {"6", typed('6'), "screen 6; it asks for the middle neuron the connection comes from.",
           "NUMERICAL ANALYSIS OF NETWORK"},
          {"1", typed('1'), "middle neuron 1; now it asks for the output neuron.", "From which middle neuron (1-6)?"},
          {"7", typed('7'), "output neuron 7, brown: the right answer of pattern 7, target 1.",
           "to which output neuron (1-7)?"},
          {"Space", space, "back to the analysis menu.", "connection from middle neuron (1) to output neuron (7)",
           "dendra-lesson-2-screen-6"},
          {"6", typed('6'), "screen 6 again.", "NUMERICAL ANALYSIS OF NETWORK"},
          {"1", typed('1'), "middle neuron 1.", "From which middle neuron (1-6)?"},
          {"1", typed('1'), "output neuron 1, blue: a wrong answer for pattern 7, target 0.",
           "to which output neuron (1-7)?"},
          {"Space", space, "back to the analysis menu.", "connection from middle neuron (1) to output neuron (1)"},
          {"7", typed('7'), "screen 7; it asks for the input neuron.", "NUMERICAL ANALYSIS OF NETWORK"},
          {"1", typed('1'), "input neuron 1, blue.", "From which input neuron (1-4)?"},
          {"1", typed('1'), "middle neuron 1.", "to which middle neuron (1-6)?"},
          {"Space", space, "back to the analysis menu.", "connection from input neuron (1) to middle neuron (1)",
           "dendra-lesson-2-screen-7"},
          {"Esc", escape, "back to the main menu.", "NUMERICAL ANALYSIS OF NETWORK"}});
  const DendraRun run = runDendra(scriptOf(lesson), copyShipped(out, {"WEIGHTS1"}), 1);
  addLessonScreens(out, run.screens,
                   {{"dendra-lesson-2-training", "dendra: lesson 2, the training screen after cycle 1"},
                    {"dendra-lesson-2-screen-6", "dendra: lesson 2, screen 6, middle neuron 1 to output neuron 7"},
                    {"dendra-lesson-2-screen-7", "dendra: lesson 2, screen 7, input neuron 1 to middle neuron 1"}});
  const tutor::Network& n = run.network;
  out.blocks["dendra-lesson-2-keys"] = keysText(lesson);
  out.blocks["dendra-lesson-2-to-brown"] = outputChangeText(n, 1, 7, 1);
  out.blocks["dendra-lesson-2-to-blue"] = outputChangeText(n, 1, 1, 0);
  out.blocks["dendra-lesson-2-input"] = inputChangeText(n, 1, 1);

  auto signedSix = [](double v) { return masked("+#.######", v); };
  std::ostringstream answers;
  answers << "1. For brown the target is 1 and the output " << masked("#.####", n.outputTransfer[7])
          << " is below it, so the error is positive and the change " << signedSix(n.outputLayerChange[1][7])
          << " makes the weight larger: brown will come out stronger. For blue the target is 0, the error is "
          << "negative, and the change " << signedSix(n.outputLayerChange[1][1])
          << " makes the weight smaller. Every other factor (a value between 0 and 1, OUTPUT - OUTPUT², 4) is "
          << "positive, so the sign of the change is the sign of the error.\n"
          << "2. It is made from the seven changes of screen 6 for middle neuron 1 (their sum), times 4/7, times "
          << "the input (1 here) and MIDDLE - MIDDLE², which is at most 0.25. Positive and negative changes "
          << "partly cancel in the sum, and the factors shrink it further.\n"
          << "3. The input value: with blue 0 the change is 0. The weights of colours that are not in a pattern "
          << "do not learn from it.\n"
          << "4. No. A textbook step would use the weights from middle neuron 1 to the outputs (see "
          << "[the rule, named exactly](dendra.md#the-rule-named-exactly)); dendra uses only their changes. "
          << "The weights of screen 2 play no part in screen 7.\n";
  out.blocks["dendra-lesson-2-answers"] = answers.str();
}

void lessonThree(Outputs& out) {
  LessonKeys lesson{"mkdir -p lesson3 && cp MANUAL/weights/WEIGHTS1 lesson3/",
                    "dendra --dir lesson3 --pace 50 --stop-at " + std::to_string(watchedStop),
                    {versionKey()}};
  append(lesson.keys, loadWeightFile('1', "the good random start"));
  append(lesson.keys,
         {{"2", typed('2'),
           "train and watch, 50 patterns a second, for " + std::to_string(watchedStop * 7 / 50) +
               " seconds: the run stops by itself after cycle " + std::to_string(watchedStop) +
               ". On the way the truth cycle appears, and at the end dendra says that it saved the weights in "
               "file 0.",
           menuMark},
          {"Space", space, "back to the main menu.", "WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0", "", true,
           "dendra-lesson-3-training"},
          {"5", typed('5'), "the graph menu.", menuMark},
          {"1", typed('1'), "graph 1, the average error.", "GRAPHICAL ANALYSIS"},
          {"Space", space, "back to the graph menu.", "AVERAGE ERROR", "dendra-lesson-3-graph"},
          {"Esc", escape, "back to the main menu.", "GRAPHICAL ANALYSIS"},
          {"3", typed('3'), "the quiz.", menuMark},
          {"Space", space, "back to the main menu.", "SCORE =", "dendra-lesson-3-test"}});
  const DendraRun run = runDendra(scriptOf(lesson), copyShipped(out, {"WEIGHTS1"}), watchedStop);
  addLessonScreens(out, run.screens,
                   {{"dendra-lesson-3-training",
                     "dendra: lesson 3, the training screen after cycle " + std::to_string(watchedStop)},
                    {"dendra-lesson-3-graph", "dendra: lesson 3, graph 1, the average error"},
                    {"dendra-lesson-3-test", "dendra: lesson 3, the quiz after the run"}});
  if (run.counters.truthCycle == 0 || run.counters.truthCycle > watchedStop) {
    throw std::runtime_error("lesson 3: the good start reaches no truth cycle by the stop");
  }
  const TrainingCounters shown = countersShown(screenAt(run.screens, "dendra-lesson-3-training"));
  out.blocks["dendra-lesson-3-keys"] = keysText(lesson);
  std::ostringstream seen;
  seen << "At the stop the screen shows training cycle " << shown.cycle << ", true last cycle " << shown.trueLast
       << ", average error " << shown.averageError << " and truth cycle " << shown.truthCycle
       << ". The quiz scores " << score(screenAt(run.screens, "dendra-lesson-3-test")) << ".\n\n"
       << "\"true last cycle\" and \"average error\" are drawn before the last pattern closes its cycle, so "
       << "at the stop they still show cycle " << watchedStop - 1 << "; STATUS, saved at the stop, holds cycle "
       << watchedStop << "'s average error, " << masked("#.#####", run.counters.averageError) << ".\n";
  out.blocks["dendra-lesson-3-seen"] = seen.str();
}

void lessonFour(Outputs& out) {
  const std::string stop = std::to_string(comparedStop);
  LessonKeys lesson{"mkdir -p lesson4 && cp MANUAL/weights/WEIGHTS1 MANUAL/weights/WEIGHTS2 lesson4/",
                    "dendra --dir lesson4 --stop-at " + stop,
                    {versionKey()}};
  append(lesson.keys, loadWeightFile('2', "the bad random start"));
  append(lesson.keys,
         {{"2", typed('2'), "train; without a pace the " + stop + " cycles take a moment, and the main menu shows.",
           menuMark},
          {"3", typed('3'), "the quiz.", menuMark, "", true, "dendra-lesson-4-bad"},
          {"Space", space, "back to the main menu.", "SCORE =", "dendra-lesson-4-bad-test"}});
  append(lesson.keys, loadWeightFile('1', "the good random start"));
  append(lesson.keys,
         {{"2", typed('2'), "train it for " + stop + " cycles too; this one reaches a truth cycle.", menuMark},
          {"Space", space, "back to the main menu.", "WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0", "", true,
           "dendra-lesson-4-good"},
          {"3", typed('3'), "the quiz.", menuMark},
          {"Space", space, "back to the main menu.", "SCORE =", "dendra-lesson-4-good-test"}});
  const DendraRun run = runDendra(scriptOf(lesson), copyShipped(out, {"WEIGHTS1", "WEIGHTS2"}), comparedStop);
  addLessonScreens(out, run.screens,
                   {{"dendra-lesson-4-bad", "dendra: lesson 4, the bad start after cycle " + stop},
                    {"dendra-lesson-4-good", "dendra: lesson 4, the good start after cycle " + stop}});
  const TrainingCounters bad = countersShown(screenAt(run.screens, "dendra-lesson-4-bad"));
  const TrainingCounters good = countersShown(screenAt(run.screens, "dendra-lesson-4-good"));
  if (!bad.truthCycle.empty() || good.truthCycle.empty()) throw std::runtime_error("lesson 4: the starts changed");
  out.blocks["dendra-lesson-4-keys"] = keysText(lesson);
  std::ostringstream seen;
  seen << "| start | true last cycle | average error | truth cycle | quiz |\n|---|---|---|---|---|\n"
       << "| file 2, bad | " << bad.trueLast << " | " << bad.averageError << " | none | "
       << score(screenAt(run.screens, "dendra-lesson-4-bad-test")) << " |\n"
       << "| file 1, good | " << good.trueLast << " | " << good.averageError << " | " << good.truthCycle << " | "
       << score(screenAt(run.screens, "dendra-lesson-4-good-test")) << " |\n";
  seen << "\nAs in lesson 3, these are the rows as the screen shows them at the stop: the values of cycle "
       << comparedStop - 1 << ".\n";
  out.blocks["dendra-lesson-4-seen"] = seen.str();
}

void lessonFive(Outputs& out) {
  LessonKeys lesson{"mkdir -p lesson5 && cp MANUAL/weights/WEIGHTS2 lesson5/", "dendra --dir lesson5",
                    {versionKey()}};
  append(lesson.keys, loadWeightFile('2', "the bad random start"));
  append(lesson.keys,
         {{"2", typed('2'), "train, flat out, to the cycle limit: about half a second.", menuMark},
          {"Space", space, "the notice ends; the main menu shows.", "TRAINING CYCLES LIMITED TO 32000", "", true,
           "dendra-lesson-5-training"},
          {"3", typed('3'), "the quiz.", menuMark},
          {"Space", space, "back to the main menu.", "SCORE =", "dendra-lesson-5-test"},
          {"2", typed('2'), "train again: the same notice at once, without training.", menuMark},
          {"Space", space, "back to the main menu.", "TRAINING CYCLES LIMITED TO 32000"}});
  const DendraRun run = runDendra(scriptOf(lesson), copyShipped(out, {"WEIGHTS2"}));
  addLessonScreens(out, run.screens,
                   {{"dendra-lesson-5-training", "dendra: lesson 5, the bad start at the cycle limit"},
                    {"dendra-lesson-5-test", "dendra: lesson 5, the quiz at the cycle limit"}});
  out.blocks["dendra-lesson-5-keys"] = keysText(lesson);
  std::ostringstream seen;
  seen << "At the limit the counters stand at true last cycle " << run.counters.trueLastCycle << " and average error "
       << masked("#.#####", run.counters.averageError) << ", with no truth cycle; the quiz scores "
       << score(screenAt(run.screens, "dendra-lesson-5-test")) << ".\n";
  out.blocks["dendra-lesson-5-seen"] = seen.str();
}

// ---- kemtab --------------------------------------------------------------------------

const Key right = Key::extended(console::scan::right);
const Key down = Key::extended(console::scan::down);
Key functionKey(int n) {
  const std::uint8_t codes[] = {0, console::scan::f1, console::scan::f2, console::scan::f3, console::scan::f4,
                                console::scan::f5};
  return Key::extended(codes[n]);
}

// The side panel as the screen shows it, by its label's row.
struct Panel {
  std::string name, symbol, melts, boils, electronegativity, ionization;
};

Panel panelOf(const Moment& chart) {
  auto value = [&](int row, int column) { return screenText(chart, row, column, 80); };
  return {value(5, 61), value(6, 66), value(9, 66), value(10, 66), value(12, 69), value(13, 69)};
}

// Moves from `start` with `key` `steps` times; the chart at each element is kept.
LessonKeys walk(const std::string& start, Key key, const std::string& keyName, int steps, const std::string& prefix,
                const std::vector<std::string>& names) {
  LessonKeys lesson{"", "kemtab " + start, {}};
  for (int k = 0; k <= steps; ++k) {
    const std::string figure = prefix + std::to_string(k);
    if (k < steps) {
      lesson.keys.push_back({keyName, key, "on to " + names[static_cast<std::size_t>(k + 1)] + ".",
                             "PERIODIC CHART", figure});
    } else {
      lesson.keys.push_back({"Esc", escape, "leave kemtab.", "PERIODIC CHART", figure});
    }
  }
  return lesson;
}

std::string trendTable(const Screens& screens, const std::string& prefix, int count) {
  std::ostringstream text;
  text << "| element | melts at | electronegativity | ionization potential (V) |\n|---|---|---|---|\n";
  for (int k = 0; k < count; ++k) {
    const Panel panel = panelOf(screenAt(screens, prefix + std::to_string(k)));
    text << "| " << panel.name << " (" << panel.symbol << ") | " << panel.melts << " | " << panel.electronegativity
         << " | " << panel.ionization << " |\n";
  }
  return text.str();
}

void trendsLesson(Outputs& out, const std::string& elements, const std::string& picture) {
  const std::vector<std::string> period{"sodium", "magnesium", "aluminium", "silicon",
                                        "phosphorus", "sulfur", "chlorine", "argon"};
  const LessonKeys across = walk("na", right, "→", 7, "period-", period);
  const Screens acrossScreens = runKemtab(scriptOf(across), elements, picture, "na");
  const std::vector<std::string> group{"lithium", "sodium", "potassium", "rubidium", "caesium", "francium"};
  const LessonKeys downwards = walk("li", down, "↓", 5, "group-", group);
  const Screens downScreens = runKemtab(scriptOf(downwards), elements, picture, "li");
  out.blocks["kemtab-lesson-1-across-keys"] = keysText(across);
  out.blocks["kemtab-lesson-1-across"] = trendTable(acrossScreens, "period-", 8);
  out.blocks["kemtab-lesson-1-down-keys"] = keysText(downwards);
  out.blocks["kemtab-lesson-1-down"] = trendTable(downScreens, "group-", 6);
  addScreen(out, "kemtab-lesson-1-chlorine", screenAt(acrossScreens, "period-6"),
            "kemtab: lesson 1, the chart on chlorine");

  // The atomic radius of F2 along the period, as the window shows it.
  chart::ElementFile file = chart::openElementFile(elements);
  std::ostringstream radii;
  for (int z = 11; z <= 18; ++z) {
    chart::ElementRecord record;
    chart::readElementRecord(file, z, record);
    const std::vector<std::string> lines = chart::radiiLines(record);
    std::string last = trimmed(lines.back());
    radii << (z > 11 ? ", " : "") << trimmed(record.symbol) << " "
          << console::cp437ToUtf8(trimmed(last.substr(last.find(':') + 1)));
  }
  out.blocks["kemtab-lesson-1-radii"] = "The atomic radius that F2 shows on its last line, along period 3: " +
                                        trimmed(radii.str()) + ".\n";
}

// What each decay mode of the data means, for a learner.
const std::map<std::string, std::string>& decayModeMeanings() {
  static const std::map<std::string, std::string> meanings{
      {"alpha", "an alpha particle (two protons and two neutrons, a helium nucleus) leaves"},
      {"beta-", "a neutron turns into a proton and an electron leaves"},
      {"beta+", "a proton turns into a neutron and a positron (an anti-electron) leaves"},
      {"EC", "electron capture: the nucleus takes in one of its own electrons, and a proton becomes a neutron"},
      {"EC,beta+", "electron capture or beta+, both seen; either way a proton becomes a neutron"},
      {"EC,p", "electron capture, followed by the loss of a proton"},
      {"beta+,p", "beta+, followed by the loss of a proton"},
      {"beta-,n", "beta-, followed by the loss of a neutron"},
      {"p", "a proton leaves"},
      {"2p", "two protons leave"},
      {"n", "a neutron leaves"},
      {"2n", "two neutrons leave"},
      {"SF", "spontaneous fission: the nucleus splits into two smaller nuclei"},
  };
  return meanings;
}

void isotopesLesson(Outputs& out, const std::string& elements, const std::string& picture) {
  LessonKeys lesson{"", "kemtab c", {}};
  lesson.keys = {{"F4", functionKey(4), "the isotopes of carbon.", "PERIODIC CHART"},
                 {"F4", functionKey(4), "the window closes again.", "Isotopic Information", "kemtab-lesson-2-carbon"},
                 {"Esc", escape, "leave kemtab.", "PERIODIC CHART"}};
  const Screens carbon = runKemtab(scriptOf(lesson), elements, picture, "c");
  LessonKeys tinLesson{"", "kemtab sn", {}};
  tinLesson.keys = {{"F4", functionKey(4), "the isotopes of tin.", "PERIODIC CHART"},
                    {"Esc", escape, "leave kemtab.", "Isotopic Information", "kemtab-lesson-2-tin"}};
  const Screens tin = runKemtab(scriptOf(tinLesson), elements, picture, "sn");
  addScreen(out, "kemtab-lesson-2-carbon", screenAt(carbon, "kemtab-lesson-2-carbon"),
            "kemtab: lesson 2, window F4 on carbon");
  addScreen(out, "kemtab-lesson-2-tin", screenAt(tin, "kemtab-lesson-2-tin"), "kemtab: lesson 2, window F4 on tin");
  out.blocks["kemtab-lesson-2-keys"] = keysText(lesson);
  out.blocks["kemtab-lesson-2-tin-keys"] = keysText(tinLesson);

  // Which elements' windows leave isotopes out, and every decay mode of the data.
  chart::ElementFile file = chart::openElementFile(elements);
  {
    chart::ElementRecord record;
    chart::readElementRecord(file, 6, record);
    std::ostringstream text;
    std::string stable;
    for (const auto& isotope : record.stableIsotope) {
      if (isotope.massNumber != 0) stable += (stable.empty() ? "" : " and ") + std::to_string(isotope.massNumber);
    }
    const chart::UnstableIsotope* fourteen = nullptr;
    const chart::UnstableIsotope* shortest = nullptr;
    int unstable = 0;
    for (const auto& isotope : record.unstableIsotope) {
      if (isotope.massNumber == 0) continue;
      ++unstable;
      if (isotope.massNumber == 14) fourteen = &isotope;
      shortest = &isotope;  // the list runs from the longest half-life to the shortest
    }
    if (!fourteen || !shortest) throw std::runtime_error("carbon's isotopes are not as the lesson says");
    text << "Carbon has the stable isotopes " << stable << ", and the window lists " << unstable
         << " unstable ones, from the longest half-life to the shortest: carbon-14 first, with "
         << trimmed(fourteen->halfLife) << " (" << trimmed(fourteen->decayMode) << "), and carbon-"
         << shortest->massNumber << " last, with " << trimmed(shortest->halfLife) << " ("
         << trimmed(shortest->decayMode) << ").\n";
    out.blocks["kemtab-lesson-2-carbon"] = text.str();
  }
  std::ostringstream shortened;
  std::set<std::string> modes;
  int cut = 0;
  for (int z = 1; z <= 107; ++z) {
    chart::ElementRecord record;
    chart::readElementRecord(file, z, record);
    int stored = 0, stable = 0;
    for (const auto& isotope : record.stableIsotope) stable += isotope.massNumber != 0;
    for (const auto& isotope : record.unstableIsotope) {
      if (isotope.massNumber == 0) continue;
      ++stored;
      const std::string mode = trimmed(isotope.decayMode);
      if (!mode.empty()) modes.insert(mode);
    }
    const int shown = static_cast<int>(chart::isotopeLines(record).size()) - 4 - stable;
    if (shown < stored) {
      shortened << (cut++ > 0 ? ", " : "") << trimmed(record.name) << " " << shown << " of " << stored;
    }
  }
  out.blocks["kemtab-isotopes-shown"] =
      "The window has room for 22 lines: four headings and 18 isotopes. Every stable isotope is listed, and "
      "unstable ones as long as there is room, so " +
      std::to_string(cut) + " elements show fewer unstable isotopes than the data hold (shown of stored): " +
      shortened.str() + ". The printed report (F5) lists all of them.\n";
  std::ostringstream table;
  table << "| decay mode | what leaves or changes in the nucleus |\n|---|---|\n";
  for (const std::string& mode : modes) {
    const auto found = decayModeMeanings().find(mode);
    if (found == decayModeMeanings().end()) throw std::runtime_error("no meaning for the decay mode " + mode);
    table << "| " << mode << " | " << found->second << " |\n";
  }
  out.blocks["kemtab-decay-modes"] = table.str();
}

void reportLesson(Outputs& out, const std::string& elements, const std::string& picture) {
  LessonKeys lesson{"", "kemtab --print-to reports.txt ar", {}};
  lesson.keys = {{"F5", functionKey(5), "print; kemtab asks on the bottom line to put the printer at the top of a page.",
                  "PERIODIC CHART", "kemtab-lesson-3-argon"},
                 {"Space", space, "the report on argon is added to reports.txt.", "Put Printer at top of page"},
                 {"Esc", escape, "leave kemtab; open reports.txt in an editor.", "PERIODIC CHART"}};
  const Screens screens = runKemtab(scriptOf(lesson), elements, picture, "ar");
  addScreen(out, "kemtab-lesson-3-argon", screenAt(screens, "kemtab-lesson-3-argon"),
            "kemtab: lesson 3, the chart on argon");
  out.blocks["kemtab-lesson-3-keys"] = keysText(lesson);
  chart::ElementFile file = chart::openElementFile(elements);
  chart::ElementRecord argon;
  chart::readElementRecord(file, 18, argon);
  out.blocks["report-argon"] = reportText(argon);
  const Panel panel = panelOf(screenAt(screens, "kemtab-lesson-3-argon"));
  out.blocks["kemtab-lesson-3-panel"] = "The side panel on argon: melts at " + panel.melts + ", boils at " +
                                        panel.boils + ", electronegativity " + panel.electronegativity +
                                        ", ionization " + panel.ionization + ".\n";
}

}  // namespace

void dendraLessons(Outputs& out) {
  lessonOne(out);
  lessonTwo(out);
  lessonThree(out);
  lessonFour(out);
  lessonFive(out);
}

void kemtabLessons(Outputs& out, const std::string& elementFile, const std::string& chartPicture) {
  trendsLesson(out, elementFile, chartPicture);
  isotopesLesson(out, elementFile, chartPicture);
  reportLesson(out, elementFile, chartPicture);
}

}  // namespace manual
