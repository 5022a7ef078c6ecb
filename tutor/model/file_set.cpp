#include "tutor/model/file_set.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "console/failure.h"
#include "console/input_file.h"
#include "tutor/model/state_format.h"

namespace tutor {

namespace {

constexpr std::string_view journalHeader = "dendra journal 1";

// A name a journal may replace: a state file or a weight file.
bool isOwnFileName(std::string_view name) {
  if (name.size() == 8 && name.starts_with("WEIGHTS") && name[7] >= '0' && name[7] <= '9') return true;
  for (std::string_view known : stateFileNames) {
    if (name == known) return true;
  }
  return false;
}

// A replaced file's temporary of an older version of the program: NAME.new<process id>.
bool isOldTemporary(std::string_view name) {
  std::string_view stem = name.substr(0, name.find(".new"));
  if (stem.size() == name.size()) return false;
  std::string_view digits = name.substr(stem.size() + 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return isOwnFileName(stem);
}

// The temporary ReplacedFile makes for `target`: its stem and six letters or digits.
bool isTemporaryOf(const std::string& temporary, const std::string& target) {
  const std::string stem = temporaryStem(target);
  if (temporary.size() != stem.size() + 6 || !temporary.starts_with(stem)) return false;
  for (std::size_t i = stem.size(); i < temporary.size(); ++i) {
    const char c = temporary[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

struct Rename {
  std::string temporary;
  std::string target;
};

// The renames a journal asks for, each checked; a journal that is not whole, or names
// anything but this folder's own files, throws a description of what it names.
std::vector<Rename> readJournal() {
  struct stat status {};
  if (::lstat(std::string(journalFileName).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    throw std::runtime_error("it is no regular file");
  const console::InputFile opened = console::openInputFile(std::string(journalFileName));
  if (opened.file == nullptr) throw std::runtime_error("it cannot be read");
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, opened.file)) > 0 && text.size() <= 65536;) {
    text.append(chunk, got);
  }
  std::fclose(opened.file);
  // header NUL, then temporary NUL target NUL ..., then an empty field. It is written whole
  // or not at all, so only a hand makes one that is not.
  std::vector<std::string> fields;
  for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(text.substr(start, end - start));
  }
  if (text.size() > 65536 || fields.size() < 2 || fields.front() != journalHeader || !fields.back().empty() ||
      fields.size() % 2 != 0) {
    throw std::runtime_error("it is not whole");
  }
  std::vector<Rename> renames;
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
    const std::string& temporary = fields[i];
    const std::string& name = fields[i + 1];
    if (!isOwnFileName(name)) throw std::runtime_error("it names " + name + ", no file of dendra's");
    std::string target;
    try {
      target = writableTarget(name);
    } catch (const console::Failure& refused) {
      throw std::runtime_error(std::string("it names ") + refused.what());
    }
    if (!isTemporaryOf(temporary, target))
      throw std::runtime_error("it names " + temporary + ", no temporary file of " + name);
    renames.push_back({temporary, target});
  }
  return renames;
}

// Sets the journal aside under `name` and says so.
std::string setAside(std::string_view name) {
  if (::rename(std::string(journalFileName).c_str(), std::string(name).c_str()) == 0) {
    try {
      syncFolderOf(std::string(name));
    } catch (const console::Failure&) {
    }
    return "it is kept as " + std::string(name);
  }
  return "it could not be set aside (" + std::string(std::strerror(errno)) + "): nothing can be saved here until " +
         std::string(journalFileName) + " is removed";
}

// Renames what is still waiting; a temporary that is gone was renamed already. What the
// user should know is added to `notices`.
void rollForward(std::vector<std::string>& notices) {
  struct stat status {};
  if (::lstat(std::string(journalFileName).c_str(), &status) != 0) return;
  std::vector<Rename> renames;
  try {
    renames = readJournal();
  } catch (const std::runtime_error& refused) {
    notices.push_back("dendra: refused the journal " + std::string(journalFileName) + " in this folder: " +
                      refused.what() + ". Nothing was renamed, and " + setAside(refusedJournalName) + ".");
    return;
  }
  try {
    std::set<std::string> folders;
    for (const Rename& rename : renames) {
      if (::lstat(rename.temporary.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        if (::rename(rename.temporary.c_str(), rename.target.c_str()) != 0) {
          throw console::Failure(console::Failure::Kind::file, "Path/File access error",
                                 "replace " + rename.target + " (" + std::strerror(errno) + ")");
        }
        folders.insert(folderOf(rename.target));
      }
    }
    for (const std::string& folder : folders) syncFolderOf(folder + "/");
  } catch (const console::Failure& failure) {
    notices.push_back("dendra: the last save, which " + std::string(journalFileName) + " records, cannot be finished: " +
                      failure.what() + ". dendra goes on with the files as they are; " +
                      setAside(unfinishedJournalName) + ". Mend the cause, then remove it.");
    return;
  }
  ::unlink(std::string(journalFileName).c_str());
  try {
    syncFolderOf(std::string(journalFileName));
  } catch (const console::Failure&) {
    // The journal that may come back names temporaries that are gone: it renames nothing.
  }
}

void removeStaleTemporaries() {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.starts_with(temporaryPrefix) || isOldTemporary(name)) stale.push_back(name);
  }
  ::closedir(folder);
  bool removed = false;
  for (const std::string& name : stale) {
    if (::unlink(name.c_str()) == 0) removed = true;
  }
  try {
    if (removed) syncFolderOf(stale.front());
  } catch (const console::Failure&) {
    // Left-overs that come back after a crash are removed again at the next start.
  }
}

}  // namespace

ReplacedFile& FileSet::add(std::string name) {
  files_.push_back(std::make_unique<ReplacedFile>(std::move(name)));
  return *files_.back();
}

void FileSet::commit() {
  for (auto& file : files_) file->finish();
  std::string journal(journalHeader);
  journal += '\0';
  for (const auto& file : files_) {
    journal += file->temporary();
    journal += '\0';
    journal += file->name();
    journal += '\0';
  }
  journal += '\0';
  ReplacedFile record{std::string(journalFileName)};
  record.write(journal);
  record.install(false);
  try {
    syncFolderOf(std::string(journalFileName));
  } catch (const console::Failure&) {
    // Not known to be on the disk: undone, and the temporaries go with the old set standing.
    ::unlink(std::string(journalFileName).c_str());
    throw;
  }
  // The set counts as replaced from here: it is finished, or the program stops for the
  // next start to finish it.
  for (auto& file : files_) file->journalled();
  std::string trouble;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    trouble.clear();
    std::set<std::string> folders;
    try {
      for (auto& file : files_) {
        file->install(false);
        folders.insert(folderOf(file->target()));
      }
      for (const std::string& folder : folders) syncFolderOf(folder + "/");
      break;
    } catch (const console::Failure& failure) {
      trouble = failure.what();
    }
  }
  if (!trouble.empty()) {
    throw UnfinishedSet("dendra stopped: a save could not be finished (" + trouble + "); start dendra again in " +
                        "this folder to finish it");
  }
  // Should the removal not reach the disk, the journal that comes back names temporaries
  // that are gone, which renames nothing.
  ::unlink(std::string(journalFileName).c_str());
}

std::vector<std::string> recoverFileSets() {
  std::vector<std::string> notices;
  rollForward(notices);
  removeStaleTemporaries();
  return notices;
}

}  // namespace tutor
