#include "tutor/files/weight_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/scripted_device.h"
#include "support/working_folder.h"
#include "tutor/model/line_format.h"
#include "tutor/files/state_files.h"

namespace tutor {
namespace {

using console::Failure;
using console::Key;
using console::makeAttribute;

constexpr Key escape = console::escapeKey;
constexpr Key anyKey = Key::ordinary(' ');

class WeightFiles : public testing::WorkingFolderTest {
 protected:
  void SetUp() override {
    WorkingFolderTest::SetUp();
    device.watch(&console.screen());
    // A trained state: counters, changes, history lines.
    tutor.counters = {5, 12, 3, 6, 1.5f, 0.25f, 4};
    for (int i = 1; i <= 4; ++i)
      for (int m = 1; m <= 5; ++m) {
        tutor.network.inputLayerWeight[i][m] = static_cast<float>(i * 10 + m) / 64;
        tutor.network.inputLayerChange[i][m] = 0.125f;
      }
    for (int m = 1; m <= 6; ++m)
      for (int o = 1; o <= 7; ++o) {
        tutor.network.outputLayerWeight[m][o] = -static_cast<float>(m * 10 + o) / 8;
        tutor.network.outputLayerChange[m][o] = -0.5f;
      }
    write("STATUS", "5,12,3,6,1.5,.25,4\r\n");
    writeWeightFile("WEIGHTS", tutor.network);
    for (const char* name : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) write(name, ".5\r\n");
  }

  static std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> result;
    std::istringstream in(contents(name));
    for (std::string line; std::getline(in, line, '\n');) result.push_back(line.substr(0, line.size() - 1));
    return result;
  }
  std::string text(int row, int first, int last) const { return console.screen().text(row, first, last); }

