#pragma once
// The last line of defence for the terminal: on a fatal or ending signal the handler writes
// bytes prepared in advance (attributes off, cursor on, keypad off, normal screen) with
// write(2), puts the saved terminal modes back, and lets the signal take its default course.
// One terminal is armed at a time.

#include <string_view>

#include <termios.h>

namespace console::terminal_restore {

// Remembers the dispositions of every signal touched here, so disarm can put them back.
// Call before the terminal library installs handlers of its own.
void saveDispositions();

// Installs the handlers. `restoreBytes` is copied (it must fit in 512 bytes; it is cut there).
void arm(int outputFd, int inputFd, const termios& saved, std::string_view restoreBytes);

// Puts back the dispositions saved last, and forgets the terminal.
void disarm();

// Called on SIGWINCH (safe in a signal handler), after disarm no more.
using ResizeHook = void (*)();
void onResize(ResizeHook hook);

}  // namespace console::terminal_restore
