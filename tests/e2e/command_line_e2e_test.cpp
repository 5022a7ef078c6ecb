// The two programs' command lines as a user meets them: --help, --version and mistakes
// answered without the terminal and without touching the folder; --dir, --print-to and
// the element symbol in a real terminal.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path makeFolder() {
  char folderTemplate[] = "/tmp/command-line-e2e.XXXXXX";
  return ::mkdtemp(folderTemplate);
}

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program in `folder` with no terminal: stdin from /dev/null, stdout and stderr
// caught in files outside the folder.
Finished runIn(const fs::path& folder, const std::string& binary, const std::vector<std::string>& arguments) {
  const fs::path catches = makeFolder();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open((catches / "out").c_str(), O_WRONLY | O_CREAT, 0600), 1);
    ::dup2(::open((catches / "err").c_str(), O_WRONLY | O_CREAT, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Finished run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(catches / "out"), readFile(catches / "err")};
  fs::remove_all(catches);
  return run;
}

struct Case {
  std::string binary;
  std::vector<std::string> arguments;
  int status;
  std::string outStart;  // what stdout starts with
  std::string err;       // all of stderr
};

TEST(CommandLine, AnswersWithoutTheTerminalAndTouchesNoFile) {
  const std::string dendra = DENDRA_BINARY, kemtab = KEMTAB_BINARY;
  const std::vector<Case> cases{
      {dendra, {"--help"}, 0, "Usage: dendra [OPTION]...\n", ""},
      {dendra, {"--dir", "made", "-h"}, 0, "Usage: dendra [OPTION]...\n", ""},
      {dendra, {"--version"}, 0, "dendra (dendra-kemtab) 1.0.0\n", ""},
      {dendra, {"--bogus"}, 2, "", "dendra: unrecognized option '--bogus'\nTry 'dendra --help'.\n"},
      {dendra, {"--dir"}, 2, "", "dendra: option '--dir' requires an argument\nTry 'dendra --help'.\n"},
      {dendra, {"STATUS"}, 2, "", "dendra: unexpected argument 'STATUS'\nTry 'dendra --help'.\n"},
      {dendra,
       {"--pace", "0"},
       2,
       "",
       "dendra: invalid argument '0' for '--pace': give a whole number of patterns a second from 1 to 100000\n"
       "Try 'dendra --help'.\n"},
      {dendra, {"--pace=20", "--stop-at", "32001"}, 2, "",
       "dendra: invalid argument '32001' for '--stop-at': give the number of a training cycle from 1 to 32000\n"
       "Try 'dendra --help'.\n"},
      {dendra,
       {"--export=a.tar", "--import=b.tar"},
       2,
       "",
       "dendra: --export and --import go one at a time\nTry 'dendra --help'.\n"},
      {kemtab, {"--help"}, 0, "Usage: kemtab [OPTION]... [SYMBOL]\n", ""},
      {kemtab, {"fe", "--version"}, 0, "kemtab (dendra-kemtab) 1.0.0\n", ""},
      {kemtab, {"-x"}, 2, "", "kemtab: invalid option -- 'x'\nTry 'kemtab --help'.\n"},
      {kemtab,
       {"--print-to=r.txt", "--printer", "q"},
       2,
       "",
       "kemtab: --printer and --print-to cannot be used together\nTry 'kemtab --help'.\n"},
  };
  for (const Case& c : cases) {
    std::string shown = fs::path(c.binary).filename().string();
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const fs::path folder = makeFolder();
    const Finished run = runIn(folder, c.binary, c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
    if (c.outStart.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(fs::is_empty(folder)) << "the folder was touched";
    fs::remove_all(folder);
  }
}

TEST(CommandLine, DendraKeepsItsFilesInTheFolderOfDir) {
  TmuxSession session;
  session.start(DENDRA_BINARY, {"--dir", "lessons/today"});
  ASSERT_TRUE(session.waitForText("Version 1.0")) << session.dump();
  const fs::path kept = session.folder() / "lessons" / "today";
  for (const char* name : {"STATUS", "WEIGHTS", "GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) {
    EXPECT_TRUE(fs::is_regular_file(kept / name)) << name;
    EXPECT_FALSE(fs::exists(session.folder() / name)) << name;
  }
  EXPECT_EQ(readFile(kept / "STATUS"), "0,0,0,0,0,0,0\r\n");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForText("MAIN MENU - PRESS INDICATED KEY")) << session.dump();
  session.sendKeys({"x"});
  ASSERT_TRUE(session.waitForText("is a product of")) << session.dump();
  session.sendKeys({"Enter"});
  EXPECT_EQ(session.waitForExit(), 0) << session.dump();
}

TEST(CommandLine, DendraSaysWhenItCannotMakeTheFolder) {
  const fs::path folder = makeFolder();
  std::ofstream(folder / "plain") << "a file, not a folder";
  const Finished run = runIn(folder, DENDRA_BINARY, {"--dir", "plain/state"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("dendra: cannot make the folder 'plain/state': ")) << run.err;
  EXPECT_EQ(run.out, "");
  fs::remove_all(folder);
}

TEST(CommandLine, DendraMovesAFolderThroughAnArchiveNamedFromWhereItStarted) {
  const fs::path folder = makeFolder();
  fs::create_directory(folder / "a");
  const std::vector<std::pair<std::string, std::string>> files{{"STATUS", "2,4,1,3,.5,.25,0\r\n"},
                                                               {"WEIGHTS", ""},
                                                               {"GRAPHS1", ".5\r\n"},
                                                               {"GRAPHS2", ".5\r\n"},
                                                               {"GRAPHS3", ".5\r\n"},
                                                               {"GRAPHS4", ".5\r\n"},
                                                               {"ERRFUNC", "0\r\n"},
                                                               {"WEIGHTS5", ""}};
  for (const auto& [name, content] : files) {
    std::string text = content;
    if (name.starts_with("WEIGHTS")) {
      for (int k = 0; k < 62; ++k) text += "-.125\r\n";
    }
    std::ofstream(folder / "a" / name, std::ios::binary) << text;
  }

  const Finished exported = runIn(folder, DENDRA_BINARY, {"--dir", "a", "--export", "run.tar"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  ASSERT_TRUE(fs::is_regular_file(folder / "run.tar")) << "the archive is named from where dendra started";
  const Finished imported = runIn(folder, DENDRA_BINARY, {"--dir=b", "--import=run.tar"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "dendra: imported STATUS WEIGHTS GRAPHS1 GRAPHS2 GRAPHS3 GRAPHS4 ERRFUNC WEIGHTS5\n");
  for (const auto& [name, content] : files) EXPECT_EQ(readFile(folder / "b" / name), readFile(folder / "a" / name));

  // An archive with one file too many changes nothing and says which.
  std::ofstream(folder / "a" / "notes.txt") << "mine";
  std::ofstream(folder / "b" / "STATUS", std::ios::binary) << "0,0,0,0,0,0,0\r\n";
  ASSERT_EQ(std::system(("cd '" + (folder / "a").string() + "' && tar cf ../bad.tar *").c_str()), 0);
  const Finished refused = runIn(folder, DENDRA_BINARY, {"--dir=b", "--import=bad.tar"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.starts_with("dendra: cannot import: notes.txt is not one of dendra's files")) << refused.err;
  EXPECT_EQ(readFile(folder / "b" / "STATUS"), "0,0,0,0,0,0,0\r\n");
  EXPECT_FALSE(fs::exists(folder / "b" / "notes.txt"));
  fs::remove_all(folder);
}

// The build puts kemtab's data beside the programs' folders: <build>/kemtab-data.
const fs::path dataFolder = fs::path(KEMTAB_BINARY).parent_path().parent_path() / "kemtab-data";

TEST(CommandLine, KemtabAppendsReportsToThePrintToFile) {
  if (!fs::exists(dataFolder / "element.dat")) GTEST_SKIP() << "the build made no element.dat in " << dataFolder;
  TmuxSession session;
  fs::copy_file(dataFolder / "element.dat", session.folder() / "element.dat");
  fs::copy_file(dataFolder / "kemtab.bsv", session.folder() / "kemtab.bsv");
  session.start(KEMTAB_BINARY, {"--print-to", "reports.txt", "fe"});
  ASSERT_TRUE(session.waitForText("F1-units")) << session.dump();
  for (int report = 0; report < 2; ++report) {
    session.sendKeys({"F5"});
    ASSERT_TRUE(session.waitForText("Put Printer at top of page")) << session.dump();
    session.sendKeys({"Space"});
    ASSERT_TRUE(session.waitForText("F1-units")) << session.dump();
  }
  session.sendKeys({"Escape"});
  EXPECT_EQ(session.waitForExit(), 0) << session.dump();

  const std::string reports = readFile(session.folder() / "reports.txt");
  const std::string first = reports.substr(0, reports.find("\f\r\n") + 3);
  EXPECT_EQ(reports, first + first);
  EXPECT_TRUE(first.starts_with("GENERAL INFORMATION: \r\n\r\nElement Name: Iron")) << first;
  EXPECT_NE(first.find("\u00B0K\r\n"), std::string::npos) << first;  // the degree sign as UTF-8
}

// A FIFO that nothing reads is a printer that does not answer: F5 reports the device
// failure at once instead of waiting for a reader for good.
TEST(CommandLine, KemtabPrintingToAFifoNobodyReadsIsADeviceFailureAtOnce) {
  if (!fs::exists(dataFolder / "element.dat")) GTEST_SKIP() << "the build made no element.dat in " << dataFolder;
  TmuxSession session;
  fs::copy_file(dataFolder / "element.dat", session.folder() / "element.dat");
  fs::copy_file(dataFolder / "kemtab.bsv", session.folder() / "kemtab.bsv");
  ASSERT_EQ(::mkfifo((session.folder() / "printer").c_str(), 0600), 0);
  session.start(KEMTAB_BINARY, {"--print-to", "printer", "fe"});
  ASSERT_TRUE(session.waitForText("F1-units")) << session.dump();
  session.sendKeys({"F5"});
  ASSERT_TRUE(session.waitForText("Put Printer at top of page")) << session.dump();
  session.sendKeys({"Space"});
  EXPECT_TRUE(session.waitForText("Device timeout", std::chrono::milliseconds(1000))) << session.dump();
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.dump();
  session.sendKeys({"Space"});
  EXPECT_NE(session.waitForExit(), 0) << session.dump();
  EXPECT_TRUE(fs::is_fifo(session.folder() / "printer"));
}

}  // namespace
}  // namespace e2e
