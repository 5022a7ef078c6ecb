#pragma once
// The one writer and the one reader of the tutor's text files (STATUS, WEIGHTS, the weight
// files and the history files): lines of comma-separated numbers ended by CR LF.
//
// Reading is tolerant of how numbers are spread over lines, of blanks, of an empty field
// (it reads as 0) and of a "D" exponent. What it refuses, each a console::Failure:
//  - the end of the file before the number asked for (file, "Input past end");
//  - a field that is not a number, or longer than any number could be (data, "Bad file data");
//  - a single-precision field too large for a float (data);
//  - an integer field with a fraction or outside the range asked for, by default the
//    16-bit range (data).
// Every failure names the file and the number's position in it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tutor {

// A number as the files hold it: numberText without its leading blank.
std::string lineNumber(int value);
std::string lineNumber(float value);
std::string lineNumber(double) = delete;

// A file written whole: the lines go to a temporary file in the same folder, which commit
// flushes to the disk and renames over the old file. Until then, and if anything fails,
// the old file stands as it was.
class ReplacedFile {
 public:
  explicit ReplacedFile(std::string name);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Writes `text` and CR LF.
  void writeLine(std::string_view text);
  void commit();

 private:
  [[noreturn]] void fail(const char* what);
  std::string name_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Writes `lines` (each without its CR LF) as the whole new content of `name`.
template <typename Lines>
void replaceFile(const std::string& name, const Lines& lines) {
  ReplacedFile file(name);
  for (const auto& line : lines) file.writeLine(line);
  file.commit();
}

// A file open for appending; each line is flushed as it is written. Opening creates a
// missing file.
class AppendedFile {
 public:
  AppendedFile() = default;
  ~AppendedFile() { close(); }
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;

  void open(std::string name);
  bool isOpen() const { return file_ != nullptr; }
  void appendLine(std::string_view text);
  // Closes quietly; closeChecked reports a failure to close.
  void close();
  void closeChecked();

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
};

// Numbers one at a time from a file opened for reading.
class NumberReader {
 public:
  // Fails (file, "File not found") when the file cannot be opened.
  explicit NumberReader(std::string name);
  // Reads from `text` instead; `name` is only for messages.
  NumberReader(std::string name, std::string_view text);
  ~NumberReader();
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;

  float readSingle();
  std::int16_t readInteger(int minimum = INT16_MIN, int maximum = INT16_MAX);
  // True when nothing but blanks and line ends is left.
  bool atEnd();
  // The file's name, as the failures give it.
  const std::string& name() const { return name_; }

 private:
  // The next field's text; empty for an empty field.
  std::string nextField();
  [[noreturn]] void badData(const std::string& field, const char* why);
  int peek();
  int get();
  bool refill();

  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t position_ = 0;
  int count_ = 0;  // numbers read so far
};

}  // namespace tutor
