#include "console/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/failure.h"

namespace console {

InputFile openInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {nullptr, errno == ENOENT ? InputFile::Problem::missing : InputFile::Problem::unreadable};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {nullptr, InputFile::Problem::notRegular};
  }
  // A regular file never blocks; reads go on in the ordinary mode.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return {nullptr, InputFile::Problem::unreadable};
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return {nullptr, InputFile::Problem::unreadable};
  }
  return {file, InputFile::Problem::none};
}

std::FILE* openInputFileOrFail(const std::string& path, const std::string& place) {
  const InputFile opened = openInputFile(path);
  switch (opened.problem) {
    case InputFile::Problem::none: return opened.file;
    case InputFile::Problem::missing: throw Failure(Failure::Kind::file, "File not found", place);
    case InputFile::Problem::notRegular:
      throw Failure(Failure::Kind::file, "Path/File access error", place + " (not a regular file)");
    case InputFile::Problem::unreadable: break;
  }
  throw Failure(Failure::Kind::file, "Path/File access error", place);
}

}  // namespace console
