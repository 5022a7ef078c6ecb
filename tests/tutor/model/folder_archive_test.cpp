// A folder exported as one tar archive and imported again: byte for byte, both ways with
// the system's `tar`, and an untrusted archive refused whole, naming the member, with the
// folder left as it was.

#include "tutor/model/folder_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/working_folder.h"
#include "tutor/model/network.h"
#include "tutor/model/state_format.h"

namespace tutor {
namespace {

using testing::WorkingFolder;
using Files = std::map<std::string, std::string>;

// One tar member as `tar` would write it: a ustar header with its checksum, the content
// padded to whole blocks.
std::string tarMember(const std::string& name, const std::string& content, char type = '0',
                      const std::string& prefix = "") {
  std::string block(512, '\0');
  const auto put = [&block](std::size_t at, const std::string& text) { block.replace(at, text.size(), text); };
  char octal[16];
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  std::snprintf(octal, sizeof octal, "%011lo", static_cast<unsigned long>(content.size()));
  put(124, octal);
  put(136, "14712345670");
  block[156] = type;
  put(257, std::string("ustar\0"
                       "00",
                       8));
  put(345, prefix);
  put(148, "        ");
  unsigned sum = 0;
  for (char c : block) sum += static_cast<unsigned char>(c);
  std::snprintf(octal, sizeof octal, "%06o", sum);
  put(148, octal);
  block[154] = '\0';
  return block + content + std::string((512 - content.size() % 512) % 512, '\0');
}

std::string tarEnd() { return std::string(1024, '\0'); }

std::string tarOf(const Files& files) {
  std::string archive;
  for (const auto& [name, content] : files) archive += tarMember(name, content);
  return archive + tarEnd();
}

// A folder of a run: a save's STATUS and WEIGHTS, three history lines, two weight files.
Files runFiles() {
  Files files;
  files["STATUS"] = "3,3,2,5,1.25,.5,0\r\n";
  std::string weights;
  for (int k = 0; k < 62; ++k) weights += std::to_string(k % 7) + "." + std::to_string(k) + "\r\n";
  files["WEIGHTS"] = weights;
  for (const char* history : {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4"}) files[history] = ".25\r\n-.5\r\n1.5E-05\r\n";
  files["ERRFUNC"] = "0\r\n.75\r\n.5\r\n";
  files["WEIGHTS0"] = weights;
  files["WEIGHTS7"] = weights;
  return files;
}

void writeAll(const Files& files) {
  for (const auto& [name, content] : files) WorkingFolder::write(name, content);
}

// Every file of the current folder with its content.
Files folderFiles() {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    files[entry.path().filename().string()] = WorkingFolder::contents(entry.path().string());
  }
  return files;
}

int run(const std::string& command) { return std::system(command.c_str()); }

class FolderArchiveTest : public testing::WorkingFolderTest {};

TEST_F(FolderArchiveTest, ExportThenImportIntoAnotherFolderGivesEveryFileByteForByte) {
  writeAll(runFiles());
  write("notes.txt", "the learner's own\n");
  const std::string archive = exportFolderArchive();
  std::filesystem::create_directory("other");
  std::filesystem::current_path("other");
  write("WEIGHTS3", "kept\r\n");
  const std::vector<std::string> names = importFolderArchive(archive);
  Files expected = runFiles();
  EXPECT_EQ(names.size(), expected.size());
  expected["WEIGHTS3"] = "kept\r\n";
  EXPECT_EQ(folderFiles(), expected);
}

TEST_F(FolderArchiveTest, ExportWritesTheFilesInTheirOrderAndTarUnpacksThemUnchanged) {
  writeAll(runFiles());
  write("archive.tar", exportFolderArchive());
  std::filesystem::create_directory("unpacked");
  ASSERT_EQ(run("tar tf archive.tar > listing && tar xf archive.tar -C unpacked"), 0);
  EXPECT_EQ(contents("listing"), "STATUS\nWEIGHTS\nGRAPHS1\nGRAPHS2\nGRAPHS3\nGRAPHS4\nERRFUNC\nWEIGHTS0\nWEIGHTS7\n");
  std::filesystem::current_path("unpacked");
  EXPECT_EQ(folderFiles(), runFiles());
}

TEST_F(FolderArchiveTest, AnArchiveMadeByTarIsTaken) {
  // Both ways a person packs a folder: the files by name, and the folder as "." (its own
  // entry first, then "./STATUS" and so on).
  const std::string made = std::filesystem::current_path().string() + "/made.tar";
  const std::vector<std::pair<std::string, std::string>> ways{
      {"STATUS WEIGHTS GRAPHS1 GRAPHS2 GRAPHS3 GRAPHS4 ERRFUNC WEIGHTS0", "by name"},
      {".", "as the folder"},
      {"--format=ustar .", "in the plain ustar format"},
  };
  Files files = runFiles();
  files.erase("WEIGHTS7");
  for (const auto& [command, way] : ways) {
    SCOPED_TRACE(way);
    {
      WorkingFolder source;
      writeAll(files);
      ASSERT_EQ(run("tar cf '" + made + "' " + command), 0);
    }
    WorkingFolder target;
    importFolderArchive(readArchiveFile(made));
    EXPECT_EQ(folderFiles(), files);
  }
}

TEST_F(FolderArchiveTest, AnUntrustedArchiveIsRefusedWholeNamingTheMember) {
  const Files good = runFiles();
  const std::string goodMembers = [&good] {
    std::string all;
    for (const auto& [name, content] : good) all += tarMember(name, content);
    return all;
  }();
  Files truncated = good;
  truncated["STATUS"] = "3,3,2\r\n";
  Files badWeights = good;
  badWeights["WEIGHTS7"] = "1\r\n2\r\nthree\r\n";
  Files badHistory = good;
  badHistory["ERRFUNC"] = "0\r\n1E+99\r\n";
  Files partial{{"STATUS", good.at("STATUS")}, {"WEIGHTS", good.at("WEIGHTS")}};
  const std::string cut = tarOf(good);

  struct Case {
    const char* what;
    std::string archive;
    std::string member;  // the name the refusal gives; empty for the archive as a whole
    std::string says;
  };
  const std::vector<Case> cases{
      {"an extra name", goodMembers + tarMember("notes.txt", "hello\n") + tarEnd(), "notes.txt", "not one of"},
      {"the journal's name", tarMember(".dendra-journal", "x") + goodMembers + tarEnd(), ".dendra-journal",
       "not one of"},
      {"a name in other letters", tarMember("status", "0,0,0,0,0,0,0\r\n") + tarEnd(), "status", "not one of"},
      {"a path up", tarMember("../STATUS", good.at("STATUS")) + tarEnd(), "../STATUS", "is a path"},
      {"an absolute path", tarMember("/tmp/STATUS", good.at("STATUS")) + tarEnd(), "/tmp/STATUS", "is a path"},
      {"a path into a folder", tarMember("sub/WEIGHTS1", good.at("WEIGHTS")) + tarEnd(), "sub/WEIGHTS1", "is a path"},
      {"a path in the prefix field", tarMember("WEIGHTS1", good.at("WEIGHTS"), '0', "..") + tarEnd(), "../WEIGHTS1",
       "is a path"},
      {"a symbolic link", tarMember("WEIGHTS1", "", '2') + tarEnd(), "WEIGHTS1", "symbolic link"},
      {"a hard link", tarMember("WEIGHTS1", "", '1') + tarEnd(), "WEIGHTS1", "hard link"},
      {"a folder", tarMember("WEIGHTS1", "", '5') + tarEnd(), "WEIGHTS1", "a folder"},
      {"a 10 MB file", tarMember("GRAPHS1", std::string(10 << 20, '1')) + tarEnd(), "GRAPHS1", "10485760 bytes"},
      {"a name twice", goodMembers + tarMember("WEIGHTS7", good.at("WEIGHTS")) + tarEnd(), "WEIGHTS7", "twice"},
      {"a truncated STATUS", tarOf(truncated), "STATUS", "Input past end"},
      {"a weight file with a word", tarOf(badWeights), "WEIGHTS7", "Bad file data"},
      {"a history number past single precision", tarOf(badHistory), "ERRFUNC", "Bad file data"},
      {"half the state", tarOf(partial), "GRAPHS1", "come together"},
      {"an archive cut inside a member", cut.substr(0, 13 * 512 + 50), "WEIGHTS", "cut short"},
      {"an archive without its end", goodMembers, "", "ends early"},
      {"a damaged header", goodMembers.substr(0, 1024) + std::string(512, 'x') + tarEnd(), "", "damaged"},
      {"no tar at all", "PK\x03\x04" + std::string(2000, 'z'), "", "no tar archive"},
      {"an empty file", "", "", "empty"},
      {"only the end marker", tarEnd(), "", "none of dendra's files"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingFolder folder;
    writeAll(good);
    write("WEIGHTS1", "mine\r\n");
    const Files before = folderFiles();
    try {
      importFolderArchive(c.archive);
      ADD_FAILURE() << "taken";
    } catch (const ArchiveRefused& refused) {
      EXPECT_EQ(refused.member(), c.member);
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
      if (!c.member.empty()) {
        EXPECT_TRUE(std::string(refused.what()).starts_with(c.member)) << refused.what();
      }
    }
    EXPECT_EQ(folderFiles(), before);
    EXPECT_FALSE(std::filesystem::exists("../STATUS"));
  }
}

TEST_F(FolderArchiveTest, AMemberNameCannotPutControlsInTheMessage) {
  try {
    (void)readFolderArchive(tarMember("\x1b]0;owned\x07", "x") + tarEnd());
    ADD_FAILURE() << "taken";
  } catch (const ArchiveRefused& refused) {
    EXPECT_EQ(refused.member(), "?]0;owned?");
  }
}

TEST_F(FolderArchiveTest, ExportTakesTheStateOnlyWhenWholeAndRefusesWhatIsNoFile) {
  // A folder whose state dendra would start afresh gives its weight files alone.
  Files files = runFiles();
  files.erase("GRAPHS3");
  writeAll(files);
  std::vector<std::string> names;
  for (const ArchiveMember& member : readFolderArchive(exportFolderArchive())) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"WEIGHTS0", "WEIGHTS7"}));

