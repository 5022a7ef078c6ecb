// The kill test: a save of the state files killed at any instant leaves, once the next
// start has recovered the folder, the set before the save or the set after it, and no
// temporary file. Kills land at random moments and, where strace can inject a SIGKILL,
// at the entry of every file system call the save makes (every save point).
//
// Then what a kill cannot show, through strace: a rename that fails once the set counts as
// replaced, a set the next start cannot finish, and the order of the calls that makes each
// save durable (a kill leaves the page cache in place, so a missing sync passes the rest).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/working_folder.h"
#include "tutor/model/file_set.h"
#include "tutor/model/history_format.h"
#include "tutor/model/line_format.h"
#include "tutor/model/state_format.h"

extern char** environ;

namespace tutor {
namespace {

namespace fs = std::filesystem;

// What the folder holds: STATUS's cycle, the one value all 62 weights have, and the line
// count all five history files have.
struct Saved {
  int cycle;
  float weight;
  std::size_t lines;
  bool operator==(const Saved&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Saved& s) {
  return out << "{cycle " << s.cycle << ", weights " << s.weight << ", lines " << s.lines << "}";
}

constexpr Saved before{5, 5, 5};
struct Operation {
  const char* name;
  Saved after;
};
constexpr Operation operations[] = {{"save", {9, 9, 5}}, {"adopt", {0, 9, 0}}, {"train", {8, 9, 8}}};

void writeBefore() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  testing::WorkingFolder::write("STATUS", "3,5,0,0,0,0,0\r\n");
  std::string weights, history;
  for (int k = 0; k < 62; ++k) weights += "5\r\n";
  for (int k = 0; k < 5; ++k) history += ".5\r\n";
  testing::WorkingFolder::write("WEIGHTS", weights);
  for (std::string_view name : historyFileNames) testing::WorkingFolder::write(std::string(name), history);
}

// The folder as the next start sees it; empty when it is no consistent set at all.
std::optional<Saved> readFolder() {
  try {
    Saved saved{};
    Counters counters;
    NumberReader status("STATUS");
    readStatus(status, counters);
    saved.cycle = counters.trainingCycle;
    NumberReader weights("WEIGHTS");
    saved.weight = weights.readSingle();
    for (int k = 2; k <= 62; ++k) {
      if (weights.readSingle() != saved.weight) return std::nullopt;
    }
    if (!weights.atEnd()) return std::nullopt;
    std::optional<std::size_t> lines;
    for (std::string_view name : historyFileNames) {
      const std::string text = testing::WorkingFolder::contents(std::string(name));
      if (!text.empty() && !text.ends_with("\r\n")) return std::nullopt;
      std::size_t count = 0;
      for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++count;
      if (lines && *lines != count) return std::nullopt;
      lines = count;
    }
    saved.lines = *lines;
    return saved;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int staleFiles() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".dendra-new-") || name == journalFileName || name.find(".new") != std::string::npos) ++count;
  }
  return count;
}

