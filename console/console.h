#pragma once
// The console: colours, border, cursor and the scroll region of rows 1 to 24 over one
// text screen, the print items, the key poll and the two sounds. One instance per run.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/compat.h"
#include "console/device.h"
#include "console/graphics.h"
#include "console/keys.h"
#include "console/poll_stride.h"
#include "console/print_target.h"
#include "console/screen.h"

namespace console {

class Console : public PrintTarget {
 public:
  explicit Console(Device& device);

  Device& device() { return device_; }
  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  // (background x 16) + (foreground mod 16), + 128 when the foreground is 16 to 31.
  std::uint8_t attribute() const;
  int row() const { return row_; }
  int column() const override { return column_; }

  // Omitted values keep the current one. Out of range is a program fault. (Inline, as the
  // live screens call these for every few cells they draw.)
  void setColours(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt) {
    if (foreground && (*foreground < 0 || *foreground > 31)) refuse("setColours foreground", *foreground);
    if (background && (*background < 0 || *background > 7)) refuse("setColours background", *background);
    if (border && (*border < 0 || *border > 15)) refuse("setColours border", *border);
    if (foreground) foreground_ = *foreground;
    if (background) background_ = *background;
    if (border) border_ = *border;
  }
  // On the graphics screen: every pixel off, cursor at row 1, column 1.
  void clearScreen();
  // Row 1 to 25, column 1 to 80; out of range is a program fault.
  void moveCursor(std::optional<int> row, std::optional<int> column = std::nullopt) {
    if (row && (*row < 1 || *row > TextScreen::rows)) refuse("moveCursor row", *row);
    if (column && (*column < 1 || *column > TextScreen::columns)) refuse("moveCursor column", *column);
    if (row) row_ = *row;
    if (column) column_ = *column;
  }

  void writeCharacter(std::uint8_t character) override;
  void writeRun(std::string_view characters) override;
  void lineEnd() override;

  // Non-blocking poll; presents the screen at most about 60 times a second.
  Key readKey();
  // Presents the screen and blocks (inside the device, no spinning) until a key comes.
  Key waitKey();
  // Presents as presentBeforeWork does, then waits inside the device up to `timeout` for a
  // key: the key, or an empty key when none came.
  Key waitKeyFor(std::chrono::milliseconds timeout);
  // Waits for a key and discards it.
  void waitAnyKey();
  // Discards every key typed ahead.
  void flushKeys();

  void beep();
  void playTone(double frequency, double ticks);

  // Shows the screen model now.
  void present();

  // What the frame limit reads the time from; the steady clock unless a test sets another.
  using Clock = std::chrono::steady_clock;
  void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // Runs just before every present, until set again (empty: nothing): drawing that a busy
  // loop leaves for the frames, done only when the screen is about to be shown.
  void setBeforePresent(std::function<void()> drawing) { beforePresent_ = std::move(drawing); }
  // That drawing, now: the screen model then holds all that was drawn so far, as a present
  // would show it (for what looks at the model between frames).
  void completeDrawing() {
    if (beforePresent_) beforePresent_();
  }
  // Call before work that keeps the program from polling for a while (a file read or
  // written): the terminal catches up with the model now, so it never shows less than was
  // drawn while the program is busy. Inside a FrameLimit, at most about 60 times a second.
  void presentBeforeWork();

  // The graphics screen, cleared; until it is left, the cursor and every print work on
  // its text cells. Fails (device) when the device cannot show graphics.
  void enterGraphicsScreen();
  // Back to the text screen, cleared in the current colours.
  void leaveGraphicsScreen();
  bool graphicsShowing() const { return graphicsShowing_; }
  GraphicsScreen& graphics() { return graphics_; }
  const GraphicsScreen& graphics() const { return graphics_; }

 private:
  // The program fault of an operation given a value out of its range.
  [[noreturn]] static void refuse(const char* operation, int value);

  Device& device_;
  TextScreen screen_;
  GraphicsScreen graphics_;
  bool graphicsShowing_ = false;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  int row_ = 1;
  int column_ = 1;
  Clock::time_point lastPresent_{};
  int frameLimits_ = 0;
  // The frame limit reads the clock once per frame's worth of polls.
  PollStride frameStride_;
  std::function<Clock::time_point()> clock_ = [] { return SteadyClock::now(); };
  std::function<void()> beforePresent_;

  void presentWithinFrameLimit();
  void presentAt(Clock::time_point now);
  // The next poll reads the clock, and no estimate spans what came before.
  void readClockAtNextPoll() { frameStride_.restart(); }
  friend class FrameLimit;
};

// For a loop that works flat out between its polls: while one lives (and is on), presenting
// before work and before waits is held to about 60 frames a second, as the poll's is.
class FrameLimit {
 public:
  explicit FrameLimit(Console& console, bool on = true) : console_(console), on_(on) {
    if (on_) ++console_.frameLimits_;
  }
  ~FrameLimit() {
    if (on_) --console_.frameLimits_;
  }
  FrameLimit(const FrameLimit&) = delete;
  FrameLimit& operator=(const FrameLimit&) = delete;

 private:
  Console& console_;
  bool on_;
};

}  // namespace console
