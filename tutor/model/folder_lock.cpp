#include "tutor/model/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "console/failure.h"

namespace tutor {

namespace {

[[noreturn]] void refuse(const std::string& why) {
  throw console::Failure(console::Failure::Kind::file, "Path/File access error",
                         "use " + std::string(lockFileName) + " (" + why + ")");
}

// Who holds a lock that `fd` could not take; 0 when the system does not say.
pid_t holderOf(int fd, short type) {
  struct flock asked {};
  asked.l_type = type;
  asked.l_whence = SEEK_SET;
  return ::fcntl(fd, F_GETLK, &asked) == 0 && asked.l_type != F_UNLCK ? asked.l_pid : 0;
}

bool folderIsReadOnly() {
  return ::access(".", W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace

std::optional<FolderLock> FolderLock::take(pid_t& holder) {
  holder = 0;
  const std::string name(lockFileName);
  const bool readOnly = folderIsReadOnly();
  const int fd = ::open(name.c_str(),
                        (readOnly ? O_RDONLY : O_RDWR | O_CREAT) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    // Nothing to lock in a read-only folder without a lock file: nobody saves there.
    if (readOnly && errno == ENOENT) return FolderLock(-1, true);
    refuse(errno == ELOOP ? std::string("a symbolic link") : std::strerror(errno));
  }
  struct stat status {};
  std::string wrong;
  if (::fstat(fd, &status) != 0) {
    wrong = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    wrong = "no regular file";
  } else if (!readOnly && status.st_nlink != 1) {
    wrong = "it has " + std::to_string(status.st_nlink) + " names; dendra makes it with one";
  } else if (!readOnly && status.st_uid != ::geteuid() && ::geteuid() != 0) {
    wrong = "it belongs to another user";
  }
  if (!wrong.empty()) {
    ::close(fd);
    refuse(wrong + "; it is not dendra's own lock file: remove it if no dendra works in this folder");
  }
  struct flock whole {};
  whole.l_type = readOnly ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_SETLK, &whole) == 0) {
    if (!readOnly) {
      // For a person who looks: which process works here. Written over the last holder's
      // number and then cut to its own length: cutting the file to nothing first makes
      // the file system free its block and journal that, which costs more than the
      // whole rest of the start-up's file work.
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(pid.size()));
      }
    }
    return FolderLock(fd, readOnly);
  }
  holder = holderOf(fd, whole.l_type);
  ::close(fd);
  return std::nullopt;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), readOnly_(other.readOnly_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    readOnly_ = other.readOnly_;
  }
  return *this;
}

FolderLock::~FolderLock() {
  // Closing lets go of the lock; the file stays for the next one.
  if (fd_ >= 0) ::close(fd_);
}

std::string describeProcess(pid_t pid) {
  std::string name;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::getline(comm, name);
  const std::string process = "process " + std::to_string(pid);
  return name.empty() ? process : name + " (" + process + ")";
}

}  // namespace tutor