  ASSERT_EQ(::mkfifo("WEIGHTS4", 0600), 0);
  try {
    (void)exportFolderArchive();
    ADD_FAILURE() << "a FIFO exported";
  } catch (const ArchiveRefused& refused) {
    EXPECT_EQ(refused.member(), "WEIGHTS4");
  }

  WorkingFolder empty;
  write("notes.txt", "not dendra's\n");
  EXPECT_THROW((void)exportFolderArchive(), ArchiveRefused);
}

TEST_F(FolderArchiveTest, AStateWrittenByTheProgramLoadsTheSameAfterTheMove) {
  Network network;
  Counters counters;
  counters.patternNumber = 5;
  counters.trainingCycle = 812;
  counters.averageError = 0.0123f;
  writeFreshState(network);
  writeState(counters, network);
  Counters saved;
  Network savedNetwork;
  readState(saved, savedNetwork);
  const std::string archive = exportFolderArchive();

  WorkingFolder other;
  importFolderArchive(archive);
  Counters moved;
  Network movedNetwork;
  readState(moved, movedNetwork);
  EXPECT_EQ(moved, counters);
  EXPECT_EQ(movedNetwork.inputLayerWeight, savedNetwork.inputLayerWeight);
  EXPECT_EQ(movedNetwork.outputLayerWeight, savedNetwork.outputLayerWeight);
}

TEST_F(FolderArchiveTest, AnArchiveFileIsReadOnlyWhenItIsARegularFileOfBoundedSize) {
  EXPECT_THROW((void)readArchiveFile("missing.tar"), ArchiveRefused);
  ASSERT_EQ(::mkfifo("fifo.tar", 0600), 0);
  EXPECT_THROW((void)readArchiveFile("fifo.tar"), ArchiveRefused);  // and returns: no wait for a writer
  write("big.tar", "");
  ASSERT_EQ(::truncate("big.tar", static_cast<off_t>(archiveSizeLimit + 1)), 0);
  EXPECT_THROW((void)readArchiveFile("big.tar"), ArchiveRefused);
}

}  // namespace
}  // namespace tutor
