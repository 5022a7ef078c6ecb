#pragma once
// Files replaced as one set (STATUS with WEIGHTS; all seven state files). The new contents
// are written and flushed beside the old files; then a journal naming each temporary file
// and the file it replaces is put in place, which is the moment the set counts as
// replaced; then each is renamed over its old file and the journal removed. After a crash
// at any instant, recoverFileSets at the next start finishes a set whose journal stands
// and removes what an unfinished one left, so the folder holds the old set or the new one.
// The files themselves keep their plain formats: nothing in them tells of the journal.
//
// A folder may come from someone else, journal included: a journal is followed only when
// every file it names is one of this program's state or weight files in this folder, its
// temporary beside it under the name this program gives temporaries.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/model/line_format.h"

namespace tutor {

// In the current folder, beside the state files.
inline constexpr std::string_view journalFileName = ".dendra-journal";
// Where a journal that was not followed is set aside: one that names what it may not, and
// one whose set cannot be finished.
inline constexpr std::string_view refusedJournalName = ".dendra-journal.refused";
inline constexpr std::string_view unfinishedJournalName = ".dendra-journal.unfinished";

// A set that counts as replaced but could not be finished, even on a second try. It is no
// console::Failure: the program may not run on with half a set (the next save would
// finish it over whatever came since), so it stops, and the next start finishes the set
// before anything is read.
class UnfinishedSet : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileSet {
 public:
  // The new content of `name`, to be written before commit. Fails at once, with nothing
  // changed, for a file that may not be replaced.
  ReplacedFile& add(std::string name);
  // A failure before the journal stands leaves the old set (a console::Failure); after
  // it, the set is finished or UnfinishedSet is thrown.
  void commit();

 private:
  std::vector<std::unique_ptr<ReplacedFile>> files_;
};

// At start-up, before anything is read: finishes a set whose journal stands, then removes
// the temporary files this program left in the current folder. A journal that is refused
// or cannot be finished is set aside and the files stay as they are; what the user should
// know of it comes back, one message a line, for the error output.
std::vector<std::string> recoverFileSets();

}  // namespace tutor
