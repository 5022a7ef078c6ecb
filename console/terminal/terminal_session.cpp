#include "console/terminal/terminal_session.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "console/failure.h"
#include "console/terminal/fd_write.h"
#include "console/terminal/terminal_type.h"

namespace console {

namespace {

bool flag(const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; }

TerminalStrings loadStrings() {
  TerminalStrings strings;
  strings.clear = TerminalSession::capability("clear");
  strings.cursorTo = TerminalSession::capability("cup");
  strings.attributesOff = TerminalSession::capability("sgr0");
  strings.bold = TerminalSession::capability("bold");
  strings.blink = TerminalSession::capability("blink");
  strings.reverse = TerminalSession::capability("rev");
  strings.foreground = TerminalSession::capability("setaf");
  strings.background = TerminalSession::capability("setab");
  strings.lineSetEnable = TerminalSession::capability("enacs");
  strings.lineSetOn = TerminalSession::capability("smacs");
  strings.lineSetOff = TerminalSession::capability("rmacs");
  strings.lineDrawing = TerminalSession::capability("acsc");
  strings.safeToMoveWithAttributes = flag("msgr");
  strings.lastCellScrolls = flag("am") && !flag("xenl");
  return strings;
}

Failure unavailable(const std::string& why) {
  return Failure(Failure::Kind::device, "Device unavailable", "terminal (" + why + ")");
}

// An environment variable set for as long as this lives, then put back as it was.
class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name); old != nullptr) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentValue() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

std::string TerminalSession::capability(const char* name) {
  const char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(value);
}

TerminalSession::TerminalSession(int inputFd, int outputFd, const std::string& type, terminal_restore::Hook onResize,
                                 terminal_restore::Hook onHeldSignal)
    : inputFd_(inputFd), outputFd_(outputFd) {
  ::tcgetattr(inputFd_, &saved_);
  if (type.empty() || type == "dumb") {
    throw unavailable("TERM names no full-screen terminal: \"" + type + "\"");
  }
  // Asked first on its own, since a newterm that fails leaves memory behind.
  if (!terminalTypeKnown(type, outputFd_)) throw unavailable("unknown terminal type \"" + type + "\"");

  terminal_restore::saveDispositions();
  // The size that counts is the terminal's own, whatever LINES and COLUMNS say, kept here.
  winsize size{};
  const bool sized = ::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  out_ = ::fdopen(::dup(outputFd_), "w");
  in_ = ::fdopen(::dup(inputFd_), "r");
  if (out_ != nullptr && in_ != nullptr) {
    if (sized) {
      // curses draws nothing, yet sizes its screens to the terminal: told its lines and a
      // single column, they stay small however large the terminal is. The lines stay true,
      // since curses sets the scroll region to them as it takes the terminal.
      const EnvironmentValue lines("LINES", std::to_string(size.ws_row));
      const EnvironmentValue columns("COLUMNS", "1");
      ::use_env(TRUE);
      ::use_tioctl(FALSE);
      screen_ = ::newterm(type.c_str(), out_, in_);
    } else {
      ::use_tioctl(TRUE);
      screen_ = ::newterm(type.c_str(), out_, in_);
    }
  }
  if (screen_ == nullptr) {
    release();
    throw unavailable("unknown terminal type \"" + type + "\"");
  }
  ::set_term(screen_);
  open_ = true;
  rows_ = sized ? size.ws_row : LINES;
  columns_ = sized ? size.ws_col : COLS;
  regionRows_ = LINES;

  try {
    // keypad() below switches the keys to application mode; the handlers switch it back.
    leaveBytes_ = capability("cnorm") + capability("rmkx") + capability("rmcup");
    terminal_restore::onResize(onResize);
    terminal_restore::onHeldSignal(onHeldSignal);
    terminal_restore::arm(outputFd_, inputFd_, saved_, restoreBytes());

    ::cbreak();
    ::noecho();
    ::nonl();
    ::intrflush(stdscr, FALSE);
    ::keypad(stdscr, TRUE);
    ::typeahead(-1);  // keys are read by the device, not by curses: never hold output back for them
    ::leaveok(stdscr, TRUE);
    ::scrollok(stdscr, FALSE);
    ::curs_set(0);

    // Ctrl-S and Ctrl-Q are keys here, not flow control that would freeze the screen.
    termios modes{};
    ::tcgetattr(inputFd_, &modes);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(inputFd_, TCSANOW, &modes);
    ::def_prog_mode();
    terminal_restore::setResume(modes, capability("smcup") + capability("civis") + capability("smkx"));

    strings_ = loadStrings();
    if (strings_.cursorTo.empty()) throw unavailable("\"" + type + "\" cannot move the cursor");
    if (::has_colors() && !strings_.foreground.empty() && !strings_.background.empty()) {
      // curses draws nothing, so it needs no pairs of its own: it only tells the counts.
      ::start_color();
      mode_ = chooseColourMode(true, COLORS, COLOR_PAIRS);
    }
  } catch (...) {
    giveBack(false, {});
    throw;
  }
}

