// The page's folder archive: export, import and the teacher's weight file, through the same
// checks and file sets as `dendra --export` and `--import`. The page puts a folder's files
// into this module's memory, calls one of these, and keeps what it leaves there. A function
// marked used is one the module exports to the page's script.

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "tutor/model/file_set.h"
#include "tutor/model/folder_archive.h"
#include "tutor/model/line_format.h"

namespace {

// The answer to the page: empty when it went well, else the message to show.
std::string answer;

const char* answered(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

bool enter(const char* folder) {
  // New files as a shell's usual mask makes them: the module starts with one that takes
  // every permission away.
  ::umask(022);
  if (::chdir(folder) == 0) return true;
  answered("the page's folder is not there");
  return false;
}

}  // namespace

extern "C" {

// The folder's files into the archive file `archive`.
[[gnu::used]] const char* archiveExport(const char* folder, const char* archive) {
  if (!enter(folder)) return answer.c_str();
  try {
    tutor::recoverFileSets();
    tutor::ReplacedFile file(archive);
    file.write(tutor::exportFolderArchive());
    file.commit();
    return answered("");
  } catch (const std::exception& failure) {
    return answered(failure.what());
  }
}

// The archive file's members into the folder, all or none; on success the answer is
// empty and the names taken are in archiveImported.
[[gnu::used]] const char* archiveImport(const char* archive, const char* folder) {
  if (!enter(folder)) return answer.c_str();
  try {
    tutor::recoverFileSets();
    tutor::importFolderArchive(tutor::readArchiveFile(archive));
    return answered("");
  } catch (const std::exception& failure) {
    return answered(failure.what());
  }
}

// A weight file from outside (a teacher's link), checked as key 7 would read it, then kept
// as `name` in the folder.
[[gnu::used]] const char* archiveTakeWeightFile(const char* path, const char* folder, const char* name) {
  try {
    const std::string bytes = tutor::readArchiveFile(path);
    if (bytes.size() > tutor::archiveMemberLimit) return answered("the weight file is larger than any can be");
    tutor::checkArchiveMember({name, bytes});
    if (!enter(folder)) return answer.c_str();
    tutor::recoverFileSets();
    tutor::FileSet set;
    set.add(name).write(bytes);
    set.commit();
    return answered("");
  } catch (const std::exception& failure) {
    return answered(failure.what());
  }
}

}  // extern "C"