pid_t spawn(const std::vector<std::string>& arguments, const char* output = nullptr) {
  std::vector<std::string> copy = arguments;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, output != nullptr ? output : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Exit status, or 128 + the signal.
int wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Tally {
  int trials = 0;
  int kills = 0;
  int inconsistent = 0;
  int stale = 0;
};

class KillTest : public testing::WorkingFolderTest {
 protected:
  // After the save ended (killed or not): the next start's recovery, then the check.
  void check(const Operation& operation, const std::string& how, bool killed) {
    ++tally_.trials;
    tally_.kills += killed;
    // As the start does: the set finished or cleared, then the history cut back to STATUS.
    recoverFileSets();
    try {
      Counters counters;
      NumberReader status("STATUS");
      readStatus(status, counters);
      reconcileHistory(counters);
    } catch (const std::exception&) {
    }
    const auto saved = readFolder();
    if (!saved || (*saved != before && *saved != operation.after)) {
      ++tally_.inconsistent;
      ADD_FAILURE() << operation.name << " killed " << how << ": "
                    << (saved ? ::testing::PrintToString(*saved) : std::string("no readable set"));
    }
    if (const int stale = staleFiles(); stale > 0) {
      tally_.stale += stale;
      ADD_FAILURE() << operation.name << " killed " << how << " left " << stale << " temporary files";
    }
  }
  std::string folder() const { return fs::current_path().string(); }

  static Tally tally_;
};

Tally KillTest::tally_;

TEST_F(KillTest, AKillAtARandomMomentLeavesTheOldSetOrTheNew) {
  std::mt19937 random(20261221);
  for (const Operation& operation : operations) {
    // How long one save takes from its start, to spread the kills over all of it.
    std::vector<long> took;
    for (int k = 0; k < 5; ++k) {
      writeBefore();
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(wait(spawn({STATE_SAVE_DRIVER, folder(), operation.name})), 0) << operation.name;
      took.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
      ASSERT_EQ(readFolder(), operation.after);
    }
    std::sort(took.begin(), took.end());
    long latest = took[2];
    // Until enough of them were killed before they could finish. A machine that is busier
    // while it measures than while it kills lets most saves finish: then the kills come sooner.
    const int killsBefore = tally_.kills;
    int blockKills = tally_.kills;
    for (int trial = 0; trial < 3000 && tally_.kills - killsBefore < 300; ++trial) {
      if (trial % 100 == 99) {
        if (tally_.kills - blockKills < 20) latest = std::max(latest * 2 / 3, 50L);
        blockKills = tally_.kills;
      }
      writeBefore();
      const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, latest)(random));
      const pid_t pid = spawn({STATE_SAVE_DRIVER, folder(), operation.name});
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(delay);
      ::kill(pid, SIGKILL);
      const bool killed = wait(pid) == 128 + SIGKILL;
      check(operation, "after " + std::to_string(delay.count()) + " us", killed);
    }
    EXPECT_GE(tally_.kills - killsBefore, 300) << operation.name;
  }
  std::cout << "random kills: " << tally_.trials << " trials, " << tally_.kills << " killed, " << tally_.inconsistent
            << " inconsistent sets, " << tally_.stale << " stale files\n";
}

// Each file system call of the save in turn gets a SIGKILL as it is entered.
TEST_F(KillTest, AKillAtEverySavePointLeavesTheOldSetOrTheNew) {
  // The leak checker of a sanitizer build refuses to run under a tracer.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
  const std::string calls = "chdir,openat,write,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,"
                            "ftruncate,fchmod,fchown,close,lseek,getdents64";
  writeBefore();
  const std::string log = (fs::temp_directory_path() / ("kill-test-" + std::to_string(::getpid()) + ".log")).string();
  const pid_t probe = spawn({"strace", "-qq", "-o", log, "-e", "trace=" + calls, STATE_SAVE_DRIVER, folder(), "save"});
  if (probe < 0 || wait(probe) != 0) GTEST_SKIP() << "strace is missing or may not trace here: no kill at each save point";

  const Tally start = tally_;
  for (const Operation& operation : operations) {
    writeBefore();
    ASSERT_EQ(wait(spawn({"strace", "-qq", "-o", log, "-e", "trace=" + calls, STATE_SAVE_DRIVER, folder(),
                          operation.name})),
              0);
    // Each call after the driver entered the folder: its name and which of its kind it is.
    std::vector<std::pair<std::string, int>> points;
    std::map<std::string, int> seen;
    bool inFolder = false;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      const std::string name = line.substr(0, line.find('('));
      if (name.empty() || name.find(' ') != std::string::npos) continue;
      const int occurrence = ++seen[name];
      if (name == "chdir") inFolder = true;
      if (inFolder && name != "chdir") points.emplace_back(name, occurrence);
    }
    ASSERT_GT(points.size(), 10u) << operation.name;
    for (const auto& [name, occurrence] : points) {
      writeBefore();
      const std::string inject = "inject=" + name + ":signal=SIGKILL:when=" + std::to_string(occurrence);
      const int status =
          wait(spawn({"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e", inject, STATE_SAVE_DRIVER,
                      folder(), operation.name}));
      check(operation, "entering " + name + " #" + std::to_string(occurrence), status != 0);
    }
  }
  fs::remove(log);
  std::cout << "save points: " << tally_.trials - start.trials << " trials, " << tally_.kills - start.kills
            << " killed, " << tally_.inconsistent - start.inconsistent << " inconsistent sets, "
            << tally_.stale - start.stale << " stale files\n";
}

bool straceWorks() {
  return wait(spawn({"strace", "-qq", "-o", "/dev/null", "-e", "trace=rename", "true"})) == 0;
}

std::string readText(const std::string& path) { return testing::WorkingFolder::contents(path); }

