#pragma once
// The four information windows on the highlighted element (F1 to F4): their texts, their
// places and colours, and the stacking rules that open and close them.

#include <array>
#include <string>
#include <vector>

#include "chart/element_record.h"

namespace console {
class Console;
}
namespace windows {
class WindowLibrary;
}

namespace chart {

constexpr int infoWindowCount = 4;
// A frame with a shadow below and to the right.
constexpr int infoWindowBorder = 11;
// Window 4 with its shadow must stay on the 25-row screen.
constexpr int maximumInfoLines = 22;

struct InfoWindow {
  std::string title;
  int top = 0;
  int left = 0;
  int width = 0;
  int rows = 0;
  int attribute = 0;
  std::vector<std::string> lines;  // line i goes to interior row i, column 2
};

std::vector<std::string> unitsLines();
std::vector<std::string> radiiLines(const ElementRecord& record);
std::vector<std::string> backgroundLines(const ElementRecord& record);
std::vector<std::string> isotopeLines(const ElementRecord& record);

// Window n (1 to 4) as it opens for `record`.
[[nodiscard]] InfoWindow infoWindow(int n, const ElementRecord& record);

// Which information windows are open and in what order: `windowLevel`[n] is 1 for the
// one opened first, `openWindowCount` for the one on top, 0 when window n is closed.
struct WindowStack {
  int openWindowCount = 0;
  std::array<int, infoWindowCount + 1> windowLevel{};
};

// Closes window n when it is on top, opens it on top when it is closed, and does nothing
// when another window covers it.
void toggleInfoWindow(int n, WindowStack& stack, windows::WindowLibrary& library, console::Console& console,
                      const ElementRecord& record);
// Closes every open information window, top first.
void closeAllInfoWindows(WindowStack& stack, windows::WindowLibrary& library);

}  // namespace chart
