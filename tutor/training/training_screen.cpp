#include "tutor/training/training_screen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/compat.h"
#include "console/failure.h"
#include "tutor/files/state_files.h"
#include "tutor/files/weight_files.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

constexpr char bar = '\xB2';

// The grid, one row at a time: 80 code page 437 characters from column 1.
std::string gridRow(int row) {
  std::string line(80, ' ');
  auto put = [&](int column, char c) { line[static_cast<std::size_t>(column - 1)] = c; };
  auto span = [&](int first, int last, char c) {
    for (int column = first; column <= last; ++column) put(column, c);
  };
  switch (row) {
    case 5:
      put(1, box::ruleTopLeft), span(2, 79, box::horizontal), put(80, box::ruleTopRight);
      for (int column : {8, 29, 51, 58}) put(column, box::joinDown);
      break;
    case 7:
      put(1, box::ruleTeeRight), span(2, 79, box::horizontal), put(80, box::ruleTeeLeft);
      for (int column : {8, 29, 51, 58}) put(column, box::ruleCross);
      break;
    case 13:
      put(1, box::ruleTeeRight), span(2, 7, box::horizontal), put(8, box::joinUp);
      span(9, 28, box::horizontal), put(29, box::ruleTeeLeft);
      for (int column : {51, 58, 80}) put(column, box::thinVertical);
      break;
    case 21:
      put(1, box::ruleTeeRight), span(2, 79, box::horizontal), put(80, box::ruleTeeLeft);
      for (int column : {29, 51, 58}) put(column, box::joinUp);
      break;
    case 22:
      put(1, box::thinVertical), put(80, box::thinVertical);
      break;
    case 23:
      put(1, box::ruleBottomLeft), span(2, 79, box::horizontal), put(80, box::ruleBottomRight);
      break;
    default:
      if (row == 6 || (row >= 8 && row <= 12)) {
        for (int column : {1, 8, 29, 51, 58, 80}) put(column, box::thinVertical);
      } else {
        for (int column : {1, 29, 51, 58, 80}) put(column, box::thinVertical);
        put(19, '\xFE');
      }
  }
  return line;
}

constexpr PlacedText labels[] = {
    {6, 9, "INPUT NEURONS"},   {6, 37, "OUTPUT NEURONS"},   {6, 59, "TARGET PATTERN"},
    {8, 4, "BLUE"},            {8, 52, "BLUE"},             {10, 5, "RED"},
    {10, 52, "RED"},           {12, 2, "YELLOW"},           {12, 52, "YELLOW"},
    {14, 5, "input pattern"},  {14, 52, "VIOLET"},          {15, 4, "training cycle"},
    {16, 4, "network output"}, {16, 52, "GREEN"},           {17, 3, "true this cycle"},
    {18, 3, "true last cycle"}, {18, 52, "ORANGE"},         {19, 4, " average error"},
    {20, 7, "truth cycle"},    {20, 52, "BROWN"},           {22, 24, "PRESS ANY KEY TO RETURN TO MAIN MENU"},
};

void drawScreen(console::Console& console) {
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 0, 1);
  clearPanel(console);
  for (int row = 5; row <= 23; ++row) printAt(console, row, 1, gridRow(row));
  printTexts(console, labels);
}

// Counters are 16-bit: going past 32767 is an overflow, not a wrap.
void increment(std::int16_t& counter) {
  if (counter == INT16_MAX) throw console::Failure(console::Failure::Kind::numeric, "Overflow", "training counter");
  counter = static_cast<std::int16_t>(counter + 1);
}

// Twenty blanks, then twenty bars: every bar is a window of it, so a pattern's bars are
// drawn without building a string.
constexpr std::string_view blanksThenBars =
    "                    \xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2";
static_assert(blanksThenBars.size() == 40 && blanksThenBars[19] == ' ' && blanksThenBars[20] == bar);

// `length` cells, the last `filled` of them bars.
std::string_view barRun(int length, int filled) {
  return blanksThenBars.substr(static_cast<std::size_t>(20 - length + filled), static_cast<std::size_t>(length));
}

// What one field of the live screen shows. Only the run draws into its fields while it
// runs, so a field whose value is unchanged already shows it and is not drawn again.
template <typename T>
class Shown {
 public:
  // True, remembering `value`, when the field does not show it yet.
  bool changesTo(T value) {
    if (shown_ == value) return false;
    shown_ = value;
    return true;
  }

