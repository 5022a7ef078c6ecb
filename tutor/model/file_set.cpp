#include "tutor/model/file_set.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "console/failure.h"
#include "console/input_file.h"
#include "tutor/model/state_format.h"

namespace tutor {

namespace {

constexpr std::string_view journalHeader = "dendra journal 1";

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTemporary(const std::string& path) { return baseName(path).starts_with(temporaryPrefix); }

// A replaced file's temporary of an older version of the program: NAME.new<process id>.
bool isOldTemporary(std::string_view name) {
  std::string_view stem = name.substr(0, name.find(".new"));
  if (stem.size() == name.size()) return false;
  std::string_view digits = name.substr(stem.size() + 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  if (stem.size() == 8 && stem.starts_with("WEIGHTS") && stem[7] >= '0' && stem[7] <= '9') return true;
  for (std::string_view known : stateFileNames) {
    if (stem == known) return true;
  }
  return false;
}

// The pairs of a journal: temporary file, file it replaces. Empty for a journal that is
// not whole (it is written whole or not at all, so only a hand could make one).
std::vector<std::pair<std::string, std::string>> readJournal() {
  std::vector<std::pair<std::string, std::string>> pairs;
  const console::InputFile opened = console::openInputFile(std::string(journalFileName));
  if (opened.file == nullptr) return pairs;
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, opened.file)) > 0 && text.size() < 65536;) {
    text.append(chunk, got);
  }
  std::fclose(opened.file);
  // header NUL, then temporary NUL target NUL ..., then an empty field.
  std::vector<std::string> fields;
  for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(text.substr(start, end - start));
  }
  if (fields.size() < 2 || fields.front() != journalHeader || !fields.back().empty() || fields.size() % 2 != 0) {
    return {};
  }
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
    if (!isTemporary(fields[i]) || fields[i + 1].empty()) return {};
    pairs.emplace_back(fields[i], fields[i + 1]);
  }
  return pairs;
}

// Renames what is still waiting; a temporary that is gone was renamed already.
void rollForward() {
  struct stat status {};
  if (::lstat(std::string(journalFileName).c_str(), &status) != 0) return;
  std::set<std::string> folders;
  for (const auto& [temporary, target] : readJournal()) {
    if (::lstat(temporary.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      if (::rename(temporary.c_str(), target.c_str()) != 0)
        throw console::Failure(console::Failure::Kind::file, "Path/File access error", "replace " + target);
      folders.insert(folderOf(target));
    }
  }
  for (const std::string& folder : folders) syncFolderOf(folder + "/");
  ::unlink(std::string(journalFileName).c_str());
  syncFolderOf(std::string(journalFileName));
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
  for (const std::string& name : stale) ::unlink(name.c_str());
  if (!stale.empty()) syncFolderOf(stale.front());
}

}  // namespace

ReplacedFile& FileSet::add(std::string name) {
  files_.push_back(std::make_unique<ReplacedFile>(std::move(name)));
  return *files_.back();
}

void FileSet::commit() {
  // A set that an earlier failure left half renamed is finished before this one starts.
  rollForward();
  for (auto& file : files_) file->finish();
  std::string journal(journalHeader);
  journal += '\0';
  for (const auto& file : files_) {
    journal += file->temporary();
    journal += '\0';
    journal += file->target();
    journal += '\0';
  }
  journal += '\0';
  ReplacedFile record{std::string(journalFileName)};
  record.write(journal);
  record.commit();
  // The set counts as replaced from here: what fails now is finished by the journal.
  for (auto& file : files_) file->journalled();
  std::set<std::string> folders;
  for (auto& file : files_) {
    file->install(false);
    folders.insert(folderOf(file->target()));
  }
  for (const std::string& folder : folders) syncFolderOf(folder + "/");
  // Should the removal not reach the disk, the journal that comes back names temporaries
  // that are gone, which renames nothing.
  ::unlink(std::string(journalFileName).c_str());
}

void recoverFileSets() {
  rollForward();
  removeStaleTemporaries();
}

}  // namespace tutor
