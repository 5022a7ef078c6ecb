#include "console/printer/file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/failure.h"
#include "console/printer/print_document.h"

namespace console {
namespace {

std::string fileErrorText(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return "Path/File access error";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    default: return "Device I/O error";
  }
}

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

void FilePrinter::print(std::string_view bytes) {
  const std::string place = "appending the report to " + path_;
  // A FIFO that nobody reads, or a device that does not answer, would hold the open for
  // ever: it is opened without waiting, and no reader is a printer that does not answer.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 && errno == ENXIO) throw Failure(Failure::Kind::device, "Device timeout", place + " (nothing reads it)");
  if (fd < 0) throw Failure(Failure::Kind::file, fileErrorText(errno), place);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw Failure(Failure::Kind::file, fileErrorText(errno), place);
  }
  // One write where the system allows it, so two kemtabs appending to one file do not mix lines.
  const std::string text = printableUtf8(bytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      throw Failure(Failure::Kind::file, fileErrorText(error), place);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0) throw Failure(Failure::Kind::file, fileErrorText(errno), place);
}

}  // namespace console