 private:
  std::optional<T> shown_;
};

// The bars (as their counts of filled cells) and the counter values a run has drawn.
struct LiveFields {
  std::array<Shown<int>, outputCount + 1> inputBar, outputBar, targetBar;
  Shown<int> patternNumber, trainingCycle, answer, trueThisCycle, trueLastCycle, truthCycle;
  Shown<std::uint32_t> averageError;  // the value's bits
};

// What the live fields are to show, as the patterns so far have left them: each pattern
// sets its fields' values where it would draw them, and they are drawn only when the
// screen is about to be presented (and at the end of the run), so that a run flat out draws
// about 60 frames a second and not every pattern. Each field covers its cells whole (bars
// of fixed length, six-letter answers, counters that never get shorter during a run), so
// the screen shown is the one that drawing every pattern would have shown.
struct LiveValues {
  int pattern = 1;                 // whose targets the target bars show
  std::array<float, 4> input{};    // the input transfer values 1 to 3
  std::array<float, 8> output{};   // the output transfer values 1 to 7
  int patternNumber = 0, trainingCycle = 0, answer = outputCount, trueThisCycle = 0;
  std::optional<int> trueLastCycle;         // from cycle 2 on
  std::optional<float> averageError;        // from cycle 2 on
  int truthCycle = 0;                       // 0: not shown
};

void printNumberAt(console::Console& console, int row, int column, int value) {
  console.moveCursor(row, column);
  console.printNumber(value);
}

// Draws the fields whose values changed since they were last drawn: the bars of the seven
// rows and the counter values.
void drawLiveFields(Tutor& tutor, LiveFields& fields, const LiveValues& values) {
  console::Console& console = tutor.console;
  const bool monochrome = monochromeDisplay(tutor);
  console.setColours(15, 0, 1);
  for (int o = 1; o <= outputCount; ++o) {
    const int row = 6 + 2 * o;
    const int inputFilled = o <= 3 && values.input[static_cast<std::size_t>(o)] == 1 ? 19 : 0;
    const bool input = o <= 3 && fields.inputBar[o].changesTo(inputFilled);
    const int filled = std::clamp(
        static_cast<int>(std::floor(static_cast<double>(values.output[static_cast<std::size_t>(o)]) * 20 + 0.5)), 0, 20);
    const bool output = fields.outputBar[o].changesTo(filled);
    const int targetFilled = tutor.patterns.targetPattern[values.pattern][o] == 1 ? 20 : 0;
    const bool target = fields.targetBar[o].changesTo(targetFilled);
    if (!input && !output && !target) continue;
    console.setColours(displayColour(outputNeurons[o].colour, monochrome));
    if (input) {
      console.moveCursor(row, 9);
      console.printText(barRun(19, inputFilled));
    }
    if (output) {
      console.moveCursor(row, 31);
      console.printText(barRun(20, filled));
    }
    if (target) {
      console.moveCursor(row, 59);
      console.printText(barRun(20, targetFilled));
    }
  }

  console.setColours(15, 0, 1);
  if (fields.patternNumber.changesTo(values.patternNumber)) printNumberAt(console, 14, 20, values.patternNumber);
  if (fields.trainingCycle.changesTo(values.trainingCycle)) printNumberAt(console, 15, 20, values.trainingCycle);
  if (fields.answer.changesTo(values.answer)) {
    console.setColours(displayColour(outputNeurons[values.answer].colour, monochrome));
    printAt(console, 16, 21, outputNeurons[values.answer].answerName);
    console.setColours(15);
  }
  if (fields.trueThisCycle.changesTo(values.trueThisCycle)) printNumberAt(console, 17, 20, values.trueThisCycle);
  if (values.trueLastCycle && fields.trueLastCycle.changesTo(*values.trueLastCycle)) {
    printNumberAt(console, 18, 20, *values.trueLastCycle);
  }
  if (values.averageError && fields.averageError.changesTo(console::bitCast<std::uint32_t>(*values.averageError))) {
    console.moveCursor(19, 21);
    console.printMasked("#.#####", *values.averageError);
  }
  if (values.truthCycle != 0 && fields.truthCycle.changesTo(values.truthCycle)) {
    printNumberAt(console, 20, 20, values.truthCycle);
  }
}

