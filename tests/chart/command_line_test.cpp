#include "chart/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace chart {
namespace {

KemtabCommandLine read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kemtab");
  return readCommandLine(static_cast<int>(arguments.size()), arguments.data(), "/opt/x/share/dendra-kemtab");
}

TEST(KemtabCommandLine, WordsThatAreNoOptionsAreTheCommandTail) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases{
      {{}, ""},
      {{"fe"}, "fe"},
      {{"  h"}, "  h"},
      {{"fe", ""}, "fe "},  // a trailing blank, which names no element
      {{"--printer", "lab", "fe"}, "fe"},
      {{"fe", "--print-to=r.txt"}, "fe"},
      {{"--", "-x"}, "-x"},
  };
  for (const auto& [arguments, tail] : cases) {
    const KemtabCommandLine line = read(arguments);
    EXPECT_TRUE(line.outcome.run) << line.outcome.standardError;
    EXPECT_EQ(line.options.commandTail, tail);
  }
}

TEST(KemtabCommandLine, PrinterOptions) {
  EXPECT_EQ(read({"--printer", "lab"}).options.printerQueue, "lab");
  EXPECT_EQ(read({"-Plab"}).options.printerQueue, "lab");
  EXPECT_EQ(read({"--print-to", "reports.txt"}).options.printTo, "reports.txt");
  EXPECT_EQ(read({}).options.printerQueue + read({}).options.printTo, "");

  const KemtabCommandLine both = read({"-P", "lab", "--print-to", "r.txt", "fe"});
  EXPECT_FALSE(both.outcome.run);
  EXPECT_EQ(both.outcome.exitStatus, 2);
  EXPECT_EQ(both.outcome.standardError,
            "kemtab: --printer and --print-to cannot be used together\nTry 'kemtab --help'.\n");
  EXPECT_EQ(read({"--print-to="}).outcome.exitStatus, 2);
}

TEST(KemtabCommandLine, HelpNamesTheInstalledDataFolderAndFitsEightyColumns) {
  const KemtabCommandLine help = read({"--help"});
  EXPECT_FALSE(help.outcome.run);
  EXPECT_EQ(help.outcome.exitStatus, 0);
  EXPECT_TRUE(help.outcome.standardOutput.starts_with("Usage: kemtab [OPTION]... [SYMBOL]\n"));
  EXPECT_NE(help.outcome.standardOutput.find("  /opt/x/share/dendra-kemtab\n"), std::string::npos);
  std::istringstream lines(help.outcome.standardOutput);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace chart
