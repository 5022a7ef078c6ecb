#include "bench/speed/program_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

using namespace std::chrono_literals;

std::string procPath(pid_t pid, const char* file) { return "/proc/" + std::to_string(pid) + "/" + file; }

}  // namespace

ProgramRun::ProgramRun(const std::string& path, const std::vector<std::string>& arguments, const std::string& folder,
                       TerminalSize terminal) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(terminal.rows);
  size.ws_col = static_cast<unsigned short>(terminal.columns);
  started_ = lastByte_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(path.c_str(), argv.data());
    ::_exit(127);
  }
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) finish();
  if (master_ >= 0) ::close(master_);
}

bool ProgramRun::readSome(std::chrono::milliseconds wait) {
  pollfd output{master_, POLLIN, 0};
  const int ready = ::poll(&output, 1, static_cast<int>(wait.count()));
  if (ready <= 0 || (output.revents & POLLIN) == 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  lastByte_ = Clock::now();
  bytesRead_ += n;
  // A terminal answers the device-attributes question at once; a program that asks it
  // (to learn about graphics) would otherwise wait out its patience. This one is a
  // VT220 with colours and no sixel.
  seen_.append(buffer, static_cast<std::size_t>(n));
  for (std::size_t at = seen_.find("\x1b[c"); at != std::string::npos; at = seen_.find("\x1b[c", at + 1)) {
    type("\x1b[?62;22c");
  }
  seen_.erase(0, seen_.size() > 2 ? seen_.size() - 2 : 0);
  return true;
}

ProgramRun::Clock::time_point ProgramRun::settle(std::chrono::milliseconds quiet) {
  while (readSome(quiet)) {
  }
  return lastByte_;
}

void ProgramRun::type(std::string_view bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("typing at the program failed");
  }
}

bool ProgramRun::typeAndSettle(std::string_view bytes, std::chrono::milliseconds quiet,
                               std::chrono::milliseconds patience) {
  type(bytes);
  if (!readSome(patience)) return false;
  settle(quiet);
  return true;
}

long long ProgramRun::cpuNanoseconds() const {
  // The first field: nanoseconds spent on a CPU, counted by the scheduler to the
  // nanosecond (the tick-based figures of stat would hide a key's cost).
  std::ifstream in(procPath(pid_, "schedstat"));
  long long nanoseconds = -1;
  in >> nanoseconds;
  return nanoseconds;
}

long long ProgramRun::writeCalls() const {
  std::ifstream in(procPath(pid_, "io"));
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

long ProgramRun::finish() {
  if (pid_ <= 0) return 0;
  ::kill(pid_, SIGTERM);
  int status = 0;
  rusage usage{};
  for (int tries = 0; tries < 200; ++tries) {
    settle(0ms);
    const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      pid_ = -1;
      return usage.ru_maxrss;
    }
    std::this_thread::sleep_for(10ms);
  }
  ::kill(pid_, SIGKILL);
  ::wait4(pid_, &status, 0, &usage);
  pid_ = -1;
  return usage.ru_maxrss;
}

}  // namespace bench
