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

// Temporary files of this program start with this, so that what a crash leaves behind
// can be told from the user's own files.
inline constexpr std::string_view temporaryPrefix = ".dendra-new-";

// The file that writing `name` (a name in the current folder) changes: `name` itself, or
// where its symbolic links lead. A folder may come from someone else, so a link is
// followed only to a regular file inside the current folder (or a folder below it), and
// whatever stands at the end must be a regular file or nothing: a link that leads outside,
// to nothing, to a device or a FIFO, or a name that is itself no regular file, fails
// (file, "Path/File access error") and is left as it is.
// `action` ("replace", "open ... for appending") leads the failure's place.
std::string writableTarget(const std::string& name, std::string_view action = "replace");
// Fails (file, "Permission denied", the place ending in readOnlyFolderNote) when the folder
// that holds `target` may not be written.
void requireWritableFolder(const std::string& target, std::string_view place);

// The place a failure gives when the folder itself may not be written.
inline constexpr std::string_view readOnlyFolderNote = "(the folder is read-only)";

// The temporary files of `target` are this followed by six letters or digits.
std::string temporaryStem(const std::string& target);

// A file written whole: the lines go to a temporary file beside it (created exclusively,
// under an unpredictable name, with the old file's mode), which finish() flushes to the
// disk and install() renames over the old file before it syncs the folder. Until then,
// and if anything fails, the old file stands as it was. A symbolic link is followed as
// writableTarget allows: the file it leads to is replaced and the link stays. A file that
// is there but may not be written (no write permission, or read-only for everyone), or
// in a folder that may not be written, is refused at once.
class ReplacedFile {
 public:
  explicit ReplacedFile(std::string name);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Writes `text` and CR LF.
  void writeLine(std::string_view text);
  // Writes `bytes` as they stand.
  void write(std::string_view bytes);
  void finish();
  void install(bool syncFolder = true);
  void commit() {
    finish();
    install();
  }

  // The name asked for; the path the rename replaces, links followed; the temporary
  // file's path.
  const std::string& name() const { return name_; }
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  // Once a journal names the temporary, it is the journal's: it stays whatever fails, for
  // the journal to finish.
  void journalled() { journalled_ = true; }

 private:
  [[noreturn]] void fail(const char* what, int error);
  std::string name_;
  std::string target_;
  std::string temporary_;
  std::string content_;
  int fd_ = -1;
  bool installed_ = false;
  bool journalled_ = false;
};

// Writes `lines` (each without its CR LF) as the whole new content of `name`.
template <typename Lines>
void replaceFile(const std::string& name, const Lines& lines) {
  ReplacedFile file(name);
  for (const auto& line : lines) file.writeLine(line);
  file.commit();
}

// The folder that holds `path` ("." for a bare name).
std::string folderOf(const std::string& path);
// Syncs the folder that holds `path`, so a rename in it survives a crash, and lets the
// platform's storage take the folder as it now stands (console::storageSynced); fails (file,
// "Device I/O error") when the system cannot say the folder reached the disk.
void syncFolderOf(const std::string& path);

// A file open for appending; each line reaches the file in one write as it is written.
// Opening creates a missing file and refuses what is no regular file without waiting
// (a FIFO), and a link that writableTarget refuses. A line that cannot be written whole (a full disk) is taken back: the file is
// cut to its length before the line, so the next line never glues onto a torn one.
class AppendedFile {
 public:
  AppendedFile() = default;
  ~AppendedFile() { close(); }
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;

  void open(std::string name);
  bool isOpen() const { return fd_ >= 0; }
  void appendLine(std::string_view text);
  // Closes quietly; closeChecked reports a failure to close.
  void close();
  void closeChecked();

 private:
  std::string name_;
  std::string line_;
  int fd_ = -1;
  long long end_ = 0;  // the file's size after the last append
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
