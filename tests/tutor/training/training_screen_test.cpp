#include "tutor/training/training_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/box_chars.h"
#include "console/failure.h"
#include "console/scripted_device.h"
#include "support/reference_step.h"
#include "support/working_folder.h"
#include "tutor/model/line_format.h"
#include "tutor/files/state_files.h"
#include "tutor/files/weight_files.h"
#include "tutor/model/patterns.h"
#include "tutor/screen_base/error_trap.h"

namespace tutor {
namespace {

namespace box = console::box;

using console::Key;

constexpr Key anyKey = Key::ordinary(' ');

class TrainingRun : public testing::WorkingFolderTest {
 protected:
  void SetUp() override {
    WorkingFolderTest::SetUp();
    buildPatternTables(tutor.patterns);
    device.setKeepAllPresented(false);
    device.watch(&console.screen());
  }

  // A state on disk: the STATUS line and weights (zero unless set).
  void writeState(const std::string& status, const Network& weights) {
    write("STATUS", status + "\r\n");
    writeWeightFile("WEIGHTS", weights);
    for (const char* name : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) write(name, "");
  }

  void run() { EXPECT_THROW(trainingRun(tutor), GoToMainMenu); }

  static std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> result;
    std::istringstream in(contents(name));
    for (std::string line; std::getline(in, line, '\n');) {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << name;
      line.pop_back();
      result.push_back(line);
    }
    return result;
  }

  std::string text(int row, int first, int last) const { return console.screen().text(row, first, last); }
  std::uint8_t attribute(int row, int column) const { return console.screen().attribute(row, column); }

  // The weights as the run loads them: rounded to the digits of the line format.
  static Network savedWeights() {
    Network n;
    NumberReader reader("WEIGHTS");
    readWeights(reader, n);
    return n;
  }

