#include "console/printer/system_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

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

// The parts of libcups a print job needs. The library is opened when a report first goes
// to a print queue, not linked: linked in, it and the thirty libraries it pulls in would
// cost every start of kemtab several milliseconds. It stays loaded once opened.
struct Cups {
  decltype(&cupsSetServer) setServer = nullptr;
  decltype(&cupsGetDefault) getDefault = nullptr;
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsCreateJob) createJob = nullptr;
  decltype(&cupsStartDocument) startDocument = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsFinishDocument) finishDocument = nullptr;
  decltype(&cupsCancelJob) cancelJob = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

constexpr const char* cupsLibraryName = "libcups.so.2";

Cups openCups() {
  void* library = ::dlopen(cupsLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw deviceFailure("Device unavailable", std::string("printing: no print system (") + cupsLibraryName +
                                                  " cannot be loaded)");
  }
  Cups cups;
  bool complete = true;
  const auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
    complete = complete && function != nullptr;
  };
  find(cups.setServer, "cupsSetServer");
  find(cups.getDefault, "cupsGetDefault");
  find(cups.getNamedDest, "cupsGetNamedDest");
  find(cups.freeDests, "cupsFreeDests");
  find(cups.createJob, "cupsCreateJob");
  find(cups.startDocument, "cupsStartDocument");
  find(cups.writeRequestData, "cupsWriteRequestData");
  find(cups.finishDocument, "cupsFinishDocument");
  find(cups.cancelJob, "cupsCancelJob");
  find(cups.lastErrorString, "cupsLastErrorString");
  if (!complete) {
    throw deviceFailure("Device unavailable", std::string("printing: ") + cupsLibraryName + " lacks a print job call");
  }
  return cups;
}

}  // namespace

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
  const Cups cups = openCups();
  if (!places_.printServer.empty()) cups.setServer(places_.printServer.c_str());
  const char* queue = places_.queue.empty() ? cups.getDefault() : places_.queue.c_str();
  if (queue == nullptr) {
    // libcups leaves a socket error here when no print server runs, which tells a person nothing.
    throw deviceFailure("Device timeout", "printing: no printer port and no default print queue");
  }
  if (!places_.queue.empty()) {
    cups_dest_t* named = cups.getNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (named == nullptr) throw deviceFailure("Device timeout", "printing: no print queue named " + places_.queue);
    cups.freeDests(1, named);
  }
  const std::string name = queue;  // libcups may reuse its buffer
  const std::string place = "printing to queue " + name;
  const int job = cups.createJob(CUPS_HTTP_DEFAULT, name.c_str(), "kemtab report", 0, nullptr);
  if (job == 0) throw deviceFailure("Device fault", place + " (" + cups.lastErrorString() + ")");
  if (cups.startDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, "report", CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string why = cups.lastErrorString();
    cups.cancelJob(name.c_str(), job);
    throw deviceFailure("Device fault", place + " (" + why + ")");
  }
  const std::string text = printableUtf8(bytes);
  const bool written = cups.writeRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) == HTTP_STATUS_CONTINUE;
  // Finishing is needed either way: it ends the request the server is reading.
  const bool finished = cups.finishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK;
  if (!written || !finished) {
    const std::string why = cups.lastErrorString();
    if (!finished) cups.cancelJob(name.c_str(), job);
    throw deviceFailure("Device I/O error", place + " (" + why + ")");
  }
}

}  // namespace console
