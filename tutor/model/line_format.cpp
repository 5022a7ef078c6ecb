#include "tutor/model/line_format.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/compat.h"
#include "console/failure.h"
#include "console/input_file.h"
#include "console/number_text.h"

namespace tutor {

namespace {

using console::Failure;

std::string withoutLeadingBlank(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// No number the writer makes comes near this; longer fields are refused, not parsed.
constexpr std::size_t longestField = 40;

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineBreak(int c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the grammar [sign] digits [. digits] [E|D [sign] digits] (at least one mantissa
// digit) and returns it in the form from_chars takes: no "+", "e" for the exponent.
bool normalise(const std::string& field, std::string& out) {
  std::size_t i = 0;
  out.clear();
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    if (field[i] == '-') out += '-';
    ++i;
  }
  int digits = 0;
  while (i < field.size() && isDigit(field[i])) out += field[i++], ++digits;
  if (i < field.size() && field[i] == '.') {
    out += field[i++];
    while (i < field.size() && isDigit(field[i])) out += field[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
    out += 'e';
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) out += field[i++];
    int exponentDigits = 0;
    while (i < field.size() && isDigit(field[i])) out += field[i++], ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == field.size();
}

}  // namespace

std::string lineNumber(int value) { return withoutLeadingBlank(console::numberText(value)); }
std::string lineNumber(float value) { return withoutLeadingBlank(console::numberText(value)); }

// --- ReplacedFile ----------------------------------------------------------------------

namespace {

// Whether the folder that holds `path` is the current folder or one below it.
bool insideCurrentFolder(const std::string& path) {
  char* here = ::realpath(".", nullptr);
  char* there = ::realpath(folderOf(path).c_str(), nullptr);
  bool inside = false;
  if (here != nullptr && there != nullptr) {
    const std::string_view top = here;
    const std::string_view folder = there;
    inside = top == "/" || folder == top || (folder.starts_with(top) && folder[top.size()] == '/');
  }
  std::free(here);
  std::free(there);
  return inside;
}

mode_t creationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

const char* writeFailureText(int error) { return error == ENOSPC || error == EDQUOT ? "Disk full" : "Device I/O error"; }

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string writableTarget(const std::string& name, std::string_view action) {
  const auto refused = [&](const std::string& why) {
    return Failure(Failure::Kind::file, "Path/File access error", std::string(action) + " " + name + " (" + why + ")");
  };
  std::string path = name;
  bool linked = false;
  for (int hop = 0;; ++hop) {
    if (hop == 40) throw refused("too many links");
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT && !linked) return path;
      throw refused(errno == ENOENT ? "a link to nothing" : std::strerror(errno));
    }
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISDIR(status.st_mode)) throw refused("a folder");
      if (!S_ISREG(status.st_mode)) throw refused(linked ? "a link to no regular file" : "not a regular file");
      break;
    }
    std::string next(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
    if (length <= 0) throw refused("a link that cannot be read");
    next.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    path = next.front() == '/' || slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
    linked = true;
  }
  if (linked && !insideCurrentFolder(path)) throw refused("a link that leads out of the folder");
  return path;
}

void requireWritableFolder(const std::string& target, std::string_view place) {
  if (::access(folderOf(target).c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    throw Failure(Failure::Kind::file, "Permission denied", std::string(place) + " " + std::string(readOnlyFolderNote));
  }
}

std::string temporaryStem(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + std::string(temporaryPrefix) + target.substr(base) + "-";
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A file system that cannot sync a folder at all says EINVAL: there is nothing to wait for.
  const bool synced = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!synced)
    throw Failure(Failure::Kind::file, "Device I/O error", "sync the folder " + folder + " (" + std::strerror(error) + ")");
  console::storageSynced();
}

ReplacedFile::ReplacedFile(std::string name) : name_(std::move(name)), target_(writableTarget(name_)) {
  requireWritableFolder(target_, "replace " + name_);
  struct stat old {};
  const bool exists = ::lstat(target_.c_str(), &old) == 0;
  if (exists) {
    // Root may write anything; a file nobody may write was made read-only on purpose.
    if ((old.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
      throw Failure(Failure::Kind::file, "Permission denied", "replace " + name_ + " (the file is read-only)");
  }
  std::string pattern = temporaryStem(target_) + "XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw Failure(Failure::Kind::file, "Path/File access error", "create " + name_);
  temporary_ = pattern;
  // The new file keeps the old one's permissions (and, made by root, its owner).
  if (::fchmod(fd_, exists ? (old.st_mode & 07777) : creationMode()) != 0) fail("create", errno);
  if (exists && ::geteuid() == 0) {
    [[maybe_unused]] const int owned = ::fchown(fd_, old.st_uid, old.st_gid);
  }
}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!installed_ && !journalled_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacedFile::fail(const char* what, int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  throw Failure(Failure::Kind::file, writeFailureText(error), std::string(what) + " " + name_);
}

void ReplacedFile::write(std::string_view bytes) { content_ += bytes; }

void ReplacedFile::writeLine(std::string_view text) {
  content_ += text;
  content_ += "\r\n";
}

void ReplacedFile::finish() {
  if (fd_ < 0) return;
  if (!writeAll(fd_, content_) || ::fsync(fd_) != 0) fail("write", errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail("close", errno);
}

void ReplacedFile::install(bool syncFolder) {
  finish();
  if (installed_) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (!journalled_) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
    }
    throw Failure(Failure::Kind::file, "Path/File access error", "replace " + name_ + " (" + std::strerror(error) + ")");
  }
  installed_ = true;
  if (syncFolder) syncFolderOf(target_);
}

// --- AppendedFile ----------------------------------------------------------------------

void AppendedFile::open(std::string name) {
  close();
  name_ = std::move(name);
  const std::string target = writableTarget(name_, "open");
  requireWritableFolder(target, "open " + name_ + " for appending");
  const int fd = ::open(name_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) throw Failure(Failure::Kind::file, "Path/File access error", "open " + name_ + " for appending");
  struct stat status {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw Failure(Failure::Kind::file, "Path/File access error", "open " + name_ + " for appending (not a regular file)");
  }
  fd_ = fd;
  end_ = status.st_size;
}

// The end is kept, not asked for at every line: one dendra at a time appends to a folder's
// history, so the file ends where its last append left it.
void AppendedFile::appendLine(std::string_view text) {
  if (fd_ < 0) throw Failure(Failure::Kind::file, "Bad file number", "append to " + name_);
  line_.assign(text);
  line_ += "\r\n";
  if (!writeAll(fd_, line_)) {
    const int error = errno;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(end_));
    throw Failure(Failure::Kind::file, writeFailureText(error), "append to " + name_);
  }
  end_ += static_cast<long long>(line_.size());
}

void AppendedFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void AppendedFile::closeChecked() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw Failure(Failure::Kind::file, "Device I/O error", "close " + name_);
}

// --- NumberReader ----------------------------------------------------------------------

NumberReader::NumberReader(std::string name) : name_(std::move(name)) {
  file_ = console::openInputFileOrFail(name_, "open " + name_);
}

NumberReader::NumberReader(std::string name, std::string_view text) : name_(std::move(name)), buffer_(text) {}

NumberReader::~NumberReader() {
  if (file_) std::fclose(file_);
}

bool NumberReader::refill() {
  if (!file_) return false;
  char chunk[4096];
  const std::size_t got = std::fread(chunk, 1, sizeof chunk, file_);
  if (got == 0) {
    if (std::ferror(file_)) throw Failure(Failure::Kind::file, "Device I/O error", "read " + name_);
    return false;
  }
  buffer_.assign(chunk, got);
  position_ = 0;
  return true;
}

int NumberReader::peek() {
  if (position_ == buffer_.size() && !refill()) return EOF;
  return static_cast<unsigned char>(buffer_[position_]);
}

int NumberReader::get() {
  const int c = peek();
  if (c != EOF) ++position_;
  return c;
}

bool NumberReader::atEnd() {
  while (isBlank(peek()) || isLineBreak(peek())) get();
  return peek() == EOF;
}

std::string NumberReader::nextField() {
  if (atEnd()) {
    throw Failure(Failure::Kind::file, "Input past end", "read number " + std::to_string(count_ + 1) + " of " + name_);
  }
  ++count_;
  std::string field;
  if (peek() == ',') {
    get();
    return field;
  }
  for (int c = peek(); c != EOF && c != ',' && !isBlank(c) && !isLineBreak(c); c = peek()) {
    if (field.size() == longestField) badData(field, "too long");
    field += static_cast<char>(get());
  }
  while (isBlank(peek())) get();
  if (peek() == ',') get();
  return field;
}

void NumberReader::badData(const std::string& field, const char* why) {
  throw Failure(Failure::Kind::data, "Bad file data",
                "number " + std::to_string(count_) + " of " + name_ + " \"" + field + "\" (" + why + ")");
}

float NumberReader::readSingle() {
  const std::string field = nextField();
  if (field.empty()) return 0;
  std::string text;
  if (!normalise(field, text)) badData(field, "not a number");
  const char* first = text.data();
  const char* last = first + text.size();
  float value = 0;
  auto [end, error] = console::floatFromChars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // Too small for a float reads as the float nearest it (subnormal or zero).
    double wide = 0;
    auto [wideEnd, wideError] = console::floatFromChars(first, last, wide);
    if (wideError != std::errc{} && wideError != std::errc::result_out_of_range) badData(field, "not a number");
    if (wideError == std::errc::result_out_of_range || !(std::fabs(wide) < 1.0)) badData(field, "too large");
    return static_cast<float>(wide);
  }
  if (error != std::errc{} || end != last) badData(field, "not a number");
  return value;
}

std::int16_t NumberReader::readInteger(int minimum, int maximum) {
  const std::string field = nextField();
  if (field.empty()) {
    if (minimum > 0 || maximum < 0) badData(field, "out of range");
    return 0;
  }
  std::string text;
  if (!normalise(field, text)) badData(field, "not a number");
  double value = 0;
  auto [end, error] = console::floatFromChars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    badData(field, "out of range");
  }
  if (error != std::errc{} || end != text.data() + text.size()) badData(field, "not a number");
  if (value != std::floor(value)) badData(field, "not a whole number");
  if (value < minimum || value > maximum) badData(field, "out of range");
  return static_cast<std::int16_t>(value);
}

}  // namespace tutor
