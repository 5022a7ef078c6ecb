#pragma once
// kemtab's window library: numbered framed, titled, shadowed windows over the text screen,
// their save buffers, the library's error report and its screen primitives.
// (Interface outline; the window library's engineer completes it.)

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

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

class WindowLibrary {
 public:
  explicit WindowLibrary(console::Console& console);

  void initWindows(int fastVideo, int alertSound, int shadowAttribute, int setting4, int setting5, int setting6);
  void makeWindow(int number, std::string_view title, int top, int left, int width, int rows, int attribute,
                  int borderCode);
  void PRINTW(std::string_view text, int row, int column);
  void closeWindow(int number, int discard);
};

}  // namespace windows
