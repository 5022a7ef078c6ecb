#pragma once
// Opening a file that comes from outside for reading: only a regular file is taken, and the
// open never waits (a FIFO without a writer, a terminal or a device in its place would
// otherwise hold the program for ever in open() or read()).

#include <cstdio>
#include <string>

namespace console {

struct InputFile {
  enum class Problem { none, missing, notRegular, unreadable };
  std::FILE* file = nullptr;  // the caller's to close; null unless problem is none
  Problem problem = Problem::none;
};

// Follows symbolic links; a link to a FIFO is refused like the FIFO.
InputFile openInputFile(const std::string& path);
// The same, failing as a console::Failure of kind file: "File not found" for a missing file,
// else "Path/File access error"; `place` (e.g. "opening element.dat") says where, and for
// anything but a regular file, that it is none.
std::FILE* openInputFileOrFail(const std::string& path, const std::string& place);

}  // namespace console
