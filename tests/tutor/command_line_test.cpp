#include "tutor/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tutor {
namespace {

DendraCommandLine read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "dendra");
  return readCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(DendraCommandLine, DirNamesTheFolderOfTheFiles) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases{
      {{}, ""},
      {{"--dir", "lessons"}, "lessons"},
      {{"--dir=a b"}, "a b"},
      {{"-d", "x"}, "x"},
      {{"-dx", "--dir", "y"}, "y"},  // the last one counts
  };
  for (const auto& [arguments, folder] : cases) {
    const DendraCommandLine line = read(arguments);
    EXPECT_TRUE(line.outcome.run) << line.outcome.standardError;
    EXPECT_EQ(line.options.folder, folder);
  }
}

TEST(DendraCommandLine, GraphicsChoosesHowTheGraphsAreShown) {
  using console::GraphicsMode;
  const std::vector<std::pair<std::vector<const char*>, GraphicsMode>> cases{
      {{}, GraphicsMode::automatic},
      {{"--graphics=sixel"}, GraphicsMode::sixel},
      {{"--graphics", "braille"}, GraphicsMode::braille},
      {{"--gr=blocks"}, GraphicsMode::blocks},
      {{"--graphics=none"}, GraphicsMode::none},
      {{"--graphics=none", "--graphics=auto"}, GraphicsMode::automatic},
  };
  for (const auto& [arguments, mode] : cases) {
    const DendraCommandLine line = read(arguments);
    EXPECT_TRUE(line.outcome.run) << line.outcome.standardError;
    EXPECT_EQ(line.options.graphics, mode) << (arguments.empty() ? "" : arguments.back());
  }
  const DendraCommandLine wrong = read({"--graphics=ascii"});
  EXPECT_EQ(wrong.outcome.exitStatus, 2);
  EXPECT_NE(wrong.outcome.standardError.find("'ascii'"), std::string::npos) << wrong.outcome.standardError;
  EXPECT_NE(wrong.outcome.standardError.find("auto, sixel, braille, blocks and none"), std::string::npos);
  EXPECT_NE(read({"--help"}).outcome.standardOutput.find("--graphics=MODE"), std::string::npos);
}

// A whole-number option: each good value stored, each bad one a usage error with its message.
void expectWholeNumberOption(const char* option, int DendraOptions::*field,
                             const std::vector<std::pair<std::vector<const char*>, int>>& good,
                             const std::vector<const char*>& bad, const std::string& advice) {
  for (const auto& [arguments, value] : good) {
    const DendraCommandLine line = read(arguments);
    EXPECT_TRUE(line.outcome.run) << line.outcome.standardError;
    EXPECT_EQ(line.options.*field, value);
  }
  for (const char* value : bad) {
    const DendraCommandLine line = read({option, value});
    EXPECT_FALSE(line.outcome.run) << value;
    EXPECT_EQ(line.outcome.exitStatus, 2) << value;
    EXPECT_EQ(line.outcome.standardError, "dendra: invalid argument '" + std::string(value) + "' for '" + option +
                                              "': " + advice + "\nTry 'dendra --help'.\n");
  }
}

TEST(DendraCommandLine, PaceIsAWholeNumberOfPatternsASecond) {
  expectWholeNumberOption(
      "--pace", &DendraOptions::pace,
      {{{}, 0}, {{"--pace", "20"}, 20}, {{"--pace=1"}, 1}, {{"--pace", "100000"}, 100000}, {{"--pa=7"}, 7}},
      {"0", "100001", "-5", "+5", "2.5", "20x", " 20", "", "99999999999", "fast"},
      "give a whole number of patterns a second from 1 to 100000");
}

TEST(DendraCommandLine, StopAtIsATrainingCycle) {
  expectWholeNumberOption(
      "--stop-at", &DendraOptions::stopAt,
      {{{}, 0}, {{"--stop-at", "3"}, 3}, {{"--stop-at=1"}, 1}, {{"--stop-at", "32000"}, 32000}, {{"--st=12"}, 12}},
      {"0", "32001", "-3", "+3", "3.0", "3x", " 3", "", "99999999999", "end"},
      "give the number of a training cycle from 1 to 32000");
  EXPECT_NE(read({"--help"}).outcome.standardOutput.find("--stop-at=CYCLE"), std::string::npos);
}

TEST(DendraCommandLine, MistakesEndWithStatusTwo) {
  for (const std::vector<const char*>& arguments : std::vector<std::vector<const char*>>{
           {"--dir="}, {"--dir"}, {"lessons"}, {"--export=a.tar", "--import=a.tar"}, {"--import="}, {"--unknown"},
           {"--graphics"}, {"--pace"}, {"--stop-at"}}) {
    const DendraCommandLine line = read(arguments);
    EXPECT_FALSE(line.outcome.run) << arguments.front();
    EXPECT_EQ(line.outcome.exitStatus, 2) << arguments.front();
    EXPECT_TRUE(line.outcome.standardError.ends_with("\nTry 'dendra --help'.\n")) << line.outcome.standardError;
  }
}

TEST(DendraCommandLine, HelpFitsAnEightyColumnTerminal) {
  const DendraCommandLine help = read({"--help"});
  EXPECT_EQ(help.outcome.exitStatus, 0);
  std::istringstream lines(help.outcome.standardOutput);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace tutor
