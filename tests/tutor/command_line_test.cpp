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

TEST(DendraCommandLine, MistakesEndWithStatusTwo) {
  for (const std::vector<const char*>& arguments :
       std::vector<std::vector<const char*>>{{"--dir="}, {"--dir"}, {"lessons"}, {"--unknown"}}) {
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
