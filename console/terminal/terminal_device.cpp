#include "console/terminal/terminal_device.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <thread>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/graphics.h"
#include "console/terminal/ascii_fallback.h"
#include "console/terminal/colour_map.h"
#include "console/terminal/fd_write.h"
#include "console/terminal/frame_writer.h"
#include "console/terminal/graphics_capability.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_diff.h"
#include "console/terminal/sixel_encoder.h"
#include "console/terminal/terminal_locale.h"
#include "console/terminal/terminal_restore.h"
#include "console/terminal/terminal_type.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view hitAnyKey = "Hit any key to return to system";

class CursesDevice;
CursesDevice* liveDevice = nullptr;

// Written by the SIGWINCH handler; the wake pipe ends a wait at once.
volatile std::sig_atomic_t resizePending = 0;
int wakeWriteFd = -1;

void wakeUp() {
  if (wakeWriteFd >= 0) {
    const char byte = 'r';
    [[maybe_unused]] const ssize_t n = ::write(wakeWriteFd, &byte, 1);
  }
}

void onResizeSignal() {
  resizePending = 1;
  wakeUp();
}

// How long start-up waits for each round of the terminal's answers about graphics.
constexpr std::chrono::milliseconds graphicsPatience{100};

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// A string of the terminal's description, without the delays real serial terminals needed.
std::string capability(const char* name) {
  const char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(value);
}

bool flag(const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; }