  static Network standard() {
    Network n;
    setStandardWeights(n);
    return n;
  }

  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

TEST_F(TrainingRun, ImmediateKeyPresentsOnePatternAndSavesTheState) {
  Network start = standard();
  writeState("0,0,0,0,0,0,0", start);
  device.key(anyKey);
  tutor.untrainedFlag = true;
  run();
  EXPECT_FALSE(tutor.untrainedFlag);
  EXPECT_EQ(device.keysLeft(), 0u);

  // Pattern 1 of cycle 1 and nothing else.
  Network expected = start;
  forwardPass(expected, tutor.patterns, 1);
  learningStep(expected);
  float errorSum = 0;
  for (int o = 1; o <= 7; ++o) errorSum = static_cast<float>(std::fabs(double(expected.outputError[o])) + errorSum);
  const bool right = winningOutput(expected.outputTransfer) == 1;
  EXPECT_EQ(lines("STATUS"), std::vector<std::string>{"1,1," + std::string(right ? "1" : "0") + ",0," +
                                                       lineNumber(errorSum) + ",0,0"});
  NumberReader weights("WEIGHTS");
  EXPECT_EQ(weights.readSingle(), std::stof(lineNumber(expected.inputLayerWeight[1][1])));
  EXPECT_EQ(tutor.network.inputLayerWeight, expected.inputLayerWeight);
  EXPECT_EQ(tutor.network.outputLayerWeight, expected.outputLayerWeight);
  EXPECT_EQ(lines("GRAPHS1").size(), 1u);
  EXPECT_EQ(lines("ERRFUNC"), std::vector<std::string>{"0"});
}

TEST_F(TrainingRun, ScreenShowsGridLabelsBarsAndCountersCellForCell) {
  writeState("0,0,0,0,0,0,0", Network{});  // every transfer 0.5: ten of twenty bar cells
  device.key(anyKey);
  run();
  const std::string rule(78, box::horizontal);
  EXPECT_EQ(text(5, 1, 80), box::ruleTopLeft + rule.substr(0, 6) + box::joinDown + rule.substr(0, 20) + box::joinDown +
                                rule.substr(0, 21) + box::joinDown + rule.substr(0, 6) + box::joinDown +
                                rule.substr(0, 21) + box::ruleTopRight);
  EXPECT_EQ(text(6, 1, 80), "\xB3      \xB3INPUT NEURONS       \xB3       OUTPUT NEURONS\xB3      \xB3"
                            "TARGET PATTERN       \xB3");
  EXPECT_EQ(text(7, 1, 8), "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xD8");
  EXPECT_EQ(text(7, 80, 80), "\xB5");
  EXPECT_EQ(text(13, 1, 30), box::ruleTeeRight + rule.substr(0, 6) + box::joinUp + rule.substr(0, 20) + "\xB5 ");
  EXPECT_EQ(text(13, 51, 80), "\xB3      \xB3                     \xB3");
  EXPECT_EQ(text(21, 28, 30), "\xCD\xCF\xCD");
  EXPECT_EQ(text(22, 1, 80), box::thinVertical + std::string(22, ' ') + "PRESS ANY KEY TO RETURN TO MAIN MENU" +
                                 std::string(20, ' ') + box::thinVertical);
  EXPECT_EQ(text(23, 1, 1) + text(23, 80, 80), "\xD4\xBE");

  // Pattern 1: blue in, blue target; every output half full.
  const std::string half = std::string(10, ' ') + std::string(10, '\xB2');
  EXPECT_EQ(text(8, 1, 80), "\xB3  BLUE\xB3" + std::string(19, '\xB2') + " \xB3 " + half + "\xB3" "BLUE  \xB3" +
                                std::string(20, '\xB2') + " \xB3");
  EXPECT_EQ(text(10, 9, 27), std::string(19, ' '));
  EXPECT_EQ(text(10, 59, 78), std::string(20, ' '));
  EXPECT_EQ(text(20, 31, 50), half);
  EXPECT_EQ(text(14, 1, 29), "\xB3   input pattern \xFE 1       \xB3");
  EXPECT_EQ(text(15, 1, 29), "\xB3  training cycle \xFE 1       \xB3");
  EXPECT_EQ(text(16, 1, 29), "\xB3  network output \xFE BROWN   \xB3");
  EXPECT_EQ(text(17, 1, 29), "\xB3 true this cycle \xFE 0       \xB3");
  EXPECT_EQ(text(18, 1, 29), "\xB3 true last cycle \xFE         \xB3");  // empty during cycle 1
  EXPECT_EQ(text(19, 1, 29), "\xB3   average error \xFE         \xB3");
  EXPECT_EQ(text(20, 1, 29), "\xB3     truth cycle \xFE         \xB3");

  const std::uint8_t white = console::makeAttribute(15, 0);
  EXPECT_EQ(attribute(5, 1), white);
  EXPECT_EQ(attribute(14, 21), white);
  EXPECT_EQ(attribute(8, 9), console::makeAttribute(9, 0));
  EXPECT_EQ(attribute(8, 50), console::makeAttribute(9, 0));
  EXPECT_EQ(attribute(8, 78), console::makeAttribute(9, 0));
  EXPECT_EQ(attribute(12, 59), console::makeAttribute(14, 0));
  EXPECT_EQ(attribute(14, 50), console::makeAttribute(5, 0));
  EXPECT_EQ(attribute(18, 40), console::makeAttribute(12, 0));
  EXPECT_EQ(attribute(16, 21), console::makeAttribute(6, 0));  // BROWN in brown
  EXPECT_EQ(attribute(8, 52), white);
  EXPECT_EQ(attribute(2, 1), console::makeAttribute(15, 1));
}

TEST_F(TrainingRun, MonochromeDrawsLightBlueAsWhite) {
  writeState("0,0,0,0,0,0,0", Network{});
  device.setMonochrome(true);
  device.key(anyKey);
  run();
  EXPECT_EQ(attribute(8, 9), console::makeAttribute(7, 0));
  EXPECT_EQ(attribute(8, 60), console::makeAttribute(7, 0));
  EXPECT_EQ(attribute(10, 60), console::makeAttribute(4, 0));  // the red row's blank target bar
}

TEST_F(TrainingRun, LeavingAfterPatternSevenResumesAtPatternOneOfTheNextCycle) {
  writeState("7,3,0,6,0,.25,0", standard());
  device.key(anyKey);
  run();
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "1,4,");
  EXPECT_EQ(text(14, 19, 22), "\xFE 1 ");
  EXPECT_EQ(text(15, 19, 22), "\xFE 4 ");
  EXPECT_EQ(text(18, 19, 22), "\xFE 6 ");  // last completed cycle shown from pattern 1 on
  EXPECT_EQ(text(19, 21, 27), "0.25000");
  EXPECT_EQ(lines("GRAPHS1").size(), 1u);
  EXPECT_EQ(lines("ERRFUNC"), std::vector<std::string>{".25"});
}

// At a learner's pace the device gets every pattern's bars and counters, however quickly
// the machine draws them.
TEST_F(TrainingRun, PacedRunPresentsEveryPattern) {
  for (const int pace : {1, everyFramePace}) {
    SCOPED_TRACE(pace);
    writeState("7,19,0,7,0,.01,5", standard());  // cycle 20 from pattern 1
    console::ScriptedDevice paced;
    console::Console pacedConsole(paced);
    Tutor pacedTutor(pacedConsole);
    buildPatternTables(pacedTutor.patterns);
    pacedTutor.trainingPace = pace;
    paced.keyAfterPolls(anyKey, 8);  // some patterns: four unless the machine stalls
    EXPECT_THROW(trainingRun(pacedTutor), GoToMainMenu);

    std::vector<std::string> shown;  // pattern and cycle, as the presented screens hold them
    for (const console::TextScreen& screen : paced.presented()) {
      const std::string counters = screen.text(14, 20, 22) + screen.text(15, 20, 23);
      if (screen.character(14, 21) != ' ' && (shown.empty() || shown.back() != counters)) shown.push_back(counters);
    }
    std::vector<std::string> trained;
    for (int k = 0; k < 7 * (pacedTutor.counters.trainingCycle - 20) + pacedTutor.counters.patternNumber; ++k) {
      trained.push_back(" " + std::to_string(k % 7 + 1) + "  " + std::to_string(20 + k / 7) + " ");
    }
    EXPECT_GE(trained.size(), 1u);
    EXPECT_EQ(shown, trained);
  }
}

// A key that comes while a paced run waits for its next pattern ends the run there, and the
// state is saved as for any key.
TEST_F(TrainingRun, KeyDuringThePacedWaitEndsTheRunAndSaves) {
  writeState("7,19,0,7,0,.01,5", standard());
  tutor.trainingPace = 1;
  // Each pattern polls once, then waits once: the key is there in the third pattern's wait.
  device.keyAfterPolls(anyKey, 6);
  run();
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(device.waits(), 3);
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 5), "3,20,");
  EXPECT_EQ(lines("GRAPHS1").size(), 1u);
}

