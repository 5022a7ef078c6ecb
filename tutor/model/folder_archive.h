#pragma once
// A dendra folder as one archive, to carry a run from one machine to another, or between
// the terminal and the page: a POSIX tar (ustar) whose members are the folder's own files
// under their own names, byte for byte, so `tar` makes and unpacks one as well.
//
// An archive to import comes from outside and is trusted in nothing. Only the names of
// dendra's files are taken (a leading "./" aside, which names the folder itself); any
// other name, a path, a link, a member larger than any of the files holds, or a file that
// dendra's own readers refuse stops the import, with a message naming the member, before
// anything is written. What passes is written as one file set, so the folder holds its
// files as they were or the archive's, never a mix.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tutor {

// More than any of the files can hold: a history of 1000 lines is some 15 kB.
inline constexpr std::size_t archiveMemberLimit = std::size_t{1} << 20;
// An archive to import is read no further than this: every file at the limit, with room
// for its headers and padding.
inline constexpr std::size_t archiveSizeLimit = 17 * (archiveMemberLimit + 1024) + 20480;

// The names an archive may hold, in the order an export writes them: STATUS, WEIGHTS, the
// five history files, WEIGHTS0 to WEIGHTS9.
[[nodiscard]] const std::vector<std::string>& archiveFileNames();

// Why an archive was not taken; `member` is empty for the archive as a whole.
class ArchiveRefused : public std::runtime_error {
 public:
  ArchiveRefused(std::string member, const std::string& reason);
  const std::string& member() const { return member_; }

 private:
  std::string member_;
};

struct ArchiveMember {
  std::string name;
  std::string content;
  bool operator==(const ArchiveMember&) const = default;
};

// The files of the current folder as an archive. The seven state files go in together or,
// when one of them is missing (dendra would start that folder afresh), not at all; each
// weight file goes in when it is there. Fails (ArchiveRefused) for a folder without any of
// the files, or one of them that is no regular file or larger than the member limit; a
// console::Failure when one cannot be read.
[[nodiscard]] std::string exportFolderArchive();

// An archive's members, in the archive's order, once every check has passed: tar headers
// (checksum, type, size), names, sizes, the seven state files all or none, and each file
// through the reader dendra loads it with.
[[nodiscard]] std::vector<ArchiveMember> readFolderArchive(std::string_view archive);

// One member's content through the reader dendra loads it with (STATUS, a weights
// layout, a history); fails (ArchiveRefused) naming it.
void checkArchiveMember(const ArchiveMember& member);

// readFolderArchive, then its members written to the current folder as one set; the
// folder's files that the archive does not hold stay as they are. Returns the names
// written.
std::vector<std::string> importFolderArchive(std::string_view archive);

// The archive file at `path`, read whole if it is a regular file no larger than the size
// limit.
[[nodiscard]] std::string readArchiveFile(const std::string& path);

}  // namespace tutor