// What drawing needs of the terminal description curses has loaded.
TerminalStrings terminalStrings() {
  TerminalStrings strings;
  strings.clear = capability("clear");
  strings.cursorTo = capability("cup");
  strings.attributesOff = capability("sgr0");
  strings.bold = capability("bold");
  strings.blink = capability("blink");
  strings.reverse = capability("rev");
  strings.foreground = capability("setaf");
  strings.background = capability("setab");
  strings.lineSetEnable = capability("enacs");
  strings.lineSetOn = capability("smacs");
  strings.lineSetOff = capability("rmacs");
  strings.lineDrawing = capability("acsc");
  strings.safeToMoveWithAttributes = flag("msgr");
  strings.lastCellScrolls = flag("am") && !flag("xenl");
  return strings;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

class CursesDevice final : public TerminalDevice {
 public:
  explicit CursesDevice(const TerminalOptions& options);
  ~CursesDevice() override { restore(); }

  void present(const TextScreen& screen, int border) override;
  void presentGraphics(const GraphicsScreen& screen) override;
  Key pollKey() override;
  bool keyWaiting() override;
  bool waitForInput(std::chrono::milliseconds timeout) override;
  void bell() override;
  void tone(double frequency, double ticks) override;
  bool isMonochrome() const override { return mode_ == ColourMode::none; }
  // A terminal that is only too small for now still has graphics: the picture waits.
  bool hasGraphics() const override { return open_ && graphics_ != GraphicsMode::none; }
  GraphicsMode graphicsMode() const override { return graphics_; }
  void restore() override;
  void holdEndingSignals(bool hold) override;
  int endingSignal() const override { return terminal_restore::heldSignal(); }

 private:
  void release();
  // `readable`: poll has just said input is there.
  void readInput(bool readable = false);
  void inputLost();
  // After a hang-up kept for the program, nobody sees the terminal any more.
  bool hungUp() const { return terminal_restore::heldSignal() == SIGHUP; }
  void handleResize();
  void prepareCells();
  TerminalCell pairCell(int pair) const;
  void paintCell(int row, int column, std::uint8_t character, std::uint8_t attribute);
  void paintAll(const TextScreen& screen, int border);
  void paintGlyph(int row, int column, char32_t glyph, std::uint8_t attribute);
  void paintNotice();
  void fillWith(int pair);
  void sendFrame(std::string_view after = {});
  void detectGraphics(GraphicsMode requested, const std::string& type);
  PixelSize windowCell() const;
  PixelSize cellPixels() const;
  void presentGlyphs();
  void presentSixel(PixelSize cell);

  int inputFd_;
  int outputFd_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  int wakeReadFd_ = -1;
  // curses sets the terminal up and gives it back; the cells are drawn here, each frame
  // in one write.
  std::optional<FrameWriter> writer_;
  std::string frame_;
  // What gives the terminal back after the cursor is on the bottom line: cursor shown,
  // keypad off, normal screen.
  std::string leaveBytes_;
  // Each attribute byte as the terminal shows it (colours and attributes, no glyph).
  std::array<TerminalCell, 256> attributeCells_{};
  termios saved_{};
  bool open_ = false;
  bool inputGone_ = false;
  bool utf8_ = false;
  ColourMode mode_ = ColourMode::none;
  Placement placement_{false, 0, 0};

  KeyDecoder decoder_;
  std::deque<Key> ready_;

  // What the caller last asked to show; while paintedValid_, the terminal shows it.
  TextScreen wanted_;
  int wantedBorder_ = 0;
  bool haveWanted_ = false;
  int paintedBorder_ = -1;
  bool paintedValid_ = false;

  // The graphics screen, while it shows: one glyph per 8 x 8 cell.
  GraphicsScreen wantedGraphics_;
  bool showingGraphics_ = false;
  bool glyphsValid_ = false;

  // How the graphics screen is shown, and what the terminal told about sixel.
  GraphicsMode graphics_ = GraphicsMode::none;
  bool sixelForced_ = false;
  BlockSet blocks_ = BlockSet::quadrants;
  PixelSize reportedCell_;
  PixelSize sixelLimit_;
  bool scrollsAtBottom_ = true;
  std::string blackBackground_;
  SixelEncoder encoder_;
  Picture paintedPicture_{};
  bool pictureValid_ = false;
  // A sixel image is on the terminal, which the cells drawn know nothing of.
  bool sixelShown_ = false;

  Clock::time_point lastTone_{};
  // When the terminal was last asked for input by a poll that does not wait.
  Clock::time_point lastRead_{};
};

CursesDevice::CursesDevice(const TerminalOptions& options)
    : inputFd_(options.inputFd),
      outputFd_(options.outputFd),
      decoder_(KeyDecoder::defaultEscapeDelay, options.escapePrefix) {
  if (liveDevice != nullptr) {
    throw Failure(Failure::Kind::device, "Device unavailable", "terminal (already in use)");
  }
  if (::isatty(inputFd_) == 0 || ::isatty(outputFd_) == 0) {
    throw Failure(Failure::Kind::device, "Device unavailable",
                  "terminal (standard input and output must be a terminal)");
  }
  utf8_ = chooseUtf8Locale();
  ::tcgetattr(inputFd_, &saved_);

  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw Failure(Failure::Kind::device, "Device fault", "terminal (no pipe)");
  }
  wakeReadFd_ = wake[0];
  wakeWriteFd = wake[1];

  std::string type = options.terminalType;
  if (type.empty()) {
    const char* fromEnvironment = std::getenv("TERM");
    type = fromEnvironment != nullptr ? fromEnvironment : "";
  }
  if (type.empty() || type == "dumb") {
    release();
    throw Failure(Failure::Kind::device, "Device unavailable",
                  "terminal (TERM names no full-screen terminal: \"" + type + "\")");
  }

  // Asked first on its own, since a newterm that fails leaves memory behind.
  if (!terminalTypeKnown(type, outputFd_)) {
    release();
    throw Failure(Failure::Kind::device, "Device unavailable", "terminal (unknown terminal type \"" + type + "\")");
  }

  terminal_restore::saveDispositions();
  // The size comes from the terminal itself, whatever LINES and COLUMNS say.
  ::use_tioctl(TRUE);
  out_ = ::fdopen(::dup(outputFd_), "w");
  in_ = ::fdopen(::dup(inputFd_), "r");
  if (out_ != nullptr && in_ != nullptr) screen_ = ::newterm(type.c_str(), out_, in_);
  if (screen_ == nullptr) {
    release();
    throw Failure(Failure::Kind::device, "Device unavailable", "terminal (unknown terminal type \"" + type + "\")");
  }
  ::set_term(screen_);
  open_ = true;
  liveDevice = this;

  try {
    // keypad() below switches the keys to application mode; the handlers switch it back.
    leaveBytes_ = capability("cnorm") + capability("rmkx") + capability("rmcup");
    const std::string restoreBytes = capability("sgr0") + leaveBytes_;
    terminal_restore::onResize(&onResizeSignal);
    terminal_restore::onHeldSignal(&wakeUp);
    terminal_restore::arm(outputFd_, inputFd_, saved_, restoreBytes);

    ::cbreak();
    ::noecho();
    ::nonl();
    ::intrflush(stdscr, FALSE);
    ::keypad(stdscr, TRUE);
    ::typeahead(-1);  // keys are read here, not by curses: never hold output back for them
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

    const TerminalStrings strings = terminalStrings();
    if (strings.cursorTo.empty()) {
      throw Failure(Failure::Kind::device, "Device unavailable", "terminal (\"" + type + "\" cannot move the cursor)");
    }
    if (::has_colors() && !strings.foreground.empty() && !strings.background.empty()) {
      // curses draws nothing, so it needs no pairs of its own: it only tells the counts.
      ::start_color();
      mode_ = chooseColourMode(true, COLORS, COLOR_PAIRS);
    }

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
    for (const auto& [name, key] : terminfoKeys) {
      const std::string sequence = capability(name);
      if (sequence.size() > 1 && sequence[0] == '\x1b') decoder_.addSequence(sequence, key);
    }

    writer_.emplace(strings, mode_ != ColourMode::none, utf8_);
    prepareCells();
    ::doupdate();  // what curses holds back (the alternate screen, the keypad) goes out first
    detectGraphics(options.graphics, type);

    resizePending = 1;
    handleResize();
  } catch (...) {
    restore();
    throw;
  }
}