// The live fields of one run: drawn before every present while it lives, and once more at
// its end, however the run ends.
class LiveScreen {
 public:
  explicit LiveScreen(Tutor& tutor) : tutor_(tutor) {
    tutor.console.setBeforePresent([this] { draw(); });
  }
  ~LiveScreen() {
    tutor_.console.setBeforePresent({});
    draw();
  }
  LiveScreen(const LiveScreen&) = delete;
  LiveScreen& operator=(const LiveScreen&) = delete;

  // The values to show, to be set where a pattern changes them.
  LiveValues& values() {
    fresh_ = true;
    return values_;
  }

 private:
  void draw() {
    if (!fresh_) return;
    fresh_ = false;
    drawLiveFields(tutor_, fields_, values_);
  }

  Tutor& tutor_;
  LiveFields fields_;
  LiveValues values_;
  bool fresh_ = false;
};

void patternStep(Tutor& tutor, LiveScreen& live, HistoryChannels& channels) {
  Counters& c = tutor.counters;
  Network& n = tutor.network;
  const int p = c.patternNumber;

  tutor.armErrorTrap(ErrorRoute::DivisionByZero);
  trainingStep(n, tutor.patterns, p);

  const int w = winningOutput(n.outputTransfer);
  if (w == p) increment(c.trueThisCycle);
  {
    LiveValues& shown = live.values();
    shown.pattern = p;
    for (std::size_t i = 1; i <= 3; ++i) shown.input[i] = n.inputTransfer[i];
    for (std::size_t o = 1; o <= outputCount; ++o) shown.output[o] = n.outputTransfer[o];
    shown.patternNumber = c.patternNumber;
    shown.trainingCycle = c.trainingCycle;
    shown.answer = w;
    shown.trueThisCycle = c.trueThisCycle;
  }

  if (c.trueThisCycle == patternCount && c.truthCycle == 0) {
    c.truthCycle = c.trainingCycle;
    tutor.truthSavedFlag = true;
    saveTruthWeights(tutor, channels);
  }

  for (int o = 1; o <= outputCount; ++o) {
    c.errorSum = storeSingle(std::fabs(static_cast<double>(n.outputError[o])) + c.errorSum, "errorSum");
  }

  if (c.trainingCycle != 1) {
    LiveValues& shown = live.values();
    shown.trueLastCycle = c.trueLastCycle;
    shown.averageError = c.averageError;
  }

  if (p == patternCount) {
    c.averageError = storeSingle(static_cast<double>(c.errorSum) / outputsPerCycle, "averageError");
    c.errorSum = 0;
    c.trueLastCycle = c.trueThisCycle;
    c.trueThisCycle = 0;
  }

  if (c.truthCycle != 0) live.values().truthCycle = c.truthCycle;

  if (p == 1) recordHistory(tutor, channels);
}

// How a run goes from one pattern to the next: flat out with one poll in between, or at
// the pace asked for, waiting for a key until the next pattern is due. Either way a key
// ends the run at once.
class PatternClock {
 public:
  using Clock = std::chrono::steady_clock;

  PatternClock(console::Console& console, int pace)
      : console_(console),
        interval_(pace > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / pace
                           : Clock::duration::zero()),
        due_(Clock::now()),
        frameLimit_(console, pace == 0 || pace > everyFramePace) {}

  // After each pattern: the key that ends the run, or an empty key.
  console::Key keyAfterPattern() {
    if (interval_ == Clock::duration::zero()) return console_.readKey();
    // Never early, so no second holds more than the pace; a pattern that ran late (a file
    // written, a loaded machine) does not make the ones after it hurry.
    due_ += interval_;
    const auto now = Clock::now();
    if (now - due_ > catchUpLimit) due_ = now;
    return console_.waitKeyFor(std::chrono::ceil<std::chrono::milliseconds>(std::max(due_ - now, Clock::duration::zero())));
  }

 private:
  static constexpr std::chrono::milliseconds catchUpLimit{20};

  console::Console& console_;
  Clock::duration interval_;
  Clock::time_point due_;
  console::FrameLimit frameLimit_;
};