  void expectAdopted() {
    EXPECT_EQ(contents("STATUS"), "0,0,0,0,0,0,0\r\n");
    for (const char* name : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) EXPECT_EQ(contents(name), "");
    EXPECT_TRUE(tutor.untrainedFlag);
    EXPECT_EQ(tutor.counters, (Counters{0, 0, 3, 6, 1.5f, 0.25f, 4}));  // the rest comes from STATUS next run
    for (int i = 1; i <= 4; ++i)
      for (int m = 1; m <= 5; ++m) EXPECT_EQ(tutor.network.inputLayerChange[i][m], 0);
    for (int m = 1; m <= 6; ++m)
      for (int o = 1; o <= 7; ++o) EXPECT_EQ(tutor.network.outputLayerChange[m][o], 0);
    EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
    NumberReader weights("WEIGHTS");
    Network saved;
    readWeights(weights, saved);
    EXPECT_TRUE(weights.atEnd());
    // Seven significant digits of what memory holds.
    for (int i = 1; i <= 4; ++i)
      for (int m = 1; m <= 5; ++m) EXPECT_NEAR(saved.inputLayerWeight[i][m], tutor.network.inputLayerWeight[i][m], 1e-6);
    for (int m = 1; m <= 6; ++m)
      for (int o = 1; o <= 7; ++o)
        EXPECT_NEAR(saved.outputLayerWeight[m][o], tutor.network.outputLayerWeight[m][o], 1e-6);
  }

  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

TEST_F(WeightFiles, SaveAndLoadGiveBackTheWeightsAndLoadingClearsTheHistory) {
  const Network trained = tutor.network;
  device.keyWhenText(Key::ordinary('3'), "SAVE WHICH FILE (1 - 9)?").keyWhenText(anyKey, "HAS BEEN SAVED");
  EXPECT_THROW(saveWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(text(13, 26, 54), "     FILE 3 HAS BEEN SAVED   ");
  EXPECT_EQ(console.screen().attribute(13, 26), makeAttribute(15, 4));
  EXPECT_EQ(lines("WEIGHTS3").size(), 62u);
  EXPECT_EQ(lines("WEIGHTS3").at(0), ".171875");  // 11/64
  EXPECT_EQ(lines("WEIGHTS3").at(20), "-1.375");  // -11/8
  EXPECT_EQ(lines("STATUS").at(0), "5,12,3,6,1.5,.25,4");  // saving changes nothing else
  EXPECT_EQ(lines("GRAPHS1").size(), 1u);

  tutor.network = {};
  device.keyWhenText(Key::ordinary('3'), "LOAD WHICH FILE (0 - 9)?").keyWhenText(anyKey, "LOADED");
  EXPECT_THROW(loadWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(tutor.lastWeightFileNumber, 3);
  EXPECT_EQ(tutor.network.inputLayerWeight, trained.inputLayerWeight);
  EXPECT_EQ(tutor.network.outputLayerWeight, trained.outputLayerWeight);
  expectAdopted();
  EXPECT_EQ(text(12, 26, 55), " TRAINED WEIGHTS FILE 3 LOADED");
  EXPECT_EQ(text(14, 26, 54), "   AND GRAPHICS FILES CLEARED");
}

TEST_F(WeightFiles, SaveRefusesZeroAndEscapeWritesNothing) {
  device.keyWhenText(Key::ordinary('0'), "SAVE WHICH FILE (1 - 9)?").key(Key::extended(59)).key(escape);
  EXPECT_THROW(saveWeightFile(tutor), GoToMainMenu);
  EXPECT_FALSE(exists("WEIGHTS0"));
  EXPECT_EQ(fileCount(), 7u);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(text(13, 30, 53), "SAVE WHICH FILE (1 - 9)?");
  EXPECT_EQ(text(1, 38, 43), "DENDRA");  // the save dialog draws the title afresh
}

TEST_F(WeightFiles, LoadTakesZeroAndEscapeChangesNothing) {
  const Network before = tutor.network;
  device.keyWhenText(Key::ordinary('x'), "LOAD WHICH FILE (0 - 9)?").key(escape);
  EXPECT_THROW(loadWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(lines("STATUS").at(0), "5,12,3,6,1.5,.25,4");
  EXPECT_EQ(tutor.network.inputLayerChange, before.inputLayerChange);
  EXPECT_FALSE(tutor.untrainedFlag);

  writeWeightFile("WEIGHTS0", Network{});
  device.key(Key::ordinary('0')).keyWhenText(anyKey, "LOADED");
  EXPECT_THROW(loadWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(tutor.network.outputLayerWeight[6][7], 0);
  EXPECT_EQ(text(12, 26, 55), " TRAINED WEIGHTS FILE 0 LOADED");
}

TEST_F(WeightFiles, MissingOrShortFileArmsTheMissingRouteAndAdoptsNothing) {
  device.key(Key::ordinary('7'));
  try {
    loadWeightFile(tutor);
    FAIL();
  } catch (const Failure&) {
    EXPECT_EQ(tutor.errorTrap, ErrorRoute::WeightFileMissing);
    EXPECT_EQ(tutor.lastWeightFileNumber, 7);
  }
  EXPECT_EQ(text(13, 35, 48), "PLEASE WAIT...");
  EXPECT_EQ(console.screen().attribute(13, 35), makeAttribute(15, 4, true));

  write("WEIGHTS5", "1,2,3\r\n");
  const std::string status = contents("STATUS"), weights = contents("WEIGHTS");
  device.key(Key::ordinary('5'));
  EXPECT_THROW(loadWeightFile(tutor), Failure);
  EXPECT_EQ(tutor.network.inputLayerWeight[1][3], 3);  // read before the end stays
  EXPECT_EQ(tutor.network.inputLayerWeight[1][4], 14.0f / 64);
  EXPECT_EQ(contents("STATUS"), status);
  EXPECT_EQ(contents("WEIGHTS"), weights);
  EXPECT_EQ(lines("ERRFUNC").size(), 1u);
  EXPECT_FALSE(tutor.untrainedFlag);
}

// A weight file made read-only is not replaced, and the save does not say it was.
TEST_F(WeightFiles, SavingOverAReadOnlyWeightFileFailsAndChangesNothing) {
  write("WEIGHTS3", "kept\r\n");
  ::chmod("WEIGHTS3", 0444);
  device.keyWhenText(Key::ordinary('3'), "SAVE WHICH FILE (1 - 9)?");
  EXPECT_THROW(saveWeightFile(tutor), Failure);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(contents("WEIGHTS3"), "kept\r\n");
  EXPECT_EQ(console.screen().text(13).find("HAS BEEN SAVED"), std::string::npos);
}

// Keys 7 to 9 replace all seven files as one: one that may not be replaced keeps the
// other six as they were too.
TEST_F(WeightFiles, AdoptionThatCannotReplaceOneFileChangesNoneOfTheSeven) {
  const std::string status = contents("STATUS"), weights = contents("WEIGHTS");
  ::chmod("ERRFUNC", 0444);
  device.keyWhenText(anyKey, "GRAPHICS FILES CLEARED");
  EXPECT_THROW(loadStandardWeights(tutor), Failure);
  EXPECT_EQ(contents("STATUS"), status);
  EXPECT_EQ(contents("WEIGHTS"), weights);
  for (const char* name : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) EXPECT_EQ(contents(name), ".5\r\n");
  EXPECT_EQ(fileCount(), 7u);
}

TEST_F(WeightFiles, StandardWeightsAreWrittenAsTheTableHasThem) {
  device.keyWhenText(anyKey, "GRAPHICS FILES CLEARED");
  EXPECT_THROW(loadStandardWeights(tutor), GoToMainMenu);
  const std::vector<std::string> saved = lines("WEIGHTS");
  ASSERT_EQ(saved.size(), 62u);
  EXPECT_EQ(saved[0], "-.2792767");
  EXPECT_EQ(saved[19], ".7313215");
  EXPECT_EQ(saved[20], "4.462227");
  EXPECT_EQ(saved[22], "28.93355");
  EXPECT_EQ(saved[61], "-1.141041");
  expectAdopted();
  EXPECT_EQ(text(12, 27, 53), "STANDARD WEIGHTS LOADED AND");
  EXPECT_EQ(text(14, 27, 50), "  GRAPHICS FILES CLEARED");
  EXPECT_EQ(text(13, 35, 48), std::string(14, ' '));  // the box was drawn over the waiting text
}

TEST_F(WeightFiles, RandomWeightsLieInTheUnitRange) {
  device.keyWhenText(anyKey, "GRAPHICS FILES CLEARED");
  EXPECT_THROW(randomizeWeights(tutor), GoToMainMenu);
  expectAdopted();
  for (const std::string& line : lines("WEIGHTS")) {
    const float w = std::stof(line);
    EXPECT_GE(w, -1.0f);
    EXPECT_LT(w, 1.0f);
  }
  EXPECT_EQ(text(12, 30, 51), "WEIGHTS RANDOMIZED AND");
  EXPECT_EQ(text(14, 30, 51), "GRAPHICS FILES CLEARED");
}


// Every file of the folder, name and bytes, to show that a dialog left alone wrote nothing.
std::map<std::string, std::string> folderContents() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return files;
}

TEST_F(WeightFiles, EscapeAtEitherQuestionLeavesEveryFileAsItWas) {
  write("WEIGHTS4", "1\r\n");
  const auto before = folderContents();
  device.keyWhenText(escape, "SAVE WHICH FILE (1 - 9)?");
  EXPECT_THROW(saveWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(folderContents(), before);
  device.keyWhenText(escape, "LOAD WHICH FILE (0 - 9)?");
  EXPECT_THROW(loadWeightFile(tutor), GoToMainMenu);
  EXPECT_EQ(folderContents(), before);
}

TEST_F(WeightFiles, StandardWeightsReadBackAsTheirTable) {
  // The standard table, typed in as published: inputs i = 1..4 by middle m = 1..5, then
  // middle m = 1..6 by output o = 1..7.
  const float input[4][5] = {{-0.2792767f, 0.9153461f, 2.224281f, 1.100384f, 0.3775082f},
                             {-2.069243f, -0.8519196f, -1.717401f, -1.090526f, -1.132011f},
                             {0.2347449f, -1.362939f, -0.2905856f, 0.4163113f, -1.286873f},
                             {0.421998f, 0.522578f, 0.8612873f, -0.9347816f, 0.7313215f}};
  const float output[6][7] = {
      {4.462227f, -0.5876148f, 28.93355f, -26.25801f, 7.753056f, 0.7776002f, -20.49094f},
      {12.58429f, 12.82519f, -8.821654f, 15.04311f, -6.926095f, -15.73495f, -10.69355f},
      {6.948497f, -20.6617f, -8.82129f, 9.937766f, 16.74795f, -16.49924f, 15.91217f},
      {-0.5484012f, -14.4423f, -4.794161f, -8.921018f, 19.78724f, -3.420782f, 8.830307f},
      {13.98968f, 18.4739f, 1.384388f, 3.34035f, -11.62787f, -10.51779f, -17.41459f},
      {-25.60364f, -1.199867f, -5.769107f, -9.618907f, -20.66426f, 12.21919f, -1.141041f}};
  device.keyWhenText(anyKey, "GRAPHICS FILES CLEARED");
  EXPECT_THROW(loadStandardWeights(tutor), GoToMainMenu);
  NumberReader weights("WEIGHTS");
  Network saved;
  readWeights(weights, saved);
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) {
      EXPECT_EQ(saved.inputLayerWeight[i][m], input[i - 1][m - 1]) << i << "," << m;
      EXPECT_EQ(tutor.network.inputLayerWeight[i][m], input[i - 1][m - 1]) << i << "," << m;
    }
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) {
      EXPECT_EQ(saved.outputLayerWeight[m][o], output[m - 1][o - 1]) << m << "," << o;
      EXPECT_EQ(tutor.network.outputLayerWeight[m][o], output[m - 1][o - 1]) << m << "," << o;
    }
}

}  // namespace
}  // namespace tutor
