#include "tutor/model/line_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/failure.h"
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

ReplacedFile::ReplacedFile(std::string name) : name_(std::move(name)) {
  temporary_ = name_ + ".new" + std::to_string(::getpid());
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Failure(Failure::Kind::file, "Path/File access error", "create " + name_);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw Failure(Failure::Kind::file, "Path/File access error", "create " + name_);
  }
}

ReplacedFile::~ReplacedFile() {
  if (file_) {
    std::fclose(file_);
    ::unlink(temporary_.c_str());
  }
}

void ReplacedFile::fail(const char* what) {
  const bool full = errno == ENOSPC;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(temporary_.c_str());
  throw Failure(Failure::Kind::file, full ? "Disk full" : "Device I/O error", std::string(what) + " " + name_);
}

void ReplacedFile::writeLine(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputs("\r\n", file_) < 0) {
    fail("write");
  }
}

void ReplacedFile::commit() {
  if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) fail("write");
  if (std::fclose(file_) != 0) {
    file_ = nullptr;
    ::unlink(temporary_.c_str());
    throw Failure(Failure::Kind::file, "Device I/O error", "close " + name_);
  }
  file_ = nullptr;
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    throw Failure(Failure::Kind::file, "Path/File access error", "replace " + name_);
  }
}

// --- AppendedFile ----------------------------------------------------------------------

void AppendedFile::open(std::string name) {
  close();
  name_ = std::move(name);
  file_ = std::fopen(name_.c_str(), "ab");
  if (!file_) throw Failure(Failure::Kind::file, "Path/File access error", "open " + name_ + " for appending");
}

void AppendedFile::appendLine(std::string_view text) {
  if (!file_) throw Failure(Failure::Kind::file, "Bad file number", "append to " + name_);
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputs("\r\n", file_) < 0 ||
      std::fflush(file_) != 0) {
    throw Failure(Failure::Kind::file, errno == ENOSPC ? "Disk full" : "Device I/O error", "append to " + name_);
  }
}

void AppendedFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void AppendedFile::closeChecked() {
  if (!file_) return;
  std::FILE* file = std::exchange(file_, nullptr);
  if (std::fclose(file) != 0) throw Failure(Failure::Kind::file, "Device I/O error", "close " + name_);
}

// --- NumberReader ----------------------------------------------------------------------

NumberReader::NumberReader(std::string name) : name_(std::move(name)) {
  file_ = std::fopen(name_.c_str(), "rb");
  if (!file_) throw Failure(Failure::Kind::file, "File not found", "open " + name_);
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
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // Too small for a float reads as the float nearest it (subnormal or zero).
    double wide = 0;
    auto [wideEnd, wideError] = std::from_chars(first, last, wide);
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
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    badData(field, "out of range");
  }
  if (error != std::errc{} || end != text.data() + text.size()) badData(field, "not a number");
  if (value != std::floor(value)) badData(field, "not a whole number");
  if (value < minimum || value > maximum) badData(field, "out of range");
  return static_cast<std::int16_t>(value);
}

}  // namespace tutor