class InjectedFault : public testing::WorkingFolderTest {
 protected:
  void SetUp() override {
    // The leak checker of a sanitizer build refuses to run under a tracer.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
    errors_ = (fs::temp_directory_path() / ("fault-test-" + std::to_string(::getpid()) + ".err")).string();
  }
  void TearDown() override { fs::remove(errors_); }

  // The driver's operation with calls of `call` failing (EIO) as `when` says ("2", "2+");
  // its exit status, and its error output in errors().
  int withFailing(const std::string& call, const std::string& operation, const std::string& when) {
    return wait(spawn({"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                       "inject=" + call + ":error=EIO:when=" + when, STATE_SAVE_DRIVER, folder(), operation},
                      errors_.c_str()));
  }
  int withFailingRenames(const std::string& operation, const std::string& when) {
    return withFailing("rename", operation, when);
  }
  int run(const std::string& operation) {
    return wait(spawn({STATE_SAVE_DRIVER, folder(), operation}, errors_.c_str()));
  }
  std::string errors() const { return readText(errors_); }
  std::string folder() const { return fs::current_path().string(); }

  std::string errors_;
};

// Keys 7 to 9 with a rename failing after the journal stands, then a training run. The
// program may not run on with half a set: the next save would finish it over the run's
// history. A rename that fails once is tried again; one that keeps failing stops the
// program, and the next start finishes the set before anything is read.
TEST_F(InjectedFault, ASetThatFailsAfterItsJournalIsFinishedBeforeTheProgramRunsOn) {
  struct Case {
    const char* when;
    int status;   // of the adopt-then-train run
    Saved after;  // once the next start has recovered
  };
  const Case cases[] = {
      {"2", 0, {8, 9, 3}},   // the second try renames: the run's three lines stand on the empty history
      {"2+", 3, {0, 9, 0}},  // stopped before training: the start finishes the adopted set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    writeBefore();
    EXPECT_EQ(withFailingRenames("adopt-then-train", c.when), c.status) << errors();
    if (c.status == 3) {
      EXPECT_NE(errors().find("start dendra again"), std::string::npos) << errors();
    }
    ASSERT_EQ(run("start"), 0) << errors();
    EXPECT_EQ(readFolder(), c.after);
    EXPECT_EQ(staleFiles(), 0);
  }
}

// A journal whose set cannot be finished at the start does not jam the folder: the start
// says which file and what to do, sets it aside, goes on with the files as they are, and
// the next save works.
TEST_F(InjectedFault, AJournalTheStartCannotFinishIsSetAsideAndSaidSo) {
  writeBefore();
  ASSERT_EQ(withFailingRenames("adopt", "2+"), 3) << errors();
  ASSERT_TRUE(fs::exists(journalFileName));
  EXPECT_EQ(withFailingRenames("start", "1"), 0) << errors();
  const std::string said = errors();
  EXPECT_NE(said.find(".dendra-journal"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot be finished"), std::string::npos) << said;
  EXPECT_NE(said.find(std::string(unfinishedJournalName)), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(journalFileName));
  EXPECT_TRUE(fs::exists(unfinishedJournalName));
  EXPECT_EQ(readFolder(), before);
  ASSERT_EQ(run("save"), 0) << errors();
  EXPECT_EQ(readFolder(), operations[0].after);
}

// A folder that the system cannot say reached the disk is a failed save, not a done one:
// before the journal stands it is undone, after it finished (once more) or the program
// stops for the next start to finish it.
TEST_F(InjectedFault, AFolderSyncThatFailsIsAFailedSave) {
  struct Case {
    const char* operation;
    const char* when;  // which fsync fails
    int status;
    Saved after;  // once the next start has recovered
  };
  // The saves' fsyncs: each temporary (STATUS, WEIGHTS, the journal), the journal's folder,
  // the renames' folder; for a weight file, the file and its folder.
  const Case cases[] = {
      {"weights", "2", 1, before},
      {"save", "4", 1, before},
      {"save", "5", 0, operations[0].after},
      {"save", "5+", 3, operations[0].after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " fsync " + c.when);
    writeBefore();
    EXPECT_EQ(withFailing("fsync", c.operation, c.when), c.status) << errors();
    ASSERT_EQ(run("start"), 0) << errors();
    EXPECT_EQ(readFolder(), c.after);
    EXPECT_EQ(staleFiles(), 0);
  }
}

// One call of a save as strace shows it: its name, the file a descriptor names (-y), the
// quoted names it was given.
struct Call {
  std::string name;
  std::string file;
  std::vector<std::string> names;
};

std::vector<Call> readCalls(const std::string& log) {
  std::vector<Call> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos || line.find(' ') < open) continue;
    Call call{line.substr(0, open), "", {}};
    if (line[open + 1] >= '0' && line[open + 1] <= '9') {
      const std::size_t from = line.find('<', open);
      const std::size_t to = line.find('>', from);
      if (from != std::string::npos && to != std::string::npos) call.file = line.substr(from + 1, to - from - 1);
    }
    for (std::size_t at = line.find('"', open); at != std::string::npos && at < line.find(") = ");) {
      const std::size_t end = line.find('"', at + 1);
      call.names.push_back(line.substr(at + 1, end - at - 1));
      at = line.find('"', end + 1);
    }
    calls.push_back(call);
  }
  return calls;
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Every kind of save, call by call: each temporary written and synced; then the journal
// (itself a synced temporary) renamed into place and the folder synced; then the renames;
// then the folder synced; then the journal removed. A save of one file: written, synced,
// renamed, the folder synced.
TEST_F(InjectedFault, EverySaveSyncsEachFileAndTheFolderInItsTurn) {
  const std::string log = (fs::temp_directory_path() / ("order-" + std::to_string(::getpid()) + ".log")).string();
  const std::string folderPath = fs::canonical(".").string();
  for (const char* operation : {"save", "adopt", "train", "weights"}) {
    SCOPED_TRACE(operation);
    writeBefore();
    ASSERT_EQ(wait(spawn({"strace", "-y", "-qq", "-o", log, "-e", "trace=write,fsync,fdatasync,rename,unlink",
                          STATE_SAVE_DRIVER, folder(), operation})),
              0);
    const std::vector<Call> calls = readCalls(log);
    std::map<std::string, std::size_t> lastWrite, synced;
    std::vector<std::size_t> folderSyncs;
    std::vector<std::pair<std::size_t, Call>> renames;
    std::optional<std::size_t> journal, journalRemoved;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Call& call = calls[i];
      if (call.name == "write") lastWrite[baseName(call.file)] = i;
      if (call.name == "fsync" || call.name == "fdatasync") {
        if (call.file == folderPath) {
          folderSyncs.push_back(i);
        } else {
          synced[baseName(call.file)] = i;
        }
      }
      if (call.name == "rename" && call.names.size() == 2) {
        if (call.names[1] == journalFileName) {
          journal = i;
          EXPECT_TRUE(synced.contains(call.names[0]) && lastWrite.contains(call.names[0]) &&
                      lastWrite[call.names[0]] < synced[call.names[0]])
              << "the journal is not written and synced before it is renamed into place";
        } else {
          renames.emplace_back(i, call);
        }
      }
      if (call.name == "unlink" && call.names.size() == 1 && call.names[0] == journalFileName) journalRemoved = i;
    }
    ASSERT_FALSE(renames.empty());
    const auto folderSyncBetween = [&](std::size_t from, std::size_t to) {
      return std::any_of(folderSyncs.begin(), folderSyncs.end(), [&](std::size_t i) { return from < i && i < to; });
    };
    // The point from which the set counts as replaced: the journal's rename, or for one
    // file its own rename.
    const std::size_t commit = journal.value_or(renames.front().first);
    for (const auto& [at, call] : renames) {
      const std::string& temporary = call.names[0];
      SCOPED_TRACE(temporary);
      ASSERT_TRUE(synced.contains(temporary)) << "never synced";
      EXPECT_LT(synced[temporary], commit);
      if (lastWrite.contains(temporary)) {
        EXPECT_LT(lastWrite[temporary], synced[temporary]);
      }
    }
    const std::size_t lastRename = renames.back().first;
    if (journal) {
      SCOPED_TRACE("the set of " + std::to_string(renames.size()));
      EXPECT_NE(std::string(operation), "weights");
      ASSERT_TRUE(journalRemoved.has_value());
      EXPECT_TRUE(folderSyncBetween(*journal, renames.front().first)) << "the journal's folder is not synced";
      EXPECT_TRUE(folderSyncBetween(lastRename, *journalRemoved)) << "the renames' folder is not synced";
      EXPECT_GT(*journalRemoved, lastRename);
    } else {
      EXPECT_EQ(std::string(operation), "weights");
      EXPECT_TRUE(folderSyncBetween(lastRename, calls.size())) << "the folder is not synced after the rename";
    }
  }
  fs::remove(log);
}

}  // namespace
}  // namespace tutor
