#include "console/terminal/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/graphics.h"
#include "console/terminal/ascii_fallback.h"
#include "console/terminal/colour_map.h"
#include "console/terminal/fd_write.h"
#include "console/terminal/frame_writer.h"
#include "console/terminal/graphics_presenter.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_diff.h"
#include "console/terminal/terminal_input.h"
#include "console/terminal/terminal_locale.h"
#include "console/terminal/terminal_restore.h"
#include "console/terminal/terminal_session.h"

namespace console {

namespace {

constexpr std::string_view hitAnyKey = "Hit any key to return to system";

// How long start-up waits for each round of the terminal's answers.
constexpr std::chrono::milliseconds startUpPatience{100};

class CursesDevice;
CursesDevice* liveDevice = nullptr;

// The device: the terminal taken through a session, keys through the input side, the
// graphics screen through the presenter; the text screen is drawn here, changed cells only,
// each frame in one write.
class CursesDevice final : public TerminalDevice, private GraphicsSurface {
 public:
  explicit CursesDevice(const TerminalOptions& options);
  ~CursesDevice() override { restore(); }

  void present(const TextScreen& screen, int border) override;
  void presentGraphics(const GraphicsScreen& screen) override;
  Key pollKey() override { return input_->pollKey(); }
  bool keyWaiting() override { return input_->keyWaiting(); }
  bool waitForInput(std::chrono::milliseconds timeout) override { return input_->waitForInput(timeout); }
  void bell() override;
  void tone(double frequency, double ticks) override;
  bool isMonochrome() const override { return mode_ == ColourMode::none; }
  // A terminal that is only too small for now still has graphics: the picture waits.
  bool hasGraphics() const override { return open_ && graphics_.mode() != GraphicsMode::none; }
  GraphicsMode graphicsMode() const override { return graphics_.mode(); }
  void restore() override;
  void holdEndingSignals(bool hold) override;
  int endingSignal() const override { return terminal_restore::heldSignal(); }

 private:
  // After a hang-up kept for the program, nobody sees the terminal any more.
  bool hungUp() const { return terminal_restore::heldSignal() == SIGHUP; }
  void handleResize();
  void prepareCells();
  TerminalCell pairCell(int pair) const;
  void paintCell(int row, int column, std::uint8_t character, std::uint8_t attribute);
  void paintAll(const TextScreen& screen, int border);
  void paintNotice();
  void fillWith(int pair);
  void sendFrame(std::string_view after = {});

  // What the graphics presenter draws on.
  void blank() override { fillWith(borderPair(mode_, 0)); }
  void glyph(int row, int column, char32_t glyph) override;
  void send(std::string_view after) override { sendFrame(after); }
  Placement placement() const override { return placement_; }
  int lines() const override { return session_->lines(); }

  int inputFd_;
  int outputFd_;
  std::optional<TerminalInput> input_;
  std::optional<TerminalSession> session_;
  std::optional<FrameWriter> writer_;
  std::string frame_;
  // Each attribute byte as the terminal shows it (colours and attributes, no glyph).
  std::array<TerminalCell, 256> attributeCells_{};
  bool open_ = false;
  bool utf8_ = false;
  bool cursorHides_ = true;
  bool blinks_ = true;
  bool anythingSent_ = false;
  ColourMode mode_ = ColourMode::none;
  Placement placement_{false, 0, 0};

  // What the caller last asked to show; while paintedValid_, the terminal shows it.
  TextScreen wanted_;
  std::vector<CellSpan> spans_;
  int wantedBorder_ = 0;
  bool haveWanted_ = false;
  int paintedBorder_ = -1;
  bool paintedValid_ = false;

  // The graphics screen, while it shows.
  GraphicsScreen wantedGraphics_;
  bool showingGraphics_ = false;
  GraphicsPresenter graphics_;

