#include "console/printer/system_printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/cp437.h"
#include "console/failure.h"

namespace console {
namespace {

// The standard text for an error of the printer device.
std::string deviceErrorText(int error) {
  switch (error) {
    case ENOSPC: return "Out of paper";  // what the parallel-port driver reports for paper out
    case ETIMEDOUT:
    case EAGAIN:
    case EBUSY: return "Device timeout";
    case EIO: return "Device I/O error";
    default: return "Device fault";
  }
}

Failure deviceFailure(std::string standardText, std::string place) {
  return Failure(Failure::Kind::device, std::move(standardText), std::move(place));
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  // Closing can report the last write's failure.
  int release() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace

std::string printableUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\t' || code == '\n' || code == '\f' || code == '\r') {
      text.push_back(c);
    } else {
      text += unicodeToUtf8(cp437ToUnicode(code));
    }
  }
  return text;
}

SystemPrinter::SystemPrinter(PrinterPlaces places) : places_(std::move(places)) {}

void SystemPrinter::print(std::string_view bytes) {
  if (places_.queue.empty() && !places_.parallelPort.empty() && ::access(places_.parallelPort.c_str(), W_OK) == 0) {
    printToPort(bytes);
  } else {
    printToQueue(bytes);
  }
}

void SystemPrinter::printToPort(std::string_view bytes) {
  const std::string place = "printing to " + places_.parallelPort;
  FileHandle port(::open(places_.parallelPort.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (port.get() < 0) throw deviceFailure(deviceErrorText(errno), place);
  while (!bytes.empty()) {
    const ssize_t written = ::write(port.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw deviceFailure(deviceErrorText(errno), place);
    }
    if (written == 0) throw deviceFailure("Device timeout", place);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (port.release() != 0) throw deviceFailure(deviceErrorText(errno), place);
}

void SystemPrinter::printToQueue(std::string_view bytes) {
  if (!places_.printServer.empty()) cupsSetServer(places_.printServer.c_str());
  const char* queue = places_.queue.empty() ? cupsGetDefault() : places_.queue.c_str();
  if (queue == nullptr) {
    // libcups leaves a socket error here when no print server runs, which tells a person nothing.
    throw deviceFailure("Device timeout", "printing: no printer port and no default print queue");
  }
  if (!places_.queue.empty()) {
    cups_dest_t* named = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (named == nullptr) throw deviceFailure("Device timeout", "printing: no print queue named " + places_.queue);
    cupsFreeDests(1, named);
  }
  const std::string name = queue;  // libcups may reuse its buffer
  const std::string place = "printing to queue " + name;
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), "kemtab report", 0, nullptr);
  if (job == 0) throw deviceFailure("Device fault", place + " (" + cupsLastErrorString() + ")");
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, "report", CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string why = cupsLastErrorString();
    cupsCancelJob(name.c_str(), job);
    throw deviceFailure("Device fault", place + " (" + why + ")");
  }
  const std::string text = printableUtf8(bytes);
  const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) == HTTP_STATUS_CONTINUE;
  // Finishing is needed either way: it ends the request the server is reading.
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK;
  if (!written || !finished) {
    const std::string why = cupsLastErrorString();
    if (!finished) cupsCancelJob(name.c_str(), job);
    throw deviceFailure("Device I/O error", place + " (" + why + ")");
  }
}

}  // namespace console