// The stop cycle ends a paced run where a key after that cycle's last pattern would: the
// same state, weights and history on disk, on any machine.
TEST_F(TrainingRun, StopCycleSavesWhatAKeyAfterItsLastPatternSaves) {
  Network start;
  drawRandomWeights(start, 4242.5);
  const std::vector<std::string> files{"STATUS", "WEIGHTS", "GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"};
  auto saved = [&] {
    std::vector<std::string> all;
    for (const std::string& name : files) all.push_back(contents(name));
    return all;
  };

  writeState("0,0,0,0,0,0,0", start);
  device.keyAfterPolls(anyKey, 20);  // read at the 21st poll: pattern 7 of cycle 3
  run();
  const std::vector<std::string> byKey = saved();
  ASSERT_EQ(lines("STATUS").at(0).substr(0, 4), "7,3,");

  writeState("0,0,0,0,0,0,0", start);
  console::ScriptedDevice paced;
  console::Console pacedConsole(paced);
  Tutor pacedTutor(pacedConsole);
  buildPatternTables(pacedTutor.patterns);
  pacedTutor.trainingPace = 20;
  pacedTutor.trainingStopAt = 3;
  paced.keyAfterPolls(anyKey, 1000);  // long after the stop
  EXPECT_THROW(trainingRun(pacedTutor), GoToMainMenu);
  EXPECT_EQ(paced.keysLeft(), 1u);
  EXPECT_EQ(saved(), byKey);
}

// Where a run stops, by the state it starts from.
TEST_F(TrainingRun, StopCycleEndsTheRunAfterItsLastPatternOrAtOnceBeyondIt) {
  const struct {
    const char* status;
    int stopAt;
    const char* savedAs;
  } cases[] = {
      {"3,2,1,0,1.5,.5,0", 2, "7,2,"},         // resumed inside the stop cycle: its patterns 4 to 7
      {"7,2,0,3,0,.5,0", 2, "1,3,"},           // stopped there before: one pattern, as a key at once
      {"4,9,0,3,0,.5,0", 3, "5,9,"},           // beyond it: one pattern
      {"6,32000,0,3,0,.5,0", 32000, "7,32000,"},  // the last cycle: ended as by a key, not by the limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    writeState(c.status, standard());
    tutor.trainingStopAt = c.stopAt;
    run();
    EXPECT_EQ(lines("STATUS").at(0).substr(0, std::string(c.savedAs).size()), c.savedAs);
    EXPECT_EQ(text(12, 25, 56).find("LIMITED"), std::string::npos);
  }
}

