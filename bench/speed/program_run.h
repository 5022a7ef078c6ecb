#pragma once
// One program started on its own pseudo-terminal (80 x 25 unless asked otherwise), as a
// person's terminal would run it, with what the kernel counts for it: CPU time, write()
// calls, peak memory.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct TerminalSize {
  int rows, columns;
};

class ProgramRun {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `path` (looked up in PATH when it has no slash) with `arguments` in `folder`,
  // TERM=xterm-256color, a UTF-8 locale, on a terminal of `size`.
  ProgramRun(const std::string& path, const std::vector<std::string>& arguments, const std::string& folder,
             TerminalSize size = {25, 80});
  // Ends the program if it still runs.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  Clock::time_point started() const { return started_; }

  // Reads what the program sends until it has sent nothing for `quiet`; answers when the
  // last byte came (the start when none came).
  Clock::time_point settle(std::chrono::milliseconds quiet);
  // Types bytes, then reads the answer: the first byte within `patience`, then everything
  // until `quiet` passes without one. False when no answer came.
  bool typeAndSettle(std::string_view bytes, std::chrono::milliseconds quiet,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(1000));
  void type(std::string_view bytes);

  // Time on a CPU so far, in nanoseconds (its threads together).
  long long cpuNanoseconds() const;
  // write() and similar calls so far, to any file.
  long long writeCalls() const;
  // Bytes the program has sent to the terminal so far.
  long long bytesRead() const { return bytesRead_; }

  // Ends the program (SIGTERM, then SIGKILL if it lingers); answers its peak resident
  // memory in kilobytes.
  long finish();

 private:
  // Reads what is there within `wait`; false when nothing came.
  bool readSome(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point started_;
  Clock::time_point lastByte_;
  long long bytesRead_ = 0;
  std::string seen_;  // the last bytes read, for a question split between reads
};

}  // namespace bench
