#include "tutor/shell/start_up.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <string>

#include "support/shell_fixture.h"
#include "tutor/screen_base/error_trap.h"
#include "support/working_folder.h"

namespace tutor::testing {
namespace {

namespace fs = std::filesystem;
using console::Key;

const char* const stateFiles[] = {"STATUS", "WEIGHTS", "GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"};
const char* const historyFiles[] = {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"};

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

bool shown(const console::ScriptedDevice& device, int row, const std::string& text) {
  for (const console::TextScreen& screen : device.presented()) {
    if (screen.text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class StartUpTest : public ShellFixture {
 protected:
  WorkingFolder folder;

  // A saved state with counters and weights that a reset would not produce.
  void writeSavedState() {
    write("STATUS", "5,6,1,2,.5,.25,3\r\n");
    std::string weights;
    for (int line = 0; line < 62; ++line) weights += ".5\r\n";
    write("WEIGHTS", weights);
    for (const char* name : historyFiles) write(name, ".75\r\n");
  }

  void expectResetFiles() {
    EXPECT_EQ(contents("STATUS"), "0,0,0,0,0,0,0\r\n");
    const std::string weights = contents("WEIGHTS");
    int lines = 0;
    for (std::size_t at = 0; (at = weights.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 62);
    for (const char* name : historyFiles) {
      EXPECT_TRUE(fs::exists(name)) << name;
      EXPECT_EQ(fs::file_size(name), 0u) << name;
    }
  }
};

TEST_F(StartUpTest, EmptyFolderGetsAFreshStateAndTheVersionScreen) {
  device.type("z").keyAfterPolls(Key::ordinary(' '), 1);
  startUp(tutor);

  expectResetFiles();
  EXPECT_TRUE(tutor.untrainedFlag);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(tutor.counters, Counters{});
  EXPECT_TRUE(shown(device, 9, "Version 1.0"));
  EXPECT_EQ(device.keysLeft(), 0u);
  // The pattern tables are built: pattern 7 mixes all three colours into brown.
  for (int colour = 1; colour <= 3; ++colour) EXPECT_EQ(tutor.patterns.inputPattern[7][colour], 1.0f);
  EXPECT_EQ(tutor.patterns.targetPattern[7][7], 1.0f);
}

TEST_F(StartUpTest, AnyOneMissingFileResetsTheWholeSet) {
  for (const char* missing : stateFiles) {
    writeSavedState();
    fs::remove(missing);
    console::ScriptedDevice keys;
    console::Console startConsole(keys);
    Tutor startTutor(startConsole);
    keys.keyAfterPolls(Key::ordinary(' '), 1);
    startUp(startTutor);

    SCOPED_TRACE(missing);
    expectResetFiles();
    EXPECT_TRUE(startTutor.untrainedFlag);
    EXPECT_EQ(startTutor.counters, Counters{});
    EXPECT_NE(startTutor.network.inputLayerWeight[1][1], 0.5f);
    EXPECT_TRUE(shown(keys, 9, "Version 1.0"));
  }
}

TEST_F(StartUpTest, SavedStateIsLoadedAndLeftAsItIs) {
  writeSavedState();
  device.keyAfterPolls(Key::ordinary(' '), 1);
  startUp(tutor);

  const Counters saved{5, 6, 1, 2, 0.5f, 0.25f, 3};
  EXPECT_EQ(tutor.counters, saved);
  EXPECT_EQ(tutor.network.inputLayerWeight[1][1], 0.5f);
  EXPECT_EQ(tutor.network.outputLayerWeight[6][7], 0.5f);
  EXPECT_TRUE(tutor.untrainedFlag);
  EXPECT_EQ(contents("STATUS"), "5,6,1,2,.5,.25,3\r\n");
  EXPECT_EQ(contents("GRAPHS1"), ".75\r\n");
  EXPECT_TRUE(shown(device, 9, "Version 1.0"));
}

TEST_F(StartUpTest, ShortStatusShowsUnexpectedConditionAndSkipsTheVersionScreen) {
  writeSavedState();
  write("STATUS", "5,6,1\r\n");
  device.keyAfterPolls(Key::ordinary(' '), 1);
  startUp(tutor);

  EXPECT_TRUE(shown(device, 12, "UNEXPECTED CONDITION"));
  EXPECT_FALSE(shown(device, 9, "Version 1.0"));
  EXPECT_FALSE(tutor.untrainedFlag);
  EXPECT_EQ(contents("STATUS"), "5,6,1\r\n");
}

// A WEIGHTS that is there but cannot be opened (a link to itself, as a file without read
// permission would be) is no missing file: the load reports it and nothing is reset.
TEST_F(StartUpTest, WeightsThatCannotBeOpenedAreReportedNotReset) {
  writeSavedState();
  fs::remove("WEIGHTS");
  fs::create_symlink("WEIGHTS", "WEIGHTS");
  device.keyAfterPolls(Key::ordinary(' '), 1);
  startUp(tutor);

  EXPECT_TRUE(shown(device, 12, "UNEXPECTED CONDITION"));
  EXPECT_FALSE(shown(device, 9, "Version 1.0"));
  EXPECT_EQ(contents("STATUS"), "5,6,1,2,.5,.25,3\r\n");
  for (const char* name : historyFiles) EXPECT_EQ(contents(name), ".75\r\n") << name;
  EXPECT_TRUE(fs::is_symlink("WEIGHTS"));
}

// A crash left history lines of cycles STATUS never recorded, a torn line and temporary
// files: the start puts the folder right before anything is shown.
TEST_F(StartUpTest, WhatACrashLeftIsPutRightAtTheStart) {
  writeSavedState();  // cycle 6
  std::string ahead;
  for (int cycle = 1; cycle <= 9; ++cycle) ahead += ".75\r\n";
  for (const char* name : historyFiles) write(name, ahead + ".7");
  write(".dendra-new-STATUS-Qw3rTy", "9,9,0,0,0,0,0\r\n");
  write("WEIGHTS.new31337", "");
  device.keyAfterPolls(Key::ordinary(' '), 1);
  startUp(tutor);

  EXPECT_EQ(tutor.counters.trainingCycle, 6);
  std::string six;
  for (int cycle = 1; cycle <= 6; ++cycle) six += ".75\r\n";
  for (const char* name : historyFiles) EXPECT_EQ(contents(name), six) << name;
  EXPECT_FALSE(fs::exists(".dendra-new-STATUS-Qw3rTy"));
  EXPECT_FALSE(fs::exists("WEIGHTS.new31337"));
  EXPECT_TRUE(shown(device, 9, "Version 1.0"));
}

// A FIFO in place of STATUS would hold the start for ever in open(): it is refused and
// reported, and nothing is reset.
TEST_F(StartUpTest, AFifoInPlaceOfStatusIsReportedWithoutWaiting) {
  writeSavedState();
  fs::remove("STATUS");
  ASSERT_EQ(::mkfifo("STATUS", 0600), 0);
  device.keyAfterPolls(Key::ordinary(' '), 1);
  auto starting = std::async(std::launch::async, [&] { startUp(tutor); });
  if (starting.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the start waits on the FIFO";
    ::close(::open("STATUS", O_RDWR | O_NONBLOCK));
  }
  starting.get();
  EXPECT_TRUE(shown(device, 12, "UNEXPECTED CONDITION"));
  EXPECT_EQ(fs::status("STATUS").type(), fs::file_type::fifo);
  EXPECT_EQ(contents("GRAPHS1"), ".75\r\n");
}

// STATUS is a folder that cannot be replaced by a file, so the reset itself fails.
TEST_F(StartUpTest, ResetThatFailsStopsTheRun) {
  writeSavedState();
  fs::remove("STATUS");
  fs::create_directory("STATUS");
  write("STATUS/keep", "x");
  fs::remove("GRAPHS1");
  device.keyAfterPolls(Key::ordinary(' '), 1);
  EXPECT_THROW(startUp(tutor), RecoveryFailed);
  EXPECT_FALSE(shown(device, 9, "Version 1.0"));
}

}  // namespace
}  // namespace tutor::testing