TEST_F(TrainingRun, ResumesWithThePatternAfterTheOneLastPresented) {
  Network start = standard();
  writeState("3,2,1,0,1.5,.5,0", start);
  device.key(anyKey);
  run();
  Network expected = start;
  forwardPass(expected, tutor.patterns, 4);
  learningStep(expected);
  EXPECT_EQ(tutor.network.inputLayerWeight, expected.inputLayerWeight);
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "4,2,");
  EXPECT_EQ(lines("GRAPHS1").size(), 0u);  // pattern 4 records nothing
}

TEST_F(TrainingRun, HistoryHoldsOneLinePerCycleWithTheFirstErrorZero) {
  Network start;
  drawRandomWeights(start, 100.25);
  writeState("0,0,0,0,0,0,0", start);
  const Network loaded = savedWeights();
  device.keyAfterPolls(anyKey, 48);  // read at the 49th poll: pattern 7 of cycle 7
  run();
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "7,7,");

  // Recompute the samples: pattern 1's values after its step, the previous cycle's error.
  Network n = loaded;
  std::vector<std::string> graphs1, graphs2, graphs3, graphs4, errfunc;
  float averageError = 0;
  for (int cycle = 1; cycle <= 7; ++cycle) {
    float errorSum = 0;
    for (int p = 1; p <= 7; ++p) {
      forwardPass(n, tutor.patterns, p);
      learningStep(n);
      for (int o = 1; o <= 7; ++o) errorSum = static_cast<float>(std::fabs(double(n.outputError[o])) + errorSum);
      if (p == 1) {
        graphs1.push_back(lineNumber(n.inputLayerWeight[1][1]));
        graphs2.push_back(lineNumber(n.middleTransfer[1]));
        graphs3.push_back(lineNumber(n.outputLayerWeight[1][1]));
        graphs4.push_back(lineNumber(n.outputTransfer[1]));
        errfunc.push_back(lineNumber(averageError));
      }
    }
    averageError = static_cast<float>(double(errorSum) / 49);
  }
  EXPECT_EQ(lines("GRAPHS1"), graphs1);
  EXPECT_EQ(lines("GRAPHS2"), graphs2);
  EXPECT_EQ(lines("GRAPHS3"), graphs3);
  EXPECT_EQ(lines("GRAPHS4"), graphs4);
  EXPECT_EQ(lines("ERRFUNC"), errfunc);
  EXPECT_EQ(errfunc.front(), "0");
}

TEST_F(TrainingRun, NoHistoryBeyondCycleOneThousand) {
  writeState("0,998,0,0,0,0,5", standard());
  write("GRAPHS2", ".5\r\n");
  device.keyAfterPolls(anyKey, 20);  // cycles 999, 1000, 1001
  run();
  EXPECT_EQ(lines("GRAPHS1").size(), 2u);
  EXPECT_EQ(lines("GRAPHS2").size(), 3u);  // appended to what was there
  EXPECT_EQ(lines("ERRFUNC").size(), 2u);
}

TEST_F(TrainingRun, LimitEndingSavesPatternEightOfCycle32001AndLaterRunsStopAtOnce) {
  writeState("0,31999,0,0,0,0,1", standard());
  device.keyAfterPolls(anyKey, 9);  // 7 pattern polls, the flush, then the wait
  run();
  EXPECT_EQ(text(12, 25, 56), "TRAINING CYCLES LIMITED TO 32000");
  EXPECT_EQ(text(14, 32, 50), "TRAINING TERMINATED");
  EXPECT_EQ(attribute(12, 25), console::makeAttribute(15, 4));
  EXPECT_EQ(text(9, 18, 18) + text(17, 64, 64), "\xC9\xBC");
  EXPECT_EQ(text(20, 19, 22), "\xFE 1 ");  // the training screen around the box
  EXPECT_EQ(text(8, 9, 27), std::string(19, '\xB2'));
  const std::vector<std::string> status = lines("STATUS");
  EXPECT_EQ(status.at(0).substr(0, 9), "8,32001,0");
  EXPECT_EQ(lines("GRAPHS1").size(), 0u);

  const std::string weights = contents("WEIGHTS");
  device.keyAfterPolls(anyKey, 2);  // the flush, then the wait
  run();
  EXPECT_EQ(contents("WEIGHTS"), weights);
  EXPECT_EQ(lines("STATUS"), status);
  EXPECT_EQ(text(12, 25, 56), "TRAINING CYCLES LIMITED TO 32000");
}

