#include "console/terminal/terminal_restore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace console::terminal_restore {

namespace {

constexpr std::array<int, 9> endingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Also put back on disarm: the terminal library takes these for itself.
constexpr std::array<int, 2> otherSignals = {SIGWINCH, SIGTSTP};

struct Saved {
  int signal;
  struct sigaction action;
};

// State the handlers read: set before they are installed, cleared after they are removed.
struct State {
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  int outputFd = -1;
  int inputFd = -1;
  termios modes{};
  std::array<Saved, endingSignals.size() + otherSignals.size()> saved{};
  bool haveSaved = false;
  volatile std::sig_atomic_t armed = 0;
  ResizeHook resize = nullptr;
};

State state;

void writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (state.armed) {
    state.armed = 0;
    writeAll(state.outputFd, state.bytes.data(), state.length);
    ::tcsetattr(state.inputFd, TCSANOW, &state.modes);
  }
  // SA_RESETHAND put the default action back and SA_NODEFER left the signal unblocked,
  // so this ends the process the way the signal would have.
  ::raise(signal);
  errno = savedErrno;
}

extern "C" void onWindowChange(int) {
  const int savedErrno = errno;
  if (state.resize != nullptr) state.resize();
  errno = savedErrno;
}

}  // namespace

void saveDispositions() {
  std::size_t i = 0;
  for (int s : endingSignals) {
    state.saved[i].signal = s;
    ::sigaction(s, nullptr, &state.saved[i++].action);
  }
  for (int s : otherSignals) {
    state.saved[i].signal = s;
    ::sigaction(s, nullptr, &state.saved[i++].action);
  }
  state.haveSaved = true;
}

void arm(int outputFd, int inputFd, const termios& saved, std::string_view restoreBytes) {
  state.length = std::min(restoreBytes.size(), state.bytes.size());
  std::memcpy(state.bytes.data(), restoreBytes.data(), state.length);
  state.outputFd = outputFd;
  state.inputFd = inputFd;
  state.modes = saved;
  state.armed = 1;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : endingSignals) {
    struct sigaction previous {};
    ::sigaction(s, nullptr, &previous);
    // A signal the user's shell told us to ignore stays ignored (nohup, background jobs).
    if (previous.sa_handler == SIG_IGN && (s == SIGHUP || s == SIGINT || s == SIGQUIT)) continue;
    ::sigaction(s, &action, nullptr);
  }

  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = onWindowChange;
  resize.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &resize, nullptr);
}

void disarm() {
  state.armed = 0;
  if (state.haveSaved) {
    for (const auto& s : state.saved) ::sigaction(s.signal, &s.action, nullptr);
    state.haveSaved = false;
  }
  state.resize = nullptr;
}

void onResize(ResizeHook hook) { state.resize = hook; }

}  // namespace console::terminal_restore