void CursesDevice::detectGraphics(GraphicsMode requested, const std::string& type) {
  GraphicsFacts facts;
  facts.colour = mode_ != ColourMode::none;
  facts.utf8 = utf8_;
  facts.linuxConsole = type == "linux" || type.starts_with("linux-");
  sixelForced_ = requested == GraphicsMode::sixel;
  if (facts.colour && (requested == GraphicsMode::automatic || sixelForced_)) {
    std::string typed;
    const TerminalReport report =
        queryTerminal(inputFd_, outputFd_, sixelForced_, windowCell(), LINES, graphicsPatience, typed);
    decoder_.feed(typed, Clock::now());
    reportedCell_ = report.cell;
    sixelLimit_ = report.sixelLimit;
    scrollsAtBottom_ = report.scrollsAtBottom.value_or(true);
    facts.sixelUsable = report.listsSixel && cellPixels().known();
  }
  // The Linux console's font says which blocks it has; its usual font in the kernel has halves.
  if (facts.linuxConsole) facts.blocks = consoleFontBlocks(outputFd_).value_or(BlockSet::halves);
  graphics_ = chooseGraphics(requested, facts);
  blocks_ = facts.blocks;
  if (const std::string setBackground = capability("setab"); !setBackground.empty() && facts.colour) {
    blackBackground_ = ::tiparm(setBackground.c_str(), cursesColour(mode_, 0));
  }
}

PixelSize CursesDevice::windowCell() const {
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  }
  return {};
}

// From the window size when the terminal fills it in (it follows font changes), else
// from the terminal's own report.
PixelSize CursesDevice::cellPixels() const {
  if (const PixelSize cell = windowCell(); cell.known()) return cell;
  if (reportedCell_.known()) return reportedCell_;
  return sixelForced_ ? assumedCell : PixelSize{};
}

void CursesDevice::release() {
  closeFd(wakeReadFd_);
  closeFd(wakeWriteFd);
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
  out_ = in_ = nullptr;
}

void CursesDevice::restore() {
  if (!open_) return;
  open_ = false;
  if (writer_ && !hungUp()) {
    // The terminal is given back here, from a blank bottom line with attributes off; curses,
    // which has not drawn the cells, would start from where it believes the cursor to be,
    // so what it sends on ending goes nowhere.
    frame_.clear();
    writer_->resetAttributes(frame_);
    if (const char* move = ::tiparm(capability("cup").c_str(), LINES - 1, 0); move != nullptr) {
      frame_ += withoutPadding(move);
    }
    frame_ += "\r" + capability("op") + capability("el") + leaveBytes_;
    writeAll(outputFd_, frame_);
    if (const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC); nowhere >= 0) {
      if (out_ != nullptr) ::dup2(nowhere, ::fileno(out_));
      ::close(nowhere);
    }
  }
  writer_.reset();
  ::endwin();
  ::tcsetattr(inputFd_, TCSANOW, &saved_);
  terminal_restore::disarm();
  ::delscreen(screen_);
  screen_ = nullptr;
  release();
  liveDevice = nullptr;
}