  std::chrono::steady_clock::time_point lastTone_{};
};

CursesDevice::CursesDevice(const TerminalOptions& options)
    : inputFd_(options.inputFd), outputFd_(options.outputFd), graphics_(options.outputFd) {
  if (liveDevice != nullptr) {
    throw Failure(Failure::Kind::device, "Device unavailable", "terminal (already in use)");
  }
  if (::isatty(inputFd_) == 0 || ::isatty(outputFd_) == 0) {
    throw Failure(Failure::Kind::device, "Device unavailable",
                  "terminal (standard input and output must be a terminal)");
  }
  utf8_ = chooseUtf8Locale();
  input_.emplace(inputFd_, KeyDecoder(KeyDecoder::defaultEscapeDelay, options.escapePrefix),
                 TerminalInput::Owner{[this] { return open_; }, [this] { handleResize(); }, [this] { restore(); }, {}});

  std::string type = options.terminalType;
  if (type.empty()) {
    const char* fromEnvironment = std::getenv("TERM");
    type = fromEnvironment != nullptr ? fromEnvironment : "";
  }
  session_.emplace(inputFd_, outputFd_, type, &TerminalInput::onResizeSignal, &TerminalInput::wakeUp);
  open_ = true;
  liveDevice = this;

  try {
    const TerminalStrings strings = session_->strings();
    mode_ = session_->colourMode();
    for (const auto& [sequence, key] : session_->keySequences()) input_->decoder().addSequence(sequence, key);

    session_->flush();

    GraphicsPresenter::Known known;
    known.colour = mode_ != ColourMode::none;
    known.linuxConsole = type == "linux" || type.starts_with("linux-");
    known.lines = session_->lines();
    TerminalQuestions questions;
    questions.graphics = GraphicsPresenter::asks(options.graphics, known);
    questions.askAboutSixel = options.graphics == GraphicsMode::sixel;
    // A locale that names no character set says nothing of the terminal: it is asked.
    questions.encoding = utf8_ && localeCharset(environmentLocaleName()) == LocaleCharset::unnamed;
    TerminalReport report;
    if (questions.graphics || questions.encoding) {
      std::string typed;
      report = queryTerminal(inputFd_, outputFd_, questions, graphics_.windowCell(), session_->lines(),
                             startUpPatience, typed);
      input_->typed(typed);
      // An answer that did not come in time may still come, in pieces.
      input_->decoder().expectLateReplies(report.answersDue);
    }
    if (report.takesUtf8 == false) {
      utf8_ = false;
      std::setlocale(LC_CTYPE, "C");
    }
    known.utf8 = utf8_;
    graphics_.detect(options.graphics, known, report);

    // rxvt-unicode lists blink yet shows blinking coloured text steady.
    blinks_ = !strings.blink.empty() && !type.starts_with("rxvt-unicode");
    writer_.emplace(strings, mode_ != ColourMode::none, utf8_);
    prepareCells();
    cursorHides_ = session_->cursorHides();

    TerminalInput::markResize();
    handleResize();
  } catch (...) {
    restore();
    throw;
  }
}

void CursesDevice::restore() {
  if (!open_) return;
  open_ = false;
  const bool leave = writer_ && !hungUp();
  std::string off;
  if (leave) writer_->resetAttributes(off);
  writer_.reset();
  session_->giveBack(leave, off);
  input_->close();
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
    const CellStyle style = cellStyle(mode_, static_cast<std::uint8_t>(attribute), blinks_);
    TerminalCell cell = pairCell(style.pair);
    if (style.brightBackground) cell.background = static_cast<std::uint8_t>(cursesColour(mode_, (attribute >> 4 & 7) | 8));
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
  // A cursor that cannot be hidden waits in the bottom-right cell, out of the way of what
  // is read, rather than after the last cell drawn.
  if (!frame_.empty() && !cursorHides_) writer_->parkCursor(frame_, writer_->rows() - 1, writer_->columns() - 1);
  frame_ += after;
  // What did not reach the terminal is not shown there: the next frame draws it all again.
  if (frame_.empty()) return;
  anythingSent_ = true;
  if (!writeAll(outputFd_, frame_)) writer_->forget();
}

void CursesDevice::paintNotice() {
  fillWith(0);
  TerminalCell cell = pairCell(0);
  const int rows = session_->lines();
  const int columns = session_->columns();
  const std::string lines[] = {
      "Terminal too small: " + std::to_string(columns) + " x " + std::to_string(rows),
      "Make it at least " + std::to_string(TextScreen::columns) + " x " + std::to_string(TextScreen::rows),
  };
  const int top = std::max(0, rows / 2 - 1);
  for (int i = 0; i < 2 && top + i < rows; ++i) {
    const int length = std::min(static_cast<int>(lines[i].size()), columns);
    const int left = std::max(0, (columns - length) / 2);
    for (int k = 0; k < length; ++k) {
      cell.glyph = static_cast<unsigned char>(lines[i][static_cast<std::size_t>(k)]);
      writer_->put(top + i, left + k, cell);
    }
  }
  sendFrame();
}

void CursesDevice::handleResize() {
  if (!input_->takeResize()) return;
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    session_->resize(size.ws_row, size.ws_col);
  }
  placement_ = placeScreen(session_->lines(), session_->columns());
  writer_->resize(session_->lines(), session_->columns());
  paintedValid_ = false;
  graphics_.invalidate();
  if (!placement_.fits) {
    paintNotice();
  } else if (showingGraphics_) {
    presentGraphics(wantedGraphics_);
  } else if (haveWanted_) {
    present(wanted_, wantedBorder_);
  } else if (anythingSent_) {
    // The notice goes; at start-up nothing is drawn before the first screen, which clears
    // the terminal itself.
    fillWith(borderPair(mode_, 0));
    sendFrame();
  }
}

void CursesDevice::present(const TextScreen& screen, int border) {
  if (!open_ || hungUp()) return;
  handleResize();
  showingGraphics_ = false;
  if (graphics_.leave()) {
    // The image goes with a clear screen; the cells drawn before it are blanks.
    writer_->forget();
    paintedValid_ = false;
  }
  const bool paint = placement_.fits;  // else the notice stands until the terminal grows
  if (paint && paintedValid_ && border == paintedBorder_) {
    // What was asked last is what the terminal shows; only what changed is painted and
    // taken into what was asked.
    changedSpans(wanted_, screen, spans_);
    for (const CellSpan& span : spans_) {
      for (int column = span.first; column <= span.last; ++column) {
        paintCell(span.row, column, screen.character(span.row, column), screen.attribute(span.row, column));
      }
      wanted_.copyRun(screen, span.row, span.first, span.last);
    }
  } else {
    if (paint) paintAll(screen, border);
    wanted_ = screen;
  }
  wantedBorder_ = border;
  haveWanted_ = true;
  if (!paint) return;
  paintedBorder_ = border;
  paintedValid_ = true;
  sendFrame();
}

void CursesDevice::glyph(int row, int column, char32_t glyph) {
  constexpr std::uint8_t whiteOnBlack = makeAttribute(15, 0);
  TerminalCell cell = attributeCells_[whiteOnBlack];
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
  graphics_.present(wantedGraphics_, *this);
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
  if (open_) session_->bell();
}

// A terminal has no tone generator: a tone rings the bell, at most a few times a second
// so a run of tones does not become a din.
void CursesDevice::tone(double, double) {
  const auto now = std::chrono::steady_clock::now();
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