// A whole run from a fresh state to the limit: STATUS and WEIGHTS hold, to the last digit,
// what a plain recomputation of its 224,000 steps and of the counters gives.
TEST_F(TrainingRun, AWholeRunToTheLimitSavesWhatAPlainRecomputationGives) {
  Network start;
  drawRandomWeights(start, 100.25);
  writeState("0,0,0,0,0,0,0", start);
  start = savedWeights();

  testing::ReferenceStep ref;
  ref.startFrom(start);
  Counters expected;
  for (int cycle = 1; cycle <= trainingCycleLimit; ++cycle) {
    for (int p = 1; p <= 7; ++p) {
      ref.step(tutor.patterns, p);
      Vector<outputCount> transfers;
      for (int o = 1; o <= 7; ++o) transfers[o] = ref.ot[o];
      if (winningOutput(transfers) == p) ++expected.trueThisCycle;
      if (expected.trueThisCycle == 7 && expected.truthCycle == 0) expected.truthCycle = static_cast<std::int16_t>(cycle);
      for (int o = 1; o <= 7; ++o) {
        expected.errorSum = static_cast<float>(std::fabs(double(ref.err[o])) + double(expected.errorSum));
      }
      if (p == 7) {
        expected.averageError = static_cast<float>(double(expected.errorSum) / 49);
        expected.errorSum = 0;
        expected.trueLastCycle = expected.trueThisCycle;
        expected.trueThisCycle = 0;
      }
    }
  }
  expected.patternNumber = 8;
  expected.trainingCycle = trainingCycleLimit + 1;
  ASSERT_NE(expected.truthCycle, 0) << "the recomputed run never answers all seven";
  Network trained;
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) trained.inputLayerWeight[i][m] = ref.iw[i][m];
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) trained.outputLayerWeight[m][o] = ref.ow[m][o];
  writeWeightFile("EXPECTED", trained);

  // A key for the limit notice after every pattern's poll and the flush; one for the truth notice.
  device.keyAfterPolls(anyKey, 7 * trainingCycleLimit + 2).keyAfterPolls(anyKey, 2);
  run();
  EXPECT_EQ(contents("STATUS"), statusText(expected) + "\r\n");
  EXPECT_EQ(contents("WEIGHTS"), contents("EXPECTED"));
}

// A STATUS at the end of the limit cycle's last pattern: the run saves pattern 9 past the
// limit, and that state loads and goes straight to the limit ending again.
TEST_F(TrainingRun, StateSavedPastTheLimitFromACycleEndLoadsAndEndsAtOnce) {
  writeState("8,32000,0,0,0,0,1", standard());
  device.keyAfterPolls(anyKey, 2);  // the flush, then the wait
  run();
  EXPECT_EQ(text(12, 25, 56), "TRAINING CYCLES LIMITED TO 32000");
  const std::vector<std::string> status = lines("STATUS");
  EXPECT_EQ(status, std::vector<std::string>{"9,32001,0,0,0,0,1"});

  tutor.counters = {};
  loadState(tutor);
  EXPECT_EQ(tutor.counters, (Counters{9, 32001, 0, 0, 0, 0, 1}));
  const std::string weights = contents("WEIGHTS");
  device.keyAfterPolls(anyKey, 2);
  run();
  EXPECT_EQ(text(12, 25, 56), "TRAINING CYCLES LIMITED TO 32000");
  EXPECT_EQ(lines("STATUS"), status);
  EXPECT_EQ(contents("WEIGHTS"), weights);
}

TEST_F(TrainingRun, LimitMessageIsNotDismissedByAKeyTypedDuringTraining) {
  writeState("5,32000,0,0,0,0,1", standard());
  device.keyAfterPolls(anyKey, 2);  // ready after the 2 pattern polls: the flush takes it
  EXPECT_THROW(trainingRun(tutor), console::ScriptExhausted);
}