// The terminal colours of a pair; pair 0 is white on black.
TerminalCell CursesDevice::pairCell(int pair) const {
  TerminalCell cell;
  if (mode_ != ColourMode::none && pair != 0) {
    const PairColours colours = pairColours(mode_, pair);
    cell.foreground = static_cast<std::uint8_t>(colours.foreground);
    cell.background = static_cast<std::uint8_t>(colours.background);
  }
  return cell;
}

void CursesDevice::prepareCells() {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellStyle style = cellStyle(mode_, static_cast<std::uint8_t>(attribute));
    TerminalCell cell = pairCell(style.pair);
    if (style.bold) cell.flags |= TerminalCell::bold;
    if (style.blink) cell.flags |= TerminalCell::blink;
    if (style.reverse) cell.flags |= TerminalCell::reverse;
    attributeCells_[static_cast<std::size_t>(attribute)] = cell;
  }
}

void CursesDevice::fillWith(int pair) { writer_->fill(pairCell(pair)); }

void CursesDevice::paintCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  TerminalCell cell = attributeCells_[attribute];
  if (utf8_) {
    cell.glyph = cp437ToUnicode(character);
  } else {
    const AsciiGlyph glyph = asciiFallback(character);
    cell.glyph = static_cast<unsigned char>(glyph.character);
    if (glyph.lineDrawing) cell.flags |= TerminalCell::lineDrawing;
  }
  writer_->put(placement_.top + row - 1, placement_.left + column - 1, cell);
}

void CursesDevice::paintAll(const TextScreen& screen, int border) {
  fillWith(borderPair(mode_, border));
  for (int row = 1; row <= TextScreen::rows; ++row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      paintCell(row, column, screen.character(row, column), screen.attribute(row, column));
    }
  }
}

// What changed goes to the terminal in one write, with `after` (an image) behind it.
void CursesDevice::sendFrame(std::string_view after) {
  frame_.clear();
  writer_->render(frame_);
  frame_ += after;
  if (!frame_.empty()) writeAll(outputFd_, frame_);
}

void CursesDevice::paintNotice() {
  fillWith(0);
  TerminalCell cell = pairCell(0);
  const std::string lines[] = {
      "Terminal too small: " + std::to_string(COLS) + " x " + std::to_string(LINES),
      "Make it at least " + std::to_string(TextScreen::columns) + " x " + std::to_string(TextScreen::rows),
  };
  const int top = std::max(0, LINES / 2 - 1);
  for (int i = 0; i < 2 && top + i < LINES; ++i) {
    const int length = std::min(static_cast<int>(lines[i].size()), COLS);
    const int left = std::max(0, (COLS - length) / 2);
    for (int k = 0; k < length; ++k) {
      cell.glyph = static_cast<unsigned char>(lines[i][static_cast<std::size_t>(k)]);
      writer_->put(top + i, left + k, cell);
    }
  }
  sendFrame();
}

void CursesDevice::handleResize() {
  if (!resizePending) return;
  resizePending = 0;
  char drain[64];
  while (::read(wakeReadFd_, drain, sizeof drain) > 0) {
  }
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    ::resizeterm(size.ws_row, size.ws_col);
  }
  placement_ = placeScreen(LINES, COLS);
  writer_->resize(LINES, COLS);
  paintedValid_ = false;
  glyphsValid_ = false;
  pictureValid_ = false;
  if (!placement_.fits) {
    paintNotice();
  } else if (showingGraphics_) {
    presentGraphics(wantedGraphics_);
  } else if (haveWanted_) {
    present(wanted_, wantedBorder_);
  } else {
    fillWith(borderPair(mode_, 0));
    sendFrame();
  }
}

