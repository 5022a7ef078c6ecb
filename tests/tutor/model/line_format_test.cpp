#include "tutor/model/line_format.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "console/failure.h"
#include "support/working_folder.h"

namespace tutor {
namespace {

using console::Failure;

TEST(LineNumber, WritesNumbersWithoutTheLeadingBlank) {
  struct Case {
    float value;
    const char* text;
  };
  const Case singles[] = {
      {0.5f, ".5"},          {-0.25f, "-.25"},     {123.25f, "123.25"},   {1200.0f, "1200"},
      {0.0000001f, ".0000001"}, {0.00000015f, "1.5E-07"}, {12345678.0f, "1.234568E+07"}, {1e7f, "1E+07"},
      {0.0f, "0"},           {0.1f, ".1"},         {-2.5e-8f, "-2.5E-08"},
  };
  for (const Case& c : singles) EXPECT_EQ(lineNumber(c.value), c.text) << c.text;
  EXPECT_EQ(lineNumber(32001), "32001");
  EXPECT_EQ(lineNumber(-12), "-12");
  EXPECT_EQ(lineNumber(0), "0");
}

std::vector<float> readAll(std::string_view text, int count) {
  NumberReader reader("TEST", text);
  std::vector<float> values;
  for (int k = 0; k < count; ++k) values.push_back(reader.readSingle());
  return values;
}

TEST(NumberReader, TakesNumbersHoweverTheyAreSpreadAndSpelt) {
  struct Case {
    const char* text;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"1,2,3\r\n", {1, 2, 3}},
      {"1\r\n2\r\n3\r\n", {1, 2, 3}},
      {"  1 ,  2,3  \r\n", {1, 2, 3}},
      {"1 2\t3", {1, 2, 3}},
      {"1,,3\r\n", {1, 0, 3}},
      {",7", {0, 7}},
      {"1,\r\n2", {1, 2}},
      {"\r\n\r\n.5\n-.25\r\n", {0.5f, -0.25f}},
      {"1.5D+02,2.5d-1,3E2,4e-1", {150, 0.25f, 300, 0.4f}},
      {"+3,-0,5.", {3, 0, 5}},
      {"1.234568E+07,-2.5E-08,.0000001", {12345680.0f, -2.5e-8f, 1e-7f}},
      {"1E-60", {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAll(c.text, static_cast<int>(c.values.size())), c.values) << c.text;
  }
}

TEST(NumberReader, RefusesWhatIsNoNumberOfTheFormat) {
  struct Case {
    const char* text;
    Failure::Kind kind;
  };
  const Case cases[] = {
      {"", Failure::Kind::file},        {"1,2", Failure::Kind::file},  {"1,2,\r\n  \r\n", Failure::Kind::file},
      {"abc", Failure::Kind::data},     {"1.2.3", Failure::Kind::data}, {"1E", Failure::Kind::data},
      {"--1", Failure::Kind::data},     {".", Failure::Kind::data},     {"0x10", Failure::Kind::data},
      {"1e39", Failure::Kind::data},    {"nan", Failure::Kind::data},   {"inf", Failure::Kind::data},
      {"1;2;3", Failure::Kind::data},   {"1E+9999", Failure::Kind::data},
      {"1111111111111111111111111111111111111111111111111111", Failure::Kind::data},
  };
  for (const Case& c : cases) {
    try {
      readAll(c.text, 3);
      ADD_FAILURE() << "accepted \"" << c.text << "\"";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), c.kind) << c.text;
      EXPECT_NE(failure.place().find("TEST"), std::string::npos);
    }
  }
}

TEST(NumberReader, IntegerFieldsMustBeWholeAndInRange) {
  NumberReader good("TEST", "32767,-32768,0,,1E+03,7.0");
  EXPECT_EQ(good.readInteger(), 32767);
  EXPECT_EQ(good.readInteger(), -32768);
  EXPECT_EQ(good.readInteger(), 0);
  EXPECT_EQ(good.readInteger(), 0);
  EXPECT_EQ(good.readInteger(), 1000);
  EXPECT_EQ(good.readInteger(), 7);
  for (const char* text : {"32768", "-32769", "1.5", "-.25", "1E+10", "x"}) {
    NumberReader bad("TEST", text);
    EXPECT_THROW(bad.readInteger(), Failure) << text;
  }
  NumberReader limited("TEST", "9");
  EXPECT_THROW(limited.readInteger(0, 8), Failure);
}

