#include "console/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "console/failure.h"
#include "console/terminal/terminal_restore.h"

namespace console {

namespace {

// Written by the SIGWINCH handler; the wake pipe ends a wait at once.
volatile std::sig_atomic_t resizePending = 0;
int wakeWriteFd = -1;

}  // namespace

void TerminalInput::wakeUp() {
  if (wakeWriteFd >= 0) {
    const char byte = 'r';
    [[maybe_unused]] const ssize_t n = ::write(wakeWriteFd, &byte, 1);
  }
}

void TerminalInput::onResizeSignal() {
  resizePending = 1;
  wakeUp();
}

void TerminalInput::markResize() { resizePending = 1; }

TerminalInput::TerminalInput(int inputFd, KeyDecoder decoder, Owner owner)
    : inputFd_(inputFd), decoder_(std::move(decoder)), owner_(std::move(owner)) {
  if (!owner_.clock) owner_.clock = [] { return Clock::now(); };
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw Failure(Failure::Kind::device, "Device fault", "terminal (no pipe)");
  }
  wakeReadFd_ = wake[0];
  wakeWriteFd_ = wakeWriteFd = wake[1];
}

void TerminalInput::close() {
  if (wakeReadFd_ < 0) return;
  if (wakeWriteFd == wakeWriteFd_) wakeWriteFd = -1;
  ::close(wakeReadFd_);
  ::close(wakeWriteFd_);
  wakeReadFd_ = wakeWriteFd_ = -1;
}

bool TerminalInput::takeResize() {
  if (!resizePending) return false;
  resizePending = 0;
  char drain[64];
  while (::read(wakeReadFd_, drain, sizeof drain) > 0) {
  }
  return true;
}

void TerminalInput::readInput(bool readable) {
  char buffer[256];
  for (;;) {
    if (!readable) {
      pollfd input{inputFd_, POLLIN, 0};
      const int ready = ::poll(&input, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      if ((input.revents & POLLIN) == 0) return inputLost();  // hung up or invalid
    }
    readable = false;
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return inputLost();
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), owner_.clock());
    if (static_cast<std::size_t>(n) < sizeof buffer) return;
  }
}

// The terminal has gone: nobody can answer a key any more, so end as a hang-up would,
// or, while ending signals are held, let the program finish its work first.
void TerminalInput::inputLost() {
  inputGone_ = true;
  if (terminal_restore::holding()) {
    terminal_restore::keep(SIGHUP);
    return;
  }
  owner_.giveBack();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
  throw Failure(Failure::Kind::device, "Device I/O error", "terminal input");
}

namespace {

// A training run polls after every pattern. Asking the terminal about once a frame keeps the
// system call out of its loop, and a key is still answered within the frame that shows it;
// the clock that says when is read only at the polls of a stride that spans that time.
constexpr std::chrono::microseconds askInterval{16'667};

}  // namespace

bool TerminalInput::keyWaiting() {
  if (!ready_.empty()) return true;
  if (!owner_.open() || inputGone_) return false;
  owner_.checkResize();
  if (readStride_.due()) {
    const auto now = owner_.clock();
    if (now - lastRead_ >= askInterval) {
      readInput();
      lastRead_ = now;
    }
    readStride_.read(now, askInterval - (now - lastRead_));
  }
  // Whole keys come out without the time; only bytes still held (a lone Esc, the start of a
  // sequence) need it, to be given up as keys of their own once they have waited enough.
  if (decoder_.holding()) {
    const Key key = decoder_.next(owner_.clock());
    if (!key.empty()) ready_.push_back(key);
  }
  return !ready_.empty();
}

Key TerminalInput::pollKey() {
  if (!keyWaiting()) return {};
  const Key key = ready_.front();
  ready_.pop_front();
  return key;
}

bool TerminalInput::waitForInput(std::chrono::milliseconds timeout) {
  const auto deadline = owner_.clock() + timeout;
  // A wait looks at the terminal itself below; only a look without waiting must ask now.
  if (timeout <= std::chrono::milliseconds::zero()) askAtNextPoll();
  for (;;) {
    if (keyWaiting()) return true;
    if (terminal_restore::heldSignal() != 0) return false;
    const auto now = owner_.clock();
    if (now >= deadline) return false;
    if (!owner_.open() || inputGone_) {
      std::this_thread::sleep_for(deadline - now);
      return false;
    }
    auto until = deadline;
    if (const auto held = decoder_.deadline()) until = std::min(until, *held);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration::zero()));
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakeReadFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 60'000)));
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      readInput(true);
      lastRead_ = owner_.clock();
    } else {
      askAtNextPoll();
    }
  }
}

}  // namespace console