// The stop cycle ends the run after its last pattern; a run that starts beyond it ends
// after its first pattern, as a key pressed at once would.
bool stopsHere(int stopAt, const Counters& c) {
  return stopAt > 0 && (c.trainingCycle > stopAt || (c.trainingCycle == stopAt && c.patternNumber == patternCount));
}

// The patterns, cycle after cycle from where the state stands: true when a key, a held
// ending signal or the stop cycle ended them, false at the cycle limit.
// The loop owns nothing with a destructor and is never inlined into its caller, which
// does: in the page, every call from a frame with cleanups goes out through JavaScript
// (the exception handling of the browser build), which cost more than the learning step.
[[gnu::noinline]] bool trainPatterns(Tutor& tutor, HistoryChannels& channels, PatternClock& clock,
                                     LiveScreen& live) {
  Counters& c = tutor.counters;
  int firstPattern = c.patternNumber + 1;
  if (c.patternNumber == 0) {
    firstPattern = 1;
    increment(c.trainingCycle);
  }
  while (c.trainingCycle <= trainingCycleLimit) {
    if (firstPattern > patternCount) c.patternNumber = static_cast<std::int16_t>(firstPattern);
    for (int p = firstPattern; p <= patternCount; ++p) {
      c.patternNumber = static_cast<std::int16_t>(p);
      patternStep(tutor, live, channels);
      if (!clock.keyAfterPattern().empty() || tutor.console.device().endingSignal() != 0) return true;
      if (stopsHere(tutor.trainingStopAt, c)) return true;
      if (p == patternCount) c.patternNumber = patternCount + 1;
    }
    firstPattern = 1;
    increment(c.trainingCycle);
  }
  return false;
}

[[noreturn]] void endRun(Tutor& tutor) {
  if (tutor.truthSavedFlag) showTruthSavedNotice(tutor);
  tutor.truthSavedFlag = false;
  returnToMainMenu();
}

// A key, or an ending signal (interrupt, termination, hang-up) kept while the run holds
// them: either ends the run with its state saved. After a signal the program then ends
// as the signal would, without a notice that nobody may be there to answer.
[[noreturn]] void userEnding(Tutor& tutor, HistoryChannels& channels, console::EndingSignalHold& hold) {
  closeHistoryFiles(tutor, channels);
  saveState(tutor);
  hold.release();
  endRun(tutor);
}

[[noreturn]] void limitEnding(Tutor& tutor, HistoryChannels& channels, console::EndingSignalHold& hold) {
  console::Console& console = tutor.console;
  messageBox(console);
  printAt(console, 12, 25, "TRAINING CYCLES LIMITED TO 32000");
  printAt(console, 14, 32, "TRAINING TERMINATED");
  closeHistoryFiles(tutor, channels);
  saveState(tutor);
  hold.release();
  console.flushKeys();
  console.waitAnyKey();
  endRun(tutor);
}

}  // namespace

void saveTruthWeights(Tutor& tutor, HistoryChannels& channels) {
  closeHistoryFiles(tutor, channels);
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  writeWeightFile(weightFileName(0), tutor.network);
  openHistoryFiles(tutor, channels);
}

void showTruthSavedNotice(Tutor& tutor) {
  console::Console& console = tutor.console;
  console.clearScreen();
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
  messageBox(console);
  printAt(console, 13, 22, "WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0");
  console.flushKeys();
  console.waitAnyKey();
}

void trainingRun(Tutor& tutor) {
  drawScreen(tutor.console);
  tutor.truthSavedFlag = false;
  tutor.untrainedFlag = false;

  console::EndingSignalHold hold(tutor.console.device());
  tutor.armErrorTrap(ErrorRoute::TrainingReset);
  try {
    checkStateFiles(tutor);
  } catch (const console::Failure& failure) {
    recover(tutor, failure);
  }
  loadState(tutor);
  HistoryChannels channels;
  openHistoryFiles(tutor, channels);
  bool userEnded = false;
  {
    // The pace and the live fields end with the loop, before the ending's screens.
    PatternClock clock(tutor.console, tutor.trainingPace);
    LiveScreen live(tutor);
    userEnded = trainPatterns(tutor, channels, clock, live);
  }
  if (userEnded) userEnding(tutor, channels, hold);
  limitEnding(tutor, channels, hold);
}

}  // namespace tutor