void CursesDevice::present(const TextScreen& screen, int border) {
  if (!open_ || hungUp()) return;
  handleResize();
  showingGraphics_ = false;
  glyphsValid_ = false;
  pictureValid_ = false;
  if (sixelShown_) {
    // The image goes with a clear screen; the cells drawn before it are blanks.
    writer_->forget();
    paintedValid_ = false;
    sixelShown_ = false;
  }
  const bool paint = placement_.fits;  // else the notice stands until the terminal grows
  if (paint && paintedValid_ && border == paintedBorder_) {
    // What was asked last is what the terminal shows.
    for (const CellSpan& span : changedSpans(wanted_, screen)) {
      for (int column = span.first; column <= span.last; ++column) {
        paintCell(span.row, column, screen.character(span.row, column), screen.attribute(span.row, column));
      }
    }
  } else if (paint) {
    paintAll(screen, border);
  }
  wanted_ = screen;
  wantedBorder_ = border;
  haveWanted_ = true;
  if (!paint) return;
  paintedBorder_ = border;
  paintedValid_ = true;
  sendFrame();
}

void CursesDevice::paintGlyph(int row, int column, char32_t glyph, std::uint8_t attribute) {
  TerminalCell cell = attributeCells_[attribute];
  // Without UTF-8 there is no graphics screen to ask for; this keeps a stray one legible.
  cell.glyph = utf8_ || glyph < 0x80 ? glyph : U'#';
  writer_->put(placement_.top + row - 1, placement_.left + column - 1, cell);
}

void CursesDevice::presentGraphics(const GraphicsScreen& screen) {
  if (!open_ || hungUp()) return;
  handleResize();
  wantedGraphics_ = screen;
  showingGraphics_ = true;
  paintedValid_ = false;
  if (!placement_.fits) return;
  const PixelSize cell = cellPixels();
  const bool withinLimit = !sixelLimit_.known() || (GraphicsScreen::columns * cell.width <= sixelLimit_.width &&
                                                    GraphicsScreen::rows * cell.height <= sixelLimit_.height);
  if (graphics_ == GraphicsMode::sixel && cell.known() && withinLimit) {
    presentSixel(cell);
  } else {
    presentGlyphs();
  }
}

// A cell holding a character shows it; any other cell shows its pixels in braille or
// block characters.
void CursesDevice::presentGlyphs() {
  constexpr std::uint8_t whiteOnBlack = makeAttribute(15, 0);
  if (!glyphsValid_) fillWith(borderPair(mode_, 0));
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      const std::optional<std::uint8_t> text = wantedGraphics_.text(row, column);
      char32_t glyph = U' ';
      if (text && *text != ' ' && *text != 0) {
        glyph = cp437ToUnicode(*text);
      } else if (graphics_ == GraphicsMode::blocks) {
        glyph = blockGlyph(wantedGraphics_, row, column, blocks_);
      } else if (const char32_t dots = brailleGlyph(wantedGraphics_, row, column); dots != U'\u2800') {
        glyph = dots;
      }
      paintGlyph(row, column, glyph, whiteOnBlack);
    }
  }
  glyphsValid_ = true;
  sendFrame();
}

// The whole 80 x 25 area as one image, sent again whenever the picture changes.
void CursesDevice::presentSixel(PixelSize cell) {
  const Picture picture = composePicture(wantedGraphics_);
  if (pictureValid_ && picture == paintedPicture_) return;
  // The text beneath is made blank first, in the same write as the image.
  if (!pictureValid_) fillWith(borderPair(mode_, 0));
  const int width = GraphicsScreen::columns * cell.width;
  const int height = GraphicsScreen::rows * cell.height;
  // The cursor and its attributes are saved around the image, so the cells drawn still
  // know them.
  std::string frame = "\x1b" "7" + cursorTo(placement_.top, placement_.left);
  frame += encoder_.encode(picture, width, height);
  if (scrollsAtBottom_ && placement_.top + GraphicsScreen::rows >= LINES) {
    // The image ended on the bottom line and the terminal scrolled: scroll back and draw
    // the top text row again.
    frame += blackBackground_ + "\x1b[T" + cursorTo(placement_.top, placement_.left);
    frame += encoder_.encode(picture, width, height, 0, cell.height);
  }
  frame += "\x1b" "8";
  sendFrame(frame);
  paintedPicture_ = picture;
  pictureValid_ = true;
  sixelShown_ = true;
}