TEST_F(TrainingRun, FirstAllCorrectCycleWritesWeightsZeroOncePerState) {
  writeState("0,0,0,0,0,0,0", standard());
  device.keyAfterPolls(anyKey, 9).keyAfterPolls(anyKey, 2);  // stop at pattern 3 of cycle 2; the notice
  run();
  EXPECT_EQ(text(13, 22, 59), "WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0");
  EXPECT_FALSE(tutor.truthSavedFlag);
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "3,2,");
  EXPECT_EQ(lines("STATUS").at(0).substr(lines("STATUS").at(0).size() - 2), ",1");
  EXPECT_EQ(lines("GRAPHS1").size(), 2u);  // channels reopened after the copy

  // The copy holds the weights after pattern 7 of cycle 1.
  Network n = standard();
  for (int p = 1; p <= 7; ++p) {
    forwardPass(n, tutor.patterns, p);
    ASSERT_EQ(winningOutput(n.outputTransfer), p);
    learningStep(n);
  }
  NumberReader copy("WEIGHTS0");
  Network read;
  readWeights(copy, read);
  EXPECT_TRUE(copy.atEnd());
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) EXPECT_FLOAT_EQ(read.inputLayerWeight[i][m], n.inputLayerWeight[i][m]);
  EXPECT_FLOAT_EQ(read.outputLayerWeight[6][7], n.outputLayerWeight[6][7]);

  // A later run of the same state shows the truth cycle but copies nothing.
  std::filesystem::remove("WEIGHTS0");
  device.key(anyKey);
  run();
  EXPECT_FALSE(exists("WEIGHTS0"));
  EXPECT_EQ(text(20, 19, 22), "\xFE 1 ");
  EXPECT_EQ(text(22, 24, 59), "PRESS ANY KEY TO RETURN TO MAIN MENU");  // no notice this time
}

// An interrupt, a termination request or a hang-up during the run ends it as a key
// would, state saved, and then the program (no truth notice waiting for a key first).
TEST_F(TrainingRun, EndingSignalSavesAsAKeyWouldThenEndsTheProgram) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    writeState("0,0,0,0,0,0,0", standard());
    console::ScriptedDevice signalled;
    console::Console signalledConsole(signalled);
    Tutor signalledTutor(signalledConsole);
    buildPatternTables(signalledTutor.patterns);
    signalled.signalAfterPolls(signal, 10);  // with pattern 3 of cycle 2
    try {
      trainingRun(signalledTutor);
      ADD_FAILURE() << "the run went on";
    } catch (const console::SignalEnding& ending) {
      EXPECT_EQ(ending.signal(), signal);
    }
    EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "3,2,");
    EXPECT_EQ(lines("GRAPHS1").size(), 2u);
    EXPECT_TRUE(exists("WEIGHTS0"));
    EXPECT_EQ(signalledConsole.screen().text(22, 24, 59), "PRESS ANY KEY TO RETURN TO MAIN MENU");
  }
}

TEST_F(TrainingRun, MissingStateFileStartsAFreshStateWithRandomWeights) {
  writeState("5,40,0,0,0,0,3", standard());
  std::filesystem::remove("GRAPHS3");
  device.key(anyKey);
  run();
  EXPECT_EQ(lines("STATUS").at(0).substr(0, 4), "1,1,");
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) EXPECT_LT(std::fabs(tutor.network.inputLayerWeight[i][m]), 1.5f);
  EXPECT_EQ(lines("GRAPHS3").size(), 1u);
}

TEST_F(TrainingRun, NumericFailureShowsTheDivisionScreenAndSavesNothing) {
  Network start;
  start.inputLayerWeight[1][1] = -1000;  // EXP(1000) at pattern 1
  writeState("0,0,0,0,0,0,0", start);
  const std::string status = contents("STATUS"), weights = contents("WEIGHTS");
  try {
    trainingRun(tutor);
    FAIL() << "the run did not fail";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.kind(), console::Failure::Kind::numeric);
    EXPECT_EQ(tutor.errorTrap, ErrorRoute::DivisionByZero);
    device.key(anyKey);
    EXPECT_THROW(recover(tutor, failure), GoToMainMenu);
  }
  EXPECT_EQ(text(12, 22, 60), "WEIGHT SIZES RESULT IN DIVISION BY ZERO");
  EXPECT_EQ(text(14, 31, 50), "OPERATION TERMINATED");
  EXPECT_EQ(contents("STATUS"), status);
  EXPECT_EQ(contents("WEIGHTS"), weights);
}

TEST_F(TrainingRun, CycleCounterPast32767IsAFailureNotAWrap) {
  writeState("0,32767,0,0,0,0,0", standard());
  EXPECT_THROW(trainingRun(tutor), console::Failure);
  EXPECT_EQ(tutor.counters.trainingCycle, 32767);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
}

TEST_F(TrainingRun, ShortStatusIsAnUnexpectedCondition) {
  writeState("0,0,0", standard());
  EXPECT_THROW(trainingRun(tutor), console::Failure);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(contents("STATUS"), "0,0,0\r\n");
}

}  // namespace
}  // namespace tutor
