#pragma once
// One dendra at a time in a folder: two would undo each other's saves and interleave their
// histories. The lock is a record lock on a small file in the folder, which the system
// lets go of when the process ends however it ends, so a crash leaves nothing stuck. (A
// record lock also goes when the process closes any descriptor of the file: nothing else
// opens it.)

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tutor {

inline constexpr std::string_view lockFileName = ".dendra-lock";

// The lock file is only ever made by dendra: a .dendra-lock that is no regular file, has
// other names (a hard link to someone's file) or belongs to another user is refused, for
// taking the lock writes into it.
//
// A folder this user may not write (a class's shared folder of a trained network) is
// opened read-only: the lock is a read lock on a .dendra-lock that is there, none when
// there is none, and every save fails on its own, saying the folder is read-only.
class FolderLock {
 public:
  // Takes the lock of the current folder. Empty when another process holds it; `holder`
  // then tells which (0 when the system does not say). Fails (a console::Failure) for a
  // lock file that is not dendra's own.
  static std::optional<FolderLock> take(pid_t& holder);
  bool readOnly() const { return readOnly_; }
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();

 private:
  FolderLock(int fd, bool readOnly) : fd_(fd), readOnly_(readOnly) {}
  int fd_;
  bool readOnly_;
};

// "dendra (process 1234)", as far as the system tells the process's name.
std::string describeProcess(pid_t pid);

}  // namespace tutor
