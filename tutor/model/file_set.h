#pragma once
// Files replaced as one set (STATUS with WEIGHTS; all seven state files). The new contents
// are written and flushed beside the old files; then a journal naming each temporary file
// and the file it replaces is put in place, which is the moment the set counts as
// replaced; then each is renamed over its old file and the journal removed. After a crash
// at any instant, recoverFileSets at the next start finishes a set whose journal stands
// and removes what an unfinished one left, so the folder holds the old set or the new one.
// The files themselves keep their plain formats: nothing in them tells of the journal.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/model/line_format.h"

namespace tutor {

// In the current folder, beside the state files.
inline constexpr std::string_view journalFileName = ".dendra-journal";

class FileSet {
 public:
  // The new content of `name`, to be written before commit. Fails at once, with nothing
  // changed, for a file that may not be replaced.
  ReplacedFile& add(std::string name);
  void commit();

 private:
  std::vector<std::unique_ptr<ReplacedFile>> files_;
};

// At start-up, before anything is read: finishes a set whose journal stands, then removes
// the temporary files this program left in the current folder.
void recoverFileSets();

}  // namespace tutor