void CursesDevice::readInput(bool readable) {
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
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
    if (static_cast<std::size_t>(n) < sizeof buffer) return;
  }
}

// The terminal has gone: nobody can answer a key any more, so end as a hang-up would,
// or, while ending signals are held, let the program finish its work first.
void CursesDevice::inputLost() {
  inputGone_ = true;
  if (terminal_restore::holding()) {
    terminal_restore::keep(SIGHUP);
    return;
  }
  restore();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
  throw Failure(Failure::Kind::device, "Device I/O error", "terminal input");
}

bool CursesDevice::keyWaiting() {
  if (!ready_.empty()) return true;
  if (!open_ || inputGone_) return false;
  handleResize();
  // A training run polls after every pattern; asking the terminal at most once a
  // millisecond keeps the system call out of its loop, and no person types faster.
  const auto now = Clock::now();
  if (now - lastRead_ >= std::chrono::milliseconds(1)) {
    readInput();
    lastRead_ = now;
  }
  const Key key = decoder_.next(now);
  if (!key.empty()) ready_.push_back(key);
  return !ready_.empty();
}

Key CursesDevice::pollKey() {
  if (!keyWaiting()) return {};
  const Key key = ready_.front();
  ready_.pop_front();
  return key;
}

bool CursesDevice::waitForInput(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // A wait looks at the terminal itself below; only a look without waiting must ask now.
  if (timeout <= std::chrono::milliseconds::zero()) lastRead_ = {};
  for (;;) {
    if (keyWaiting()) return true;
    if (terminal_restore::heldSignal() != 0) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    if (!open_ || inputGone_) {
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
      lastRead_ = Clock::now();
    } else {
      lastRead_ = {};
    }
  }
}

void CursesDevice::holdEndingSignals(bool hold) {
  const int kept = terminal_restore::heldSignal();
  if (hold || kept == 0 || !open_) {
    terminal_restore::holdEndingSignals(hold);
    return;
  }
  // The work is done: end as the signal would have, with the terminal given back first.
  restore();
  std::signal(kept, SIG_DFL);
  std::raise(kept);
}

void CursesDevice::bell() {
  if (open_) ::beep();
}

// A terminal has no tone generator: a tone rings the bell, at most a few times a second
// so a run of tones does not become a din.
void CursesDevice::tone(double, double) {
  const auto now = Clock::now();
  if (now - lastTone_ < std::chrono::milliseconds(250)) return;
  lastTone_ = now;
  bell();
}

// What the normal screen can show of code page 437 text.
std::string readable(std::string_view line, bool utf8) {
  if (utf8) return cp437ToUtf8(line);
  std::string out;
  for (char c : line) {
    const AsciiGlyph glyph = asciiFallback(static_cast<std::uint8_t>(c));
    out.push_back(glyph.lineDrawing ? asciiLineDrawing(glyph.character) : glyph.character);
  }
  return out;
}

// One key, read without waiting for a line and without echo; what was typed before the
// question does not count as the answer.
void readOneKey() {
  if (::isatty(0) == 0) return;
  termios saved{};
  if (::tcgetattr(0, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(0, TCSAFLUSH, &raw);
  char byte = 0;
  ssize_t n;
  do {
    n = ::read(0, &byte, 1);
  } while (n < 0 && errno == EINTR);
  // The rest of a key's escape sequence belongs to the same key.
  char rest[64];
  pollfd input{0, POLLIN, 0};
  while (n > 0 && ::poll(&input, 1, 30) > 0 && (input.revents & POLLIN) != 0) {
    if (::read(0, rest, sizeof rest) <= 0) break;
  }
  ::tcsetattr(0, TCSANOW, &saved);
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::open(const TerminalOptions& options) {
  return std::make_unique<CursesDevice>(options);
}

void showAfterRestore(std::string_view message, bool waitForKey, int outputFd) {
  if (liveDevice != nullptr) liveDevice->restore();
  const bool utf8 = codesetIsUtf8();
  std::string text;
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    text += readable(message.substr(start, end - start), utf8);
    text += '\n';
    start = end + 1;
  }
  if (waitForKey) text += hitAnyKey;
  writeAll(outputFd, text);
  if (waitForKey) {
    readOneKey();
    writeAll(outputFd, "\n");
  }
}

}  // namespace console
