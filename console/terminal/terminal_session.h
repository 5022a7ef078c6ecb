#pragma once
// The terminal taken over through curses (modes, alternate screen, keypad, terminfo) and
// given back: what curses does for the device. It draws nothing; the device's frame writer
// does, with the strings this tells.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <termios.h>

#include "console/keys.h"
#include "console/terminal/colour_map.h"
#include "console/terminal/frame_writer.h"
#include "console/terminal/terminal_restore.h"

struct screen;

namespace console {

class TerminalSession {
 public:
  // Takes the terminal of type `type` on the two descriptors; installs the handlers that give
  // it back (with `onResize` and `onHeldSignal` as their hooks). Throws Failure when the type
  // is no full-screen terminal or cannot move the cursor; the terminal is then as it was.
  TerminalSession(int inputFd, int outputFd, const std::string& type, terminal_restore::Hook onResize,
                  terminal_restore::Hook onHeldSignal);
  ~TerminalSession() { giveBack(false, {}); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // A string of the terminal's description, without padding; "" when it has none.
  static std::string capability(const char* name);
  // What drawing needs of the description.
  TerminalStrings strings() const { return strings_; }
  ColourMode colourMode() const { return mode_; }
  // The exact sequences the description names for the PC's keys.
  std::vector<std::pair<std::string, Key>> keySequences() const;

  // The terminal's size, as its window size told it.
  int lines() const { return rows_; }
  int columns() const { return columns_; }
  // The terminal's new size, as the window size tells it; the scroll region follows it.
  void resize(int rows, int columns);

  // Whether the terminal can hide its cursor.
  bool cursorHides() const;

  void bell() const;
  // What curses has written of its set-up goes out before the device's own bytes.
  void flush() const;

  // Gives the terminal back (idempotent). With `writeBytes`, first `attributesOff` and what
  // leaves a blank bottom line and the normal screen; after a hang-up nobody sees them.
  void giveBack(bool writeBytes, std::string_view attributesOff);

 private:
  void release();
  std::string bottomLine() const;
  std::string restoreBytes() const;

  int inputFd_;
  int outputFd_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  termios saved_{};
  bool open_ = false;
  TerminalStrings strings_;
  ColourMode mode_ = ColourMode::none;
  int rows_ = 0;
  int columns_ = 0;
  // The lines the terminal's scroll region spans.
  int regionRows_ = 0;
  // What gives the terminal back after the cursor is on the bottom line: cursor shown,
  // keypad off, normal screen.
  std::string leaveBytes_;
};

}  // namespace console
