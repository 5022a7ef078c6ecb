#include "console/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// A program with one option of each kind, recording what it was given.
struct Given {
  std::vector<std::string> taken;
};

std::vector<OptionSpec> table(Given& given) {
  auto record = [&given](std::string name) {
    return [&given, name](std::string_view value) -> std::string {
      if (value == "bad") return "not a good value";
      given.taken.push_back(name + "=" + std::string(value));
      return {};
    };
  };
  return {
      {"dir", 'd', OptionArgument::required, "DIR", "the folder", record("dir")},
      {"quiet", 'q', OptionArgument::none, "", "say less", record("quiet")},
      {"pace", 0, OptionArgument::optional, "N", "the pace\nsecond line", record("pace")},
      {"print-to", 0, OptionArgument::required, "FILE", "a file", record("print-to")},
      {"printer", 'P', OptionArgument::required, "QUEUE", "a queue", record("printer")},
  };
}

constexpr ProgramText program{"prog", "[OPTION]... [WORD]", "Does things.\n", "Exit status: 0.\n"};

struct Case {
  std::vector<const char*> arguments;
  std::vector<std::string> taken;
  std::vector<std::string> operands;
};

CommandLineOutcome parse(Given& given, std::vector<const char*> arguments, bool allowOperands = true) {
  arguments.insert(arguments.begin(), "prog");
  const auto options = table(given);
  return parseCommandLine(options, program, allowOperands, static_cast<int>(arguments.size()), arguments.data());
}

std::string shown(const std::vector<const char*>& arguments) {
  std::string text;
  for (const char* argument : arguments) text += std::string(" [") + argument + "]";
  return text;
}

TEST(CommandOptions, ReadsEveryGnuSpelling) {
  const std::vector<Case> cases{
      {{}, {}, {}},
      {{"--dir=a"}, {"dir=a"}, {}},
      {{"--dir", "a"}, {"dir=a"}, {}},
      {{"--dir="}, {"dir="}, {}},
      {{"-d", "a"}, {"dir=a"}, {}},
      {{"-da"}, {"dir=a"}, {}},
      {{"-qda"}, {"quiet=", "dir=a"}, {}},
      {{"-qq"}, {"quiet=", "quiet="}, {}},
      {{"--di", "a"}, {"dir=a"}, {}},            // an unambiguous abbreviation
      {{"--printer", "x"}, {"printer=x"}, {}},
      {{"--printe", "x"}, {"printer=x"}, {}},
      {{"--print-", "x"}, {"print-to=x"}, {}},
      {{"--pace"}, {"pace="}, {}},
      {{"--pace=5"}, {"pace=5"}, {}},
      {{"--pace", "5"}, {"pace="}, {"5"}},  // an optional value only ever follows "="
      {{"fe", "--quiet", "x y"}, {"quiet="}, {"fe", "x y"}},
      {{"--", "--dir", "-q"}, {}, {"--dir", "-q"}},
      {{"-"}, {}, {"-"}},
      {{"--dir", "--quiet"}, {"dir=--quiet"}, {}},  // a required value is taken as it stands
  };
  for (const Case& c : cases) {
    Given given;
    const CommandLineOutcome outcome = parse(given, c.arguments);
    EXPECT_TRUE(outcome.run) << shown(c.arguments) << outcome.standardError;
    EXPECT_EQ(outcome.exitStatus, 0) << shown(c.arguments);
    EXPECT_EQ(given.taken, c.taken) << shown(c.arguments);
    EXPECT_EQ(outcome.operands, c.operands) << shown(c.arguments);
    EXPECT_EQ(outcome.standardOutput + outcome.standardError, "") << shown(c.arguments);
  }
}

TEST(CommandOptions, UsageErrorsNameTheWordAndPointToHelp) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases{
      {{"--bogus"}, "prog: unrecognized option '--bogus'"},
      {{"-x"}, "prog: invalid option -- 'x'"},
      {{"-qx"}, "prog: invalid option -- 'x'"},
      {{"--dir"}, "prog: option '--dir' requires an argument"},
      {{"-d"}, "prog: option requires an argument -- 'd'"},
      {{"--quiet=1"}, "prog: option '--quiet' doesn't allow an argument"},
      {{"--pr", "x"}, "prog: option '--pr' is ambiguous; possibilities: '--print-to' '--printer'"},
      {{"--pace=bad"}, "prog: invalid argument 'bad' for '--pace': not a good value"},
      {{"-dbad"}, "prog: invalid argument 'bad' for '-d': not a good value"},
      {{"--=x"}, "prog: unrecognized option '--'"},
  };
  for (const auto& [arguments, message] : cases) {
    Given given;
    const CommandLineOutcome outcome = parse(given, arguments);
    EXPECT_FALSE(outcome.run) << shown(arguments);
    EXPECT_EQ(outcome.exitStatus, 2) << shown(arguments);
    EXPECT_EQ(outcome.standardError, message + "\nTry 'prog --help'.\n") << shown(arguments);
    EXPECT_EQ(outcome.standardOutput, "") << shown(arguments);
  }
}

TEST(CommandOptions, OperandsAreAUsageErrorWhereTheProgramTakesNone) {
  Given given;
  const CommandLineOutcome outcome = parse(given, {"--quiet", "word"}, false);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.standardError, "prog: unexpected argument 'word'\nTry 'prog --help'.\n");
  EXPECT_FALSE(outcome.run);
}

TEST(CommandOptions, HelpAndVersionEndTheReadingWhereTheyStand) {
  for (const std::vector<const char*>& arguments : std::vector<std::vector<const char*>>{
           {"--help"}, {"-h"}, {"--he"}, {"--dir", "a", "--help", "--bogus"}, {"-qh"}}) {
    Given given;
    const CommandLineOutcome outcome = parse(given, arguments);
    EXPECT_FALSE(outcome.run) << shown(arguments);
    EXPECT_EQ(outcome.exitStatus, 0) << shown(arguments);
    EXPECT_TRUE(outcome.standardOutput.starts_with("Usage: prog [OPTION]... [WORD]\n")) << shown(arguments);
    EXPECT_EQ(outcome.standardError, "") << shown(arguments);
  }
  Given given;
  const CommandLineOutcome bogusFirst = parse(given, {"--bogus", "--help"});
  EXPECT_EQ(bogusFirst.exitStatus, 2);
  EXPECT_EQ(bogusFirst.standardOutput, "");

  const CommandLineOutcome version = parse(given, {"--version", "--bogus"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_TRUE(version.standardOutput.starts_with("prog (dendra-kemtab) ")) << version.standardOutput;
  EXPECT_FALSE(version.run);
}

TEST(CommandOptions, HelpListsEveryOptionInItsColumn) {
  Given given;
  const auto options = table(given);
  EXPECT_EQ(helpText(options, program),
            "Usage: prog [OPTION]... [WORD]\n"
            "Does things.\n"
            "\n"
            "Options:\n"
            "  -d, --dir=DIR         the folder\n"
            "  -q, --quiet           say less\n"
            "      --pace[=N]        the pace\n"
            "                        second line\n"
            "      --print-to=FILE   a file\n"
            "  -P, --printer=QUEUE   a queue\n"
            "  -h, --help            show this help and exit\n"
            "      --version         show the version and exit\n"
            "\n"
            "Exit status: 0.\n");
}

}  // namespace
}  // namespace console
