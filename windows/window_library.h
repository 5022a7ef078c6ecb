#pragma once
// kemtab's window library: numbered framed, titled, shadowed windows over the text screen,
// their save buffers, the library's error report and its screen primitives.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "windows/screen_block.h"
#include "windows/window_table.h"

namespace windows {

// Thrown by the error report after it has been shown and its key read: the program then
// gives the terminal back, shows the halt notice with `place()` and ends with a non-zero status.
class WindowHalt : public std::runtime_error {
 public:
  explicit WindowHalt(std::string place) : std::runtime_error("STOP in " + place), place_(std::move(place)) {}
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

// Thrown by listWindows once its key has been read and the screen cleared: the listing
// ends the program. It is a WindowHalt (place "listWindows"), so a main that only knows
// WindowHalt still ends cleanly; a main may catch this first to end without the notice.
class WindowListEnd : public WindowHalt {
 public:
  WindowListEnd() : WindowHalt("listWindows") {}
};

// The printing frame of the active window and its current text attribute.
struct ActiveFrame {
  int top = 0;  // row of the top-left frame corner (below the title bar when there is one)
  int left = 0;
  int width = 0;
  int rows = 0;
  std::uint8_t textAttribute = 0;
  bool operator==(const ActiveFrame&) const = default;
};

// What GETANS hands back.
struct Answer {
  std::string answer;  // the accepted key, upper-cased; Esc as itself; empty when any key went
  int top = 0;         // the frame's actual top row and left column
  int left = 0;
};

class WindowLibrary {
 public:
  // windowError base codes.
  static constexpr int noActiveWindowError = 0;
  static constexpr int resaveZeroError = 1;
  static constexpr int textPlaceError = 10;
  static constexpr int windowNumberError = 70;

  explicit WindowLibrary(console::Console& console);

  void initWindows(int fastVideo, int alertSound, int shadowAttribute, int setting4, int setting5, int setting6);
  void makeWindow(int number, std::string_view title, int top, int left, int width, int rows, int attribute,
                  int borderCode);
  // Interior row and column of the active window; column 100 centres the text.
  void PRINTW(std::string_view text, int row, int column);
  void LINEW(int row, int lineStyle);
  void closeWindow(int number, int discard);
  void discardWindow(int number);
  void activateWindow(int number);
  void clearWindow();
  void setWindowAttribute(int attribute);
  void resaveWindow();
  // A one-key question in window 21; `answers` lists the keys accepted (empty: any key).
  Answer GETANS(std::string_view prompt, std::string_view answers, int top, int left, int attribute,
                int borderCode);
  void windowAlert();

  // The error report: shows the boxed message for baseCode with the errorWindow and
  // errorDetail set, waits for a key, then throws WindowHalt.
  [[noreturn]] void windowError(int baseCode);
  void setErrorWindow(int window) { errorWindow_ = window; }
  void setErrorDetail(int detail) { errorDetail_ = detail; }
  int errorDetail() const { return errorDetail_; }

  // Operation -1 prepare all (from number on), 0 restore, 1 save, 2 release.
  void windowMemory(int number, int operation);
  // The full-screen table of all windows; ends the program with WindowListEnd.
  [[noreturn]] void listWindows();

  const WindowTable& windowTable() const { return windowTable_; }
  const WindowEntry& entry(int number) const { return windowTable_.at(static_cast<std::size_t>(number)); }
  // The cells saved under a window (1 to 22), two bytes each, row by row.
  std::span<const std::uint8_t> saveBuffer(int number) const { return buffers_.at(static_cast<std::size_t>(number)); }
  int activeWindow() const { return activeWindow_; }
  const ActiveFrame& activeFrame() const { return frame_; }
  int callerKind() const { return callerKind_; }

  int fastVideo() const { return blocks_.fastVideo(); }
  int alertSound() const { return alertSound_; }
  std::uint8_t shadowAttribute() const { return blocks_.shadowAttribute(); }
  std::array<int, 3> furtherSettings() const { return furtherSettings_; }

  ScreenBlock& screenBlock() { return blocks_; }

 private:
  class OperationScope;
  // The box that a save of the window memory copies: set by makeWindow and resaveWindow.
  void setMemoryBox(const Box& box) { memoryBox_ = box; }
  void checkNumber(int number, int lowerBound);
  [[noreturn]] void fail(int baseCode, int detail, int window);
  void drawFrame(const Box& frame, int frameStyle, int shadowStyle, std::uint8_t attribute, bool frameless);
  void writeInWindow(std::string_view text, int row, int column);
  void writeTitle(std::string_view title, int width, bool titleBar);
  std::string haltPlace() const;

  console::Console& console_;
  ScreenBlock blocks_;
  WindowTable windowTable_{};
  std::array<std::vector<std::uint8_t>, windowCount> buffers_;
  Box memoryBox_{};
  ActiveFrame frame_{};
  bool memorySet_ = false;
  int activeWindow_ = -1;
  int previousActive_ = -1;
  int callerKind_ = 0;
  bool drawingWindow_ = false;  // makeWindow's own writes skip the placement checks
  int alertSound_ = 0;
  std::array<int, 3> furtherSettings_{};
  int errorWindow_ = -1;
  int errorDetail_ = 0;
  const char* operation_ = nullptr;
};

}  // namespace windows