TEST(NumberReader, ExtraNumbersAreLeftUnread) {
  NumberReader reader("TEST", "1,2\r\n3\r\n");
  EXPECT_EQ(reader.readSingle(), 1);
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readSingle(), 2);
  EXPECT_EQ(reader.readSingle(), 3);
  EXPECT_TRUE(reader.atEnd());
}

class FileTest : public testing::WorkingFolderTest {};

TEST_F(FileTest, ReplacedFileEndsEveryLineWithCrLfAndAddsNothing) {
  replaceFile("OUT", std::vector<std::string>{"1,2", ".5"});
  EXPECT_EQ(contents("OUT"), "1,2\r\n.5\r\n");
  replaceFile("OUT", std::vector<std::string>{});
  EXPECT_TRUE(exists("OUT"));
  EXPECT_EQ(contents("OUT"), "");
  EXPECT_EQ(fileCount(), 1u);
}

TEST_F(FileTest, UncommittedReplacementLeavesTheOldFileAndNoTemporary) {
  write("OUT", "old\r\n");
  {
    ReplacedFile file("OUT");
    file.writeLine("new");
  }
  EXPECT_EQ(contents("OUT"), "old\r\n");
  EXPECT_EQ(fileCount(), 1u);
}

mode_t modeOf(const char* name) {
  struct stat status {};
  ::stat(name, &status);
  return status.st_mode & 07777;
}

TEST_F(FileTest, AFileNobodyMayWriteIsNotReplacedNorIsADirectory) {
  write("OUT", "old\r\n");
  ::chmod("OUT", 0444);
  try {
    replaceFile("OUT", std::vector<std::string>{"new"});
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), Failure::Kind::file);
    EXPECT_NE(failure.place().find("OUT"), std::string::npos);
  }
  EXPECT_EQ(contents("OUT"), "old\r\n");
  EXPECT_EQ(modeOf("OUT"), 0444u);
  std::filesystem::create_directory("DIR");
  EXPECT_THROW(replaceFile("DIR", std::vector<std::string>{"new"}), Failure);
  EXPECT_EQ(fileCount(), 2u);
}

// The replacement is a new file, yet to the user it is the same one: its mode, and where a
// link leads.
TEST_F(FileTest, AReplacedFileKeepsItsModeAndALinkKeepsLeadingToIt) {
  write("OUT", "old\r\n");
  ::chmod("OUT", 0640);
  replaceFile("OUT", std::vector<std::string>{"new"});
  EXPECT_EQ(modeOf("OUT"), 0640u);

  std::filesystem::create_directory("elsewhere");
  write("elsewhere/REAL", "old\r\n");
  ::chmod("elsewhere/REAL", 0600);
  std::filesystem::create_symlink("elsewhere/REAL", "LINK");
  replaceFile("LINK", std::vector<std::string>{"new"});
  EXPECT_TRUE(std::filesystem::is_symlink("LINK"));
  EXPECT_EQ(contents("elsewhere/REAL"), "new\r\n");
  EXPECT_EQ(modeOf("elsewhere/REAL"), 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("elsewhere"), {}), 1);
}

// Temporary names are unpredictable and created exclusively: a link planted where an
// older version wrote its temporary (NAME.new<pid>) leads nowhere the save goes.
TEST_F(FileTest, ALinkPlantedAtAGuessedTemporaryNameIsNotWrittenThrough) {
  write("VICTIM", "precious\r\n");
  std::filesystem::create_symlink("VICTIM", "OUT.new" + std::to_string(::getpid()));
  replaceFile("OUT", std::vector<std::string>{"new"});
  EXPECT_EQ(contents("VICTIM"), "precious\r\n");
  EXPECT_EQ(contents("OUT"), "new\r\n");
}

// Whatever waits on a FIFO is freed by opening it for writing, so a test that finds the
// wait fails instead of hanging.
template <typename Open>
void expectRefusedWithoutWaiting(const char* fifo, Open open) {
  auto opening = std::async(std::launch::async, [&] {
    try {
      open();
    } catch (const Failure&) {
      return true;
    }
    return false;
  });
  if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "opening " << fifo << " waits for the other end";
    ::close(::open(fifo, O_RDWR | O_NONBLOCK));
  }
  EXPECT_TRUE(opening.get()) << fifo << " was taken as a file";
}

TEST_F(FileTest, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  expectRefusedWithoutWaiting("PIPE", [] { NumberReader reader("PIPE"); });
  expectRefusedWithoutWaiting("PIPE", [] {
    AppendedFile file;
    file.open("PIPE");
  });
}

