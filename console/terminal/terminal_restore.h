#pragma once
// The last line of defence for the terminal: on a fatal or ending signal the handler writes
// bytes prepared in advance (attributes off, cursor on, keypad off, normal screen) with
// write(2), puts the saved terminal modes back, and lets the signal take its default course.
// Ctrl-Z gives the terminal back the same way before the process stops, and a continue
// takes it again (program modes, alternate screen, keypad) and asks for a full repaint.
// One terminal is armed at a time.

#include <csignal>
#include <string_view>

#include <termios.h>

namespace console::terminal_restore {

// Remembers the dispositions of every signal touched here, so disarm can put them back.
// Call before the terminal library installs handlers of its own.
void saveDispositions();

// Installs the handlers. `restoreBytes` is copied (it must fit in 512 bytes; it is cut there).
void arm(int outputFd, int inputFd, const termios& saved, std::string_view restoreBytes);
// New bytes for the handlers to give the terminal back with (same limit), as when the
// terminal's size changed; safe against a signal arriving meanwhile.
void setRestoreBytes(std::string_view restoreBytes);
// The modes and bytes that take the terminal again after a stop (same limit).
void setResume(const termios& programModes, std::string_view resumeBytes);

// Puts back the dispositions saved last, and forgets the terminal.
void disarm();

using Hook = void (*)();
// Called on SIGWINCH and after a continue (safe in a signal handler), after disarm no more.
void onResize(Hook hook);
// Called when an ending signal is kept while held (safe in a signal handler).
void onHeldSignal(Hook hook);

// While held, SIGINT, SIGTERM and SIGHUP are kept instead of ending the process (a hang-up
// is kept in preference to the others). Releasing the hold with a signal kept ends the
// process as that signal does, the terminal given back first.
void holdEndingSignals(bool hold);
bool holding();
// The signal kept while held, or 0.
int heldSignal();
// Keeps `signal` as if it had arrived while held (for a terminal found gone).
void keep(int signal);

}  // namespace console::terminal_restore
