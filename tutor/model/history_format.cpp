#include "tutor/model/history_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "console/failure.h"

namespace tutor {

void openHistoryFiles(HistoryChannels& channels) {
  for (int k = 1; k <= 5; ++k) channels.channel[k].open(std::string(historyFileNames[k - 1]));
}

// Each number written from a buffer, with no string to clean up: in the page's build a
// call from a frame with cleanups goes out through its script, and this runs every cycle.
void recordHistory(const Counters& counters, const Network& n, HistoryChannels& channels) {
  if (counters.trainingCycle > historyCycleLimit) return;
  const std::array<float, 5> values{n.inputLayerWeight[1][1], n.middleTransfer[1], n.outputLayerWeight[1][1],
                                    n.outputTransfer[1], counters.averageError};
  std::array<char, console::numberTextFloatSize> text;
  for (int k = 1; k <= 5; ++k) channels.channel[k].appendLine(lineNumber(values[static_cast<std::size_t>(k - 1)], text));
}

void closeHistoryFiles(HistoryChannels& channels) {
  for (int k = 1; k <= 5; ++k) channels.channel[k].closeChecked();
}

int recordedCycles(const Counters& counters) {
  return std::clamp(static_cast<int>(counters.trainingCycle), 0, historyCycleLimit);
}

void reconcileHistory(const Counters& counters) {
  const int keep = recordedCycles(counters);
  for (std::string_view name : historyFileNames) {
    std::string target;
    try {
      target = writableTarget(std::string(name));
    } catch (const console::Failure&) {
      continue;  // a link out of the folder, or no regular file: not ours to cut
    }
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      continue;
    }
    // The end of the last whole line, or of line `keep`, whichever comes first.
    off_t cut = 0;
    off_t at = 0;
    int lines = 0;
    char chunk[4096];
    ssize_t got = 0;
    while (lines < keep && (got = ::read(fd, chunk, sizeof chunk)) > 0) {
      for (ssize_t i = 0; i < got && lines < keep; ++i) {
        if (chunk[i] == '\n') {
          ++lines;
          cut = at + i + 1;
        }
      }
      at += got;
    }
    if (got >= 0 && cut < status.st_size && ::ftruncate(fd, cut) == 0) ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace tutor