// A folder from someone else may hold links among its files. A file is replaced or
// appended to through a link only where it leads to a regular file inside the folder;
// anything else is refused and left as it is. (A device node stands in the folder, for a
// link to /dev/null would, were it followed, replace the machine's /dev/null.)
TEST_F(FileTest, ALinkToAnythingButARegularFileInTheFolderIsRefusedAndLeftAsItIs) {
  namespace fs = std::filesystem;
  const fs::path outside = fs::current_path().parent_path() / ("dendra-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  write((outside / "victim").string(), "precious\r\n");
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  const bool device = ::mknod("DEVICE", S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  struct Case {
    const char* what;
    std::string leadsTo;  // empty: the name itself is the FIFO
  };
  const Case cases[] = {
      {"a file outside the folder", (outside / "victim").string()},
      {"a file up and out", "../" + outside.filename().string() + "/victim"},
      {"a FIFO", "PIPE"},
      {"a device node", "DEVICE"},
      {"nothing", "MISSING"},
      {"a FIFO in the file's place", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.leadsTo == "DEVICE" && !device) continue;  // no device nodes made here (not root)
    const std::string name = c.leadsTo.empty() ? "PIPE" : "OUT";
    if (!c.leadsTo.empty()) fs::create_symlink(c.leadsTo, name);
    try {
      replaceFile(name, std::vector<std::string>{"planted"});
      ADD_FAILURE() << "replaced";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), Failure::Kind::file);
      EXPECT_NE(failure.place().find(name), std::string::npos) << failure.place();
    }
    expectRefusedWithoutWaiting(name.c_str(), [&] {
      AppendedFile file;
      file.open(name);
      file.appendLine("planted");
    });
    EXPECT_EQ(contents((outside / "victim").string()), "precious\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);
    EXPECT_TRUE(fs::is_fifo("PIPE"));
    if (device) {
      EXPECT_TRUE(fs::is_character_file("DEVICE"));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status("MISSING")));
    EXPECT_EQ(fileCount(), (c.leadsTo.empty() ? 1u : 2u) + (device ? 1u : 0u));
    if (!c.leadsTo.empty()) {
      EXPECT_TRUE(fs::is_symlink(name));
      fs::remove(name);
    }
  }
  fs::remove_all(outside);
}

// A full disk: the line that does not fit is taken back whole, so the file stays a file of
// whole lines and the next line starts on a line of its own.
TEST_F(FileTest, AnAppendThatDoesNotFitLeavesTheFileAsItWas) {
  write("HISTORY", "3.837134\r\n");
  AppendedFile file;
  file.open("HISTORY");
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 10 + 4;  // room for four bytes of the next line
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(file.appendLine("3.834837"), Failure);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(contents("HISTORY"), "3.837134\r\n");
  file.appendLine("3.834837");
  EXPECT_EQ(contents("HISTORY"), "3.837134\r\n3.834837\r\n");

  // Again after lines appended since the file was opened: they stay.
  ::sigaction(SIGXFSZ, &ignore, &previous);
  small.rlim_cur = 20 + 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(file.appendLine("3.831"), Failure);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(contents("HISTORY"), "3.837134\r\n3.834837\r\n");
}

TEST_F(FileTest, ReaderOfAMissingFileFailsWithFileNotFound) {
  try {
    NumberReader reader("NOWHERE");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), Failure::Kind::file);
    EXPECT_EQ(failure.standardText(), "File not found");
  }
}

TEST_F(FileTest, ReaderReadsAcrossItsBufferFromAFile) {
  std::string text;
  for (int k = 1; k <= 3000; ++k) text += std::to_string(k) + (k % 3 ? "," : "\r\n");
  write("BIG", text);
  NumberReader reader("BIG");
  for (int k = 1; k <= 3000; ++k) ASSERT_EQ(reader.readSingle(), static_cast<float>(k));
  EXPECT_THROW(reader.readSingle(), Failure);
}

TEST_F(FileTest, AppendedFileCreatesAMissingFileAndFlushesEachLine) {
  write("OLD", "1\r\n");
  AppendedFile old, fresh;
  old.open("OLD");
  fresh.open("NEW");
  old.appendLine(".5");
  fresh.appendLine("2");
  EXPECT_EQ(contents("OLD"), "1\r\n.5\r\n");  // still open: flushed already
  EXPECT_EQ(contents("NEW"), "2\r\n");
  fresh.closeChecked();
  EXPECT_FALSE(fresh.isOpen());
  EXPECT_THROW(fresh.appendLine("3"), Failure);
}

}  // namespace
}  // namespace tutor
