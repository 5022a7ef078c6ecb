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

class FolderLock {
 public:
  // Takes the lock of the current folder. Empty when another process holds it; `holder`
  // then tells which (0 when the system does not say).
  static std::optional<FolderLock> take(pid_t& holder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// "dendra (process 1234)", as far as the system tells the process's name.
std::string describeProcess(pid_t pid);

}  // namespace tutor
