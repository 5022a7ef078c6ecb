#include "tutor/files/state_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "console/failure.h"
#include "console/scripted_device.h"
#include "support/working_folder.h"
#include "tutor/model/line_format.h"
#include "tutor/screen_base/error_trap.h"

namespace tutor {
namespace {

using console::Failure;

class StateFiles : public testing::WorkingFolderTest {
 protected:
  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};

  static std::string weightLines(int count, const std::string& text) {
    std::string lines;
    for (int k = 0; k < count; ++k) lines += text + "\r\n";
    return lines;
  }
};

TEST_F(StateFiles, ResetInAnEmptyFolderCreatesAllSeven) {
  tutor.counters.trainingCycle = 42;
  tutor.armErrorTrap(ErrorRoute::StartupReset);
  resetStateFiles(tutor);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(tutor.counters.trainingCycle, 42);  // memory keeps its counters
  EXPECT_EQ(contents("STATUS"), "0,0,0,0,0,0,0\r\n");
  for (const char* name : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) {
    EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(contents(name), "") << name;
  }
  NumberReader weights("WEIGHTS");
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) {
      const float w = weights.readSingle();
      EXPECT_GE(w, -1.0f);
      EXPECT_LT(w, 1.0f);
      EXPECT_NEAR(w, tutor.network.inputLayerWeight[i][m], 1e-6);
    }
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) EXPECT_NEAR(weights.readSingle(), tutor.network.outputLayerWeight[m][o], 1e-6);
  EXPECT_TRUE(weights.atEnd());
  const std::string text = contents("WEIGHTS");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 62);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 62);
  EXPECT_EQ(fileCount(), 7u);
  checkStateFiles();
}

TEST_F(StateFiles, CheckFailsWhenAnyOneFileIsMissing) {
  resetStateFiles(tutor);
  for (const char* name : {"STATUS", "WEIGHTS", "GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) {
    const std::string saved = contents(name);
    std::filesystem::remove(name);
    EXPECT_THROW(checkStateFiles(), Failure) << name;
    write(name, saved);
  }
  EXPECT_NO_THROW(checkStateFiles());
}

TEST_F(StateFiles, SaveWritesTheFormatAndLoadReadsItBack) {
  tutor.counters = {3, 32001, 2, 5, 1.25f, 0.5f, 17};
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) tutor.network.inputLayerWeight[i][m] = 0.1f;
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) tutor.network.outputLayerWeight[m][o] = -2.5e-8f;
  tutor.network.outputLayerWeight[6][7] = 1200;
  saveState(tutor);
  EXPECT_EQ(contents("STATUS"), "3,32001,2,5,1.25,.5,17\r\n");
  EXPECT_EQ(contents("WEIGHTS"), weightLines(20, ".1") + weightLines(41, "-2.5E-08") + "1200\r\n");

  const Network saved = tutor.network;
  tutor.counters = {};
  tutor.network = {};
  tutor.armErrorTrap(ErrorRoute::TrainingReset);
  loadState(tutor);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(tutor.counters, (Counters{3, 32001, 2, 5, 1.25f, 0.5f, 17}));
  EXPECT_EQ(tutor.network.inputLayerWeight, saved.inputLayerWeight);
  EXPECT_EQ(tutor.network.outputLayerWeight, saved.outputLayerWeight);
}

TEST_F(StateFiles, LoadToleratesBlanksSeveralNumbersToALineAndExtraNumbers) {
  write("STATUS", "7, 12, 3, 6, .5, .25, 0, 99\r\n");
  std::string weights;
  for (int k = 1; k <= 62; ++k) weights += std::to_string(k) + (k % 4 ? "," : "\r\n");
  write("WEIGHTS", weights + ",5\r\n");
  loadState(tutor);
  EXPECT_EQ(tutor.counters, (Counters{7, 12, 3, 6, 0.5f, 0.25f, 0}));
  EXPECT_EQ(tutor.network.inputLayerWeight[1][1], 1);
  EXPECT_EQ(tutor.network.inputLayerWeight[2][1], 6);
  EXPECT_EQ(tutor.network.inputLayerWeight[4][5], 20);
  EXPECT_EQ(tutor.network.outputLayerWeight[1][1], 21);
  EXPECT_EQ(tutor.network.outputLayerWeight[1][7], 27);
  EXPECT_EQ(tutor.network.outputLayerWeight[6][7], 62);
}

TEST_F(StateFiles, ShortFilesFailTheLoadKeepingWhatWasRead) {
  write("STATUS", "1,2,3,4,5,6\r\n");
  write("WEIGHTS", weightLines(62, ".5"));
  EXPECT_THROW(loadState(tutor), Failure);
  EXPECT_EQ(tutor.counters.trueLastCycle, 4);

  write("STATUS", "0,0,0,0,0,0,0\r\n");
  write("WEIGHTS", weightLines(61, ".5"));
  EXPECT_THROW(loadState(tutor), Failure);
  EXPECT_EQ(tutor.network.inputLayerWeight[1][1], 0.5f);
  EXPECT_EQ(tutor.network.outputLayerWeight[6][6], 0.5f);
  EXPECT_EQ(tutor.network.outputLayerWeight[6][7], 0.0f);
  EXPECT_EQ(contents("WEIGHTS"), weightLines(61, ".5"));  // nothing rewritten
}

TEST_F(StateFiles, LoadRefusesAPatternNumberNoRunCouldResumeFrom) {
  write("WEIGHTS", weightLines(62, "0"));
  for (const char* status : {"-1,1,0,0,0,0,0", "9,1,0,0,0,0,0", "1.5,1,0,0,0,0,0", "x,1,0,0,0,0,0"}) {
    write("STATUS", status);
    EXPECT_THROW(loadState(tutor), Failure) << status;
  }
  write("STATUS", "8,32001,0,0,0,0,0");
  EXPECT_NO_THROW(loadState(tutor));
}

// STATUS and WEIGHTS change together or not at all: WEIGHTS made read-only keeps STATUS
// as it was too.
TEST_F(StateFiles, FailedSaveLeavesBothOldFiles) {
  write("STATUS", "1,1,0,0,0,0,0\r\n");
  write("WEIGHTS", weightLines(62, ".5"));
  ::chmod("WEIGHTS", 0444);
  tutor.counters.patternNumber = 4;
  EXPECT_THROW(saveState(tutor), Failure);
  EXPECT_EQ(contents("WEIGHTS"), weightLines(62, ".5"));
  EXPECT_EQ(contents("STATUS"), "1,1,0,0,0,0,0\r\n");
  EXPECT_EQ(fileCount(), 2u);
}

}  // namespace
}  // namespace tutor
