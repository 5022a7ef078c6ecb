#include "console/terminal/terminal_restore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "console/terminal/fd_write.h"

namespace console::terminal_restore {

namespace {

constexpr std::array<int, 9> endingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Also put back on disarm: the terminal library takes some of these for itself.
constexpr std::array<int, 3> otherSignals = {SIGWINCH, SIGTSTP, SIGCONT};

bool holdable(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

struct Saved {
  int signal;
  struct sigaction action;
};

struct Bytes {
  std::array<char, 512> data{};
  std::size_t length = 0;
  void set(std::string_view text) {
    length = std::min(text.size(), data.size());
    std::memcpy(data.data(), text.data(), length);
  }
};

// State the handlers read: set before they are installed, cleared after they are removed.
struct State {
  Bytes restore;
  Bytes resume;
  int outputFd = -1;
  int inputFd = -1;
  termios modes{};
  termios programModes{};
  bool haveProgramModes = false;
  std::array<Saved, endingSignals.size() + otherSignals.size()> saved{};
  bool haveSaved = false;
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t hold = 0;
  volatile std::sig_atomic_t kept = 0;
  Hook resize = nullptr;
  Hook held = nullptr;
};

State state;

// The terminal as the shell had it; the handlers run with every other ending signal
// blocked, so this runs once however many arrive.
void giveBack() {
  writeAll(state.outputFd, {state.restore.data.data(), state.restore.length});
  ::tcsetattr(state.inputFd, TCSANOW, &state.modes);
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaddset(&action.sa_mask, s);
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

// Ends the process the way `signal` would have, from inside its handler.
void endBy(int signal) {
  struct sigaction fallback {};
  sigemptyset(&fallback.sa_mask);
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void keepSignal(int signal) {
  if (state.kept == 0 || signal == SIGHUP) state.kept = signal;
  if (state.held != nullptr) state.held();
}

extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (state.hold && holdable(signal)) {
    keepSignal(signal);
    errno = savedErrno;
    return;
  }
  if (state.armed) {
    state.armed = 0;
    giveBack();
  }
  endBy(signal);
  errno = savedErrno;
}

// The terminal as the program set it up, and a full repaint asked for. In the background
// the terminal is not ours to set; the shell's fg continues us again.
void takeAgain() {
  if (state.armed && state.haveProgramModes && ::tcgetpgrp(state.inputFd) == ::getpgrp()) {
    ::tcsetattr(state.inputFd, TCSANOW, &state.programModes);
    writeAll(state.outputFd, {state.resume.data.data(), state.resume.length});
    if (state.resize != nullptr) state.resize();
  }
}

extern "C" void onStop(int) {
  const int savedErrno = errno;
  if (state.armed) giveBack();
  endBy(SIGTSTP);
  // Continued, or never stopped: a process group without a shell's job control (an
  // orphaned one) ignores the stop, and the terminal must be taken again all the same.
  install(SIGTSTP, onStop);
  takeAgain();
  errno = savedErrno;
}

extern "C" void onContinue(int) {
  const int savedErrno = errno;
  takeAgain();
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
  state.restore.set(restoreBytes);
  state.outputFd = outputFd;
  state.inputFd = inputFd;
  state.modes = saved;
  state.haveProgramModes = false;
  state.kept = 0;
  state.armed = 1;

  for (int s : endingSignals) {
    struct sigaction previous {};
    ::sigaction(s, nullptr, &previous);
    // A signal the user's shell told us to ignore stays ignored (nohup, background jobs).
    if (previous.sa_handler == SIG_IGN && (s == SIGHUP || s == SIGINT || s == SIGQUIT)) continue;
    install(s, onEndingSignal);
  }
  struct sigaction previousStop {};
  ::sigaction(SIGTSTP, nullptr, &previousStop);
  if (previousStop.sa_handler != SIG_IGN) install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  install(SIGWINCH, onWindowChange);
}

void setRestoreBytes(std::string_view restoreBytes) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int s : endingSignals) sigaddset(&ending, s);
  sigaddset(&ending, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &ending, &previous);
  state.restore.set(restoreBytes);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void setResume(const termios& programModes, std::string_view resumeBytes) {
  state.resume.set(resumeBytes);
  state.programModes = programModes;
  state.haveProgramModes = true;
}

void disarm() {
  state.armed = 0;
  state.hold = 0;
  state.kept = 0;
  if (state.haveSaved) {
    for (const auto& s : state.saved) ::sigaction(s.signal, &s.action, nullptr);
    state.haveSaved = false;
  }
  state.resize = nullptr;
  state.held = nullptr;
}

void onResize(Hook hook) { state.resize = hook; }
void onHeldSignal(Hook hook) { state.held = hook; }

void holdEndingSignals(bool hold) {
  if (hold) {
    state.hold = 1;
    return;
  }
  state.hold = 0;
  const int signal = state.kept;
  state.kept = 0;
  if (signal != 0) ::raise(signal);
}

bool holding() { return state.hold != 0; }
int heldSignal() { return state.kept; }

void keep(int signal) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int s : endingSignals) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, &previous);
  keepSignal(signal);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace console::terminal_restore