std::vector<std::pair<std::string, Key>> TerminalSession::keySequences() const {
  struct TerminfoKey {
    const char* name;
    Key key;
  };
  static constexpr TerminfoKey terminfoKeys[] = {
      {"kf1", Key::extended(scan::f1)},    {"kf2", Key::extended(scan::f2)},
      {"kf3", Key::extended(scan::f3)},    {"kf4", Key::extended(scan::f4)},
      {"kf5", Key::extended(scan::f5)},    {"kf6", Key::extended(scan::f6)},
      {"kf7", Key::extended(scan::f7)},    {"kf8", Key::extended(scan::f8)},
      {"kf9", Key::extended(scan::f9)},    {"kf10", Key::extended(scan::f10)},
      {"kcuu1", Key::extended(scan::up)},  {"kcud1", Key::extended(scan::down)},
      {"kcub1", Key::extended(scan::left)}, {"kcuf1", Key::extended(scan::right)},
      {"khome", Key::extended(scan::home)}, {"kend", Key::extended(scan::end)},
      {"kpp", Key::extended(scan::pageUp)}, {"knp", Key::extended(scan::pageDown)},
      {"kich1", Key::extended(scan::insert)}, {"kdch1", Key::extended(scan::del)},
  };
  std::vector<std::pair<std::string, Key>> sequences;
  for (const auto& [name, key] : terminfoKeys) {
    std::string sequence = capability(name);
    if (sequence.size() > 1 && sequence[0] == '\x1b') sequences.emplace_back(std::move(sequence), key);
  }
  return sequences;
}

void TerminalSession::resize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  // curses set the scroll region to the lines the terminal had as it was taken, and a
  // terminal that grows may keep that region (foot, still settling its window as the
  // program starts, does). The line feeds that take the cursor past an image would then
  // scroll the rows above the region's end, the image with them: the region is made the
  // whole screen again. The cursor it homes is placed anew by the next frame.
  if (rows != regionRows_) {
    if (const char* region = ::tiparm(capability("csr").c_str(), 0, rows - 1); region != nullptr) {
      writeAll(outputFd_, withoutPadding(region));
    }
    regionRows_ = rows;
  }
  terminal_restore::setRestoreBytes(restoreBytes());
}

bool TerminalSession::cursorHides() const { return !capability("civis").empty(); }

std::string TerminalSession::bottomLine() const {
  std::string bytes;
  if (const char* move = ::tiparm(capability("cup").c_str(), rows_ - 1, 0); move != nullptr) {
    bytes += withoutPadding(move);
  }
  return bytes + "\r" + capability("op") + capability("el");
}

// A signal's way out, as the normal one: from a blank bottom line (on a terminal without an
// alternate screen the shell's prompt goes there, not where the last frame ended).
std::string TerminalSession::restoreBytes() const { return capability("sgr0") + bottomLine() + leaveBytes_; }

void TerminalSession::bell() const {
  if (open_) ::beep();
}

// curses sends its set-up (the alternate screen, the keypad's application mode, margins)
// as it takes the terminal, and nothing else while it is never refreshed: its first
// refresh would clear the screen in a write per line, where the device's first frame
// clears it once. The set-up is not sent again here: a second alternate-screen switch
// puts foot's images a text row too high.
void TerminalSession::flush() const { std::fflush(out_); }

void TerminalSession::giveBack(bool writeBytes, std::string_view attributesOff) {
  if (!open_) return;
  open_ = false;
  if (writeBytes) {
    // The terminal is given back here, from a blank bottom line with attributes off; curses,
    // which has not drawn the cells, would start from where it believes the cursor to be,
    // so what it sends on ending goes nowhere.
    const std::string bytes = std::string(attributesOff) + bottomLine() + leaveBytes_;
    writeAll(outputFd_, bytes);
    if (const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC); nowhere >= 0) {
      if (out_ != nullptr) ::dup2(nowhere, ::fileno(out_));
      ::close(nowhere);
    }
  } else {
    // What curses sends on ending then reaches the terminal: its cursor goes to the bottom
    // line of the terminal's real size.
    ::resize_term(rows_, COLS);
  }
  ::endwin();
  ::tcsetattr(inputFd_, TCSANOW, &saved_);
  terminal_restore::disarm();
  ::delscreen(screen_);
  screen_ = nullptr;
  release();
}

void TerminalSession::release() {
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
  out_ = in_ = nullptr;
}

}  // namespace console
