#pragma once
// The device's input side: keys read from the terminal and decoded, waits that end at a key,
// a resize or a kept signal (through a wake pipe the signal handlers write to), and a
// terminal that has gone away.

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "console/keys.h"
#include "console/poll_stride.h"
#include "console/terminal/key_decoder.h"

namespace console {

class TerminalInput {
 public:
  using Clock = std::chrono::steady_clock;

  // What the input side asks of the device around it.
  struct Owner {
    // Whether the device still has the terminal.
    std::function<bool()> open;
    // Takes a new size into account when one is pending.
    std::function<void()> checkResize;
    // Gives the terminal back (the input is gone).
    std::function<void()> giveBack;
    // The clock (empty: the steady clock).
    std::function<Clock::time_point()> clock;
  };

  // One input at a time: the signal handlers' hooks reach it. Throws Failure without a pipe.
  TerminalInput(int inputFd, KeyDecoder decoder, Owner owner);
  ~TerminalInput() { close(); }
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Safe in a signal handler: a window change, and a wait ended at once.
  static void onResizeSignal();
  static void wakeUp();
  // Whether a window change came since the last call; the wake pipe is emptied.
  bool takeResize();
  // As if a window change had come.
  static void markResize();

  // The wake pipe closed (idempotent): the terminal has been given back.
  void close();

  KeyDecoder& decoder() { return decoder_; }
  // Bytes typed while the terminal was asked something.
  void typed(std::string_view bytes) { decoder_.feed(bytes, owner_.clock()); }

  bool keyWaiting();
  Key pollKey();
  bool waitForInput(std::chrono::milliseconds timeout);

 private:
  // `readable`: poll has just said input is there.
  void readInput(bool readable = false);
  void inputLost();
  // The next poll that does not wait asks the terminal, whenever it last did.
  void askAtNextPoll() {
    lastRead_ = {};
    readStride_.restart();
  }

  int inputFd_;
  int wakeReadFd_ = -1;
  int wakeWriteFd_ = -1;
  KeyDecoder decoder_;
  Owner owner_;
  std::deque<Key> ready_;
  bool inputGone_ = false;
  // When the terminal was last asked for input by a poll that does not wait, and which
  // polls read the clock to see whether it is time to ask again.
  Clock::time_point lastRead_{};
  PollStride readStride_;
};

}  // namespace console
