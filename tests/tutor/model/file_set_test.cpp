// Sets of files replaced together, what a crash leaves and how the next start deals with
// it, the history cut back to STATUS, and the one-instance lock.

#include "tutor/model/file_set.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/failure.h"
#include "support/working_folder.h"
#include "tutor/model/folder_lock.h"
#include "tutor/model/history_format.h"
#include "tutor/model/line_format.h"
#include "tutor/model/state_format.h"

namespace tutor {
namespace {

using console::Failure;

class FileSetTest : public testing::WorkingFolderTest {};

TEST_F(FileSetTest, CommitReplacesEveryFileAndLeavesNothingElse) {
  write("A", "old a\r\n");
  write("B", "old b\r\n");
  FileSet set;
  set.add("A").writeLine("new a");
  set.add("B").writeLine("new b");
  set.add("C");
  set.commit();
  EXPECT_EQ(contents("A"), "new a\r\n");
  EXPECT_EQ(contents("B"), "new b\r\n");
  EXPECT_EQ(contents("C"), "");
  EXPECT_EQ(fileCount(), 3u);
}

TEST_F(FileSetTest, AFileThatMayNotBeReplacedStopsTheWholeSetBeforeAnythingChanges) {
  write("A", "old a\r\n");
  write("B", "old b\r\n");
  ::chmod("B", 0444);
  EXPECT_THROW(
      {
        FileSet set;
        set.add("A").writeLine("new a");
        set.add("B").writeLine("new b");
        set.commit();
      },
      Failure);
  EXPECT_EQ(contents("A"), "old a\r\n");
  EXPECT_EQ(contents("B"), "old b\r\n");
  EXPECT_EQ(fileCount(), 2u);
}

// What a crash leaves: temporary files beside the old ones, and the journal once the set
// counts as replaced. The next start finishes a journalled set and removes the rest.
TEST_F(FileSetTest, RecoveryFinishesAJournalledSetAndRemovesWhatAnUnfinishedOneLeft) {
  write("STATUS", "old\r\n");
  write("WEIGHTS", "new weights\r\n");  // renamed before the crash
  write(".dendra-new-STATUS-a1B2c3", "new\r\n");
  const std::string journal = std::string("dendra journal 1\0", 17) + ".dendra-new-STATUS-a1B2c3" + '\0' +
                              "STATUS" + '\0' + ".dendra-new-WEIGHTS-x9Y8z7" + '\0' + "WEIGHTS" + '\0' + '\0';
  write(std::string(journalFileName), journal);
  write(".dendra-new-GRAPHS1-qqqqqq", "of a set that never counted\r\n");
  write("ERRFUNC.new4242", "an older version's temporary\r\n");
  const char* theUsers[] = {"WEIGHTS.newer", "NOTES.new12", "STATUS.new", ".dendra-lock"};
  for (const char* name : theUsers) write(name, "mine\r\n");

  recoverFileSets();
  EXPECT_EQ(contents("STATUS"), "new\r\n");
  EXPECT_EQ(contents("WEIGHTS"), "new weights\r\n");
  EXPECT_FALSE(exists(std::string(journalFileName)));
  EXPECT_FALSE(exists(".dendra-new-GRAPHS1-qqqqqq"));
  EXPECT_FALSE(exists("ERRFUNC.new4242"));
  for (const char* name : theUsers) EXPECT_EQ(contents(name), "mine\r\n") << name;
  EXPECT_EQ(fileCount(), 2u + std::size(theUsers));
}

// Once the journal stands the set counts as replaced: a rename that fails after it, and
// again on the second try, stops the program (no console::Failure, which the error trap
// would route and the program run on) and leaves the journal and the temporaries for the
// next start to finish.
TEST_F(FileSetTest, ARenameThatFailsAfterTheJournalStopsForTheNextStartToFinish) {
  write("STATUS", "old a\r\n");
  write("WEIGHTS", "old b\r\n");
  {
    FileSet set;
    set.add("STATUS").writeLine("new a");
    set.add("WEIGHTS").writeLine("new b");
    std::filesystem::remove("WEIGHTS");
    std::filesystem::create_directories("WEIGHTS/in the way");
    EXPECT_THROW(set.commit(), UnfinishedSet);
  }
  EXPECT_EQ(contents("STATUS"), "new a\r\n");
  EXPECT_TRUE(exists(std::string(journalFileName)));
  std::filesystem::remove_all("WEIGHTS");
  EXPECT_TRUE(recoverFileSets().empty());
  EXPECT_EQ(contents("STATUS"), "new a\r\n");
  EXPECT_EQ(contents("WEIGHTS"), "new b\r\n");
  EXPECT_EQ(fileCount(), 2u);
}

// A journal that is not whole comes from no save: it renames nothing and is set aside.
TEST_F(FileSetTest, ADamagedJournalRenamesNothing) {
  write("STATUS", "old\r\n");
  write(".dendra-new-STATUS-a1B2c3", "new\r\n");
  write(std::string(journalFileName), std::string("dendra journal 1\0", 17) + ".dendra-new-STATUS-a1B2c3" + '\0');
  const auto notices = recoverFileSets();
  EXPECT_EQ(contents("STATUS"), "old\r\n");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("not whole"), std::string::npos) << notices[0];
  EXPECT_TRUE(exists(std::string(refusedJournalName)));
  EXPECT_EQ(fileCount(), 2u);
}

// A folder from someone else may hold a journal of its own making. One that names anything
// but this folder's own files, each temporary beside its file under this program's name
// for it, renames nothing: it is set aside, the start says so, and the old set stands.
TEST_F(FileSetTest, APlantedJournalThatNamesAnythingElseRenamesNothing) {
  namespace fs = std::filesystem;
  const fs::path outside = fs::current_path().parent_path() / ("dendra-outside-" + std::to_string(::getpid()));
  const std::string up = "../" + outside.filename().string() + "/";
  struct Case {
    const char* what;
    std::string temporary;
    std::string target;
  };
  const Case cases[] = {
      {"a target up and out", ".dendra-new-victim-a1B2c3", up + "victim"},
      {"an absolute target", ".dendra-new-victim-a1B2c3", (outside / "victim").string()},
      {"a temporary in another folder", (outside / ".dendra-new-STATUS-a1B2c3").string(), "STATUS"},
      {"a temporary up and out", up + ".dendra-new-STATUS-a1B2c3", "STATUS"},
      {"a target that is no file of dendra's", ".dendra-new-.bashrc-a1B2c3", ".bashrc"},
      {"another file's temporary", ".dendra-new-WEIGHTS-a1B2c3", "STATUS"},
      {"a temporary not named as dendra names them", ".dendra-new-STATUS-a1B2c3.x", "STATUS"},
      {"a state file that links out", (outside / ".dendra-new-victim-a1B2c3").string(), "GRAPHS1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fs::remove_all(outside);
    fs::create_directories(outside);
    write((outside / "victim").string(), "precious\r\n");
    write((outside / ".dendra-new-STATUS-a1B2c3").string(), "planted\r\n");
    write((outside / ".dendra-new-victim-a1B2c3").string(), "planted\r\n");
    write("STATUS", "old\r\n");
    fs::create_symlink(outside / "victim", "GRAPHS1");
    for (const char* name : {".dendra-new-victim-a1B2c3", ".dendra-new-.bashrc-a1B2c3", ".dendra-new-WEIGHTS-a1B2c3",
                             ".dendra-new-STATUS-a1B2c3.x"}) {
      write(name, "planted\r\n");
    }
    write(std::string(journalFileName), std::string("dendra journal 1\0", 17) + c.temporary + '\0' + c.target + '\0' +
                                            '\0');

    const auto notices = recoverFileSets();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("refused the journal .dendra-journal"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(std::string(refusedJournalName)), std::string::npos) << notices[0];
    EXPECT_EQ(contents((outside / "victim").string()), "precious\r\n");
    EXPECT_EQ(contents((outside / ".dendra-new-STATUS-a1B2c3").string()), "planted\r\n");
    EXPECT_EQ(contents((outside / ".dendra-new-victim-a1B2c3").string()), "planted\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 3);
    EXPECT_EQ(contents("STATUS"), "old\r\n");
    EXPECT_FALSE(exists(".bashrc"));
    EXPECT_TRUE(fs::is_symlink("GRAPHS1"));
    EXPECT_FALSE(exists(std::string(journalFileName)));
    EXPECT_TRUE(exists(std::string(refusedJournalName)));
  }
  fs::remove_all(outside);
}

// A link inside the folder is this folder's own file: a journal through it is finished.
TEST_F(FileSetTest, AJournalThroughALinkInsideTheFolderIsFinished) {
  std::filesystem::create_directory("keep");
  write("keep/STATUS.real", "old\r\n");
  std::filesystem::create_symlink("keep/STATUS.real", "STATUS");
  {
    FileSet set;
    set.add("STATUS").writeLine("new");
    set.commit();
  }
  EXPECT_EQ(contents("keep/STATUS.real"), "new\r\n");
  write("keep/.dendra-new-STATUS.real-a1B2c3", "newer\r\n");
  write(std::string(journalFileName), std::string("dendra journal 1\0", 17) + "keep/.dendra-new-STATUS.real-a1B2c3" +
                                          '\0' + "STATUS" + '\0' + '\0');
  EXPECT_TRUE(recoverFileSets().empty());
  EXPECT_TRUE(std::filesystem::is_symlink("STATUS"));
  EXPECT_EQ(contents("keep/STATUS.real"), "newer\r\n");
  EXPECT_FALSE(exists(std::string(journalFileName)));
}

// One line per cycle that STATUS records, at most 1000, and no torn line at the end.
TEST_F(FileSetTest, HistoryIsCutBackToWhatStatusRecords) {
  const auto lines = [](int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += std::to_string(k) + "\r\n";
    return text;
  };
  struct Case {
    int trainingCycle;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {3, lines(5), lines(3)},                  // lines of cycles no save recorded
      {0, lines(2), ""},                        // a fresh state
      {7, lines(4), lines(4)},                  // shorter stays
      {4, lines(4) + "3.8", lines(4)},          // a torn last line
      {9, lines(2) + "3.8", lines(2)},
      {32001, lines(1000), lines(1000)},        // past the limit: 1000
      {1500, lines(1002), lines(1000)},
      {2, "1\n2\n3\n", "1\n2\n"},               // line ends without CR count too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trainingCycle);
    for (std::string_view name : historyFileNames) write(std::string(name), c.before);
    Counters counters;
    counters.trainingCycle = static_cast<std::int16_t>(c.trainingCycle);
    counters.patternNumber = 3;
    reconcileHistory(counters);
    for (std::string_view name : historyFileNames) EXPECT_EQ(contents(std::string(name)), c.after) << name;
  }
}

// A second dendra in the folder learns which process works there; a lock whose process
// is gone, however it went, does not count.
TEST_F(FileSetTest, TheFolderLockNamesItsHolderAndDiesWithIt) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    pid_t ignored = 0;
    auto lock = FolderLock::take(ignored);
    const char byte = lock ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    ::pause();
    std::_Exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  pid_t holder = 0;
  EXPECT_FALSE(FolderLock::take(holder).has_value());
  EXPECT_EQ(holder, child);
  EXPECT_NE(describeProcess(holder).find("process " + std::to_string(child)), std::string::npos);

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(exists(std::string(lockFileName)));
  auto lock = FolderLock::take(holder);
  EXPECT_TRUE(lock.has_value());
  ::close(ready[0]);
  ::close(ready[1]);
}

// The lock file names its holder alone, whatever longer number an earlier one left.
TEST_F(FileSetTest, TheLockFileHoldsItsHoldersNumberAlone) {
  write(std::string(lockFileName), "4194304999\n");
  pid_t holder = 0;
  auto lock = FolderLock::take(holder);
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(contents(std::string(lockFileName)), std::to_string(::getpid()) + "\n");
}

// A lock file that dendra did not make is not written into: a hard link to someone's file
// would be cut to the process id, a link followed, a FIFO waited on.
TEST_F(FileSetTest, ALockFileThatIsNotDendrasOwnIsRefusedAndLeftAsItIs) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*plant)();
  };
  const Case cases[] = {
      {"a hard link", [] { ASSERT_EQ(::link("mine", ".dendra-lock"), 0); }},
      {"a symbolic link", [] { fs::create_symlink("mine", ".dendra-lock"); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(".dendra-lock", 0600), 0); }},
      {"a folder", [] { fs::create_directory(".dendra-lock"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    write("mine", "precious\r\n");
    c.plant();
    pid_t holder = 0;
    try {
      FolderLock::take(holder);
      ADD_FAILURE() << "the lock was taken";
    } catch (const Failure& failure) {
      EXPECT_NE(failure.place().find(".dendra-lock"), std::string::npos) << failure.place();
    }
    EXPECT_EQ(contents("mine"), "precious\r\n");
    EXPECT_EQ(fileCount(), 2u);
  }
}

// A link among the state files leads only to a regular file inside the folder: the start
// does not cut a history that lives elsewhere.
TEST_F(FileSetTest, HistoryOutsideTheFolderIsNotCut) {
  namespace fs = std::filesystem;
  const fs::path outside = fs::current_path().parent_path() / ("dendra-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  write((outside / "notes").string(), "1\r\n2\r\n3\r\n");
  fs::create_symlink(outside / "notes", "GRAPHS1");
  fs::create_directory("keep");
  write("keep/GRAPHS2", "1\r\n2\r\n3\r\n");
  fs::create_symlink("keep/GRAPHS2", "GRAPHS2");
  Counters counters;
  counters.trainingCycle = 1;
  reconcileHistory(counters);
  EXPECT_EQ(contents((outside / "notes").string()), "1\r\n2\r\n3\r\n");
  EXPECT_EQ(contents("keep/GRAPHS2"), "1\r\n");
  fs::remove_all(outside);
}

// A real full disk, where a tmpfs can be mounted (root): a save that does not fit leaves
// the old set and no temporary; an append that fits only in part is taken back whole.
TEST(FullDisk, NothingTornNothingHalfSaved) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: no tmpfs to fill (the append test with a file size limit stands in)";
  char pattern[] = "/tmp/dendra-full-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string mount = pattern;
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    ::rmdir(mount.c_str());
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(mount);
  {
    testing::WorkingFolder::write("STATUS", "3,5,0,0,0,0,0\r\n");
    testing::WorkingFolder::write("WEIGHTS", "old\r\n");
    // A history whose next line crosses into a page the disk no longer has.
    testing::WorkingFolder::write("GRAPHS1", std::string(4094 - 2, '1') + "\r\n");
    {
      std::ofstream filler("filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    AppendedFile history;
    history.open("GRAPHS1");
    EXPECT_THROW(history.appendLine("3.834837"), Failure);
    EXPECT_EQ(std::filesystem::file_size("GRAPHS1"), 4094u);

    Network network;
    Counters counters;
    counters.trainingCycle = 9;
    EXPECT_THROW(writeState(counters, network), Failure);
    EXPECT_EQ(testing::WorkingFolder::contents("STATUS"), "3,5,0,0,0,0,0\r\n");
    EXPECT_EQ(testing::WorkingFolder::contents("WEIGHTS"), "old\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".dendra-")) << entry.path();
    }
  }
  std::filesystem::current_path(previous);
  ::umount(mount.c_str());
  ::rmdir(mount.c_str());
}

}  // namespace
}  // namespace tutor
