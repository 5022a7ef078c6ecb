#include <array>
#include <string>
#include <string_view>

#include "console/box_chars.h"
#include "console/number_text.h"
#include "windows/window_library.h"

namespace windows {

namespace {

// Items 1 to 73 of the error report's message list; a base code picks the range it starts after.
constexpr std::array<std::string_view, 74> messages{
    "",
    // 1-10: window errors
    "WINDOW MEMORY NOT SET", "OUT OF RANGE", "SHADOW WON'T FIT", "WINDOW WON'T FIT", "BAD BORDER DESIGNATION",
    "NON-EXISTENT OR SAVED VIA SAVEWIND", "", "WINDOW PRE-EXISTS", "", "",
    // 11-20: PRINTW and LINEW
    "", "", "", "", "", "", "", "", "", "",
    // 21-30: SCRLWIND
    "ARRAY DIM. ERROR", "ENTRIES LESS THAN 1", "MIN. WIDTH = 5", "STRING WON'T FIT", "", "", "", "", "", "",
    // 31-40: SETPULL
    "BAD OR MISSING MENUBAR STRING", "MAX MENUBAR ITEMS= 10", "BAD DATA", "MAX. 20 ITEMS PER WINDOW", "EMPTY WINDOW",
    "MIN MENUBAR ITEMS = 2", "", "", "", "",
    // 41-50: INPTWIND
    "BAD FIELD WIDTH", "ILLEGAL FIELD CODE", "", "", "", "", "", "", "", "",
    // 51-60: MULTINPT
    "BAD SCREEN NUMBER", "ARRAY DIM. ERROR", "UNDEFINED INPUT SCREEN", "BAD FIELD NUMBER", "WRONG SCREEN WIDTH", "",
    "", "", "", "",
    // 61-73: SETINPT
    "BAD SCREEN #", "BAD SCREEN WIDTH", "BAD EXIT STRING", "BAD INPUT DATA", "MAX. FIELDS = 100", "MIN. FIELDS = 2",
    "ILLEGAL FIELD CODE", "BAD FIELD WIDTH", "BAD FIELD POSITION", "NO ACTIVE FIELDS", "TOTAL RESTRICT > 1023",
    "FIELD RESTRICT > 255", "RESTRICT STRING DIMENSION ERROR"};

constexpr char horizontalBar = console::box::thinHorizontal;
constexpr char verticalBar = console::box::thinVertical;

// (75 - length) / 2, a half going to the even neighbour.
int reportColumn(int length) {
  const int twice = 75 - length;
  if (twice % 2 == 0) return twice / 2;
  const int below = (twice - 1) / 2;
  return below % 2 == 0 ? below : below + 1;
}

}  // namespace

std::string WindowLibrary::haltPlace() const {
  std::string place = operation_ ? operation_ : "windowError";
  if (errorWindow_ >= 0) place += " (window " + std::to_string(errorWindow_) + ")";
  return place;
}

void WindowLibrary::windowError(int baseCode) {
  console_.beep();
  std::string prefix;
  switch (baseCode) {
    case noActiveWindowError: prefix = "NO ACTIVE WINDOW"; break;
    case resaveZeroError:
      prefix = "CAN'T RESAVE WINDOW# 0";
      baseCode = 0;
      errorDetail_ = 7;
      break;
    case textPlaceError:
      prefix = "PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION";
      errorDetail_ = 1;
      break;
    case 20: prefix = "SCRLWIND:"; break;
    case 30: prefix = "SETPULL:"; break;
    case 40: prefix = "INPTWIND:"; break;
    case 50: prefix = "MULTINPT:"; break;
    case 60: prefix = "SETINPT:"; break;
    case windowNumberError:
      switch (callerKind_) {
        case 2: prefix = "PULLDOWN:"; break;
        case 3: prefix = "INPTWIND:"; break;
        case 4: prefix = "GETANS:"; break;
        default: prefix = "WINDOW #" + console::numberText(errorWindow_) + ":"; break;
      }
      baseCode = 0;
      break;
    default: break;
  }
  const int item = baseCode + errorDetail_;
  const std::string_view message =
      item > 0 && item < static_cast<int>(messages.size()) ? messages[static_cast<std::size_t>(item)] : "";
  const std::string report = "ERROR" + console::numberText(item) + " - " + prefix;
  const int length = static_cast<int>(report.size() + message.size());

  console_.setColours(16, 7);
  const int column = std::max(reportColumn(length), 1);
  const std::string bar(static_cast<std::size_t>(length + 5), horizontalBar);
  console_.moveCursor(12, column);
  console_.printText(bar, console::Ending::lineEnd);
  console_.moveCursor(13, column);
  console_.printText(verticalBar + (" " + report + " " + std::string(message) + " ") + verticalBar,
                     console::Ending::lineEnd);
  console_.moveCursor(14, column);
  console_.printText(bar, console::Ending::lineEnd);

  blocks_.libraryKeyWait();
  throw WindowHalt(haltPlace());
}

void WindowLibrary::listWindows() {
  console_.setColours(0, 7);
  console_.clearScreen();
  console_.moveCursor(2, 6);
  console_.printText("WINDOW #   TOP ROW   LEFT COLUMN            WIDTH   ");
  console_.printText("  # ROWS   ATTRIBUTE ", console::Ending::lineEnd);
  for (int i = 0; i <= lastProgramWindow; ++i) {
    const WindowEntry& e = entry(i);
    const int row = i + 3;
    console_.moveCursor(row, 7);
    console_.printMasked("##", i);
    if (i == activeWindow_) console_.printText(" - ACTIVE");
    console_.moveCursor(row, 20);
    console_.printMasked("##", e.topRow);
    console_.moveCursor(row, 30);
    console_.printMasked("##", e.leftColumn);
    console_.moveCursor(row, 52);
    console_.printMasked("##", e.boxWidth);
    console_.moveCursor(row, 63);
    console_.printMasked("##", e.boxRows);
    console_.moveCursor(row, 70);
    if (e.windowStatus == savedStatus) console_.printText("SAVED", console::Ending::lineEnd);
    else console_.printMasked("#####", e.windowStatus, console::Ending::lineEnd);
  }
  int used = 0;
  for (int i = 1; i <= lastProgramWindow; ++i) used += entry(i).boxRows * entry(i).boxWidth * 2;
  console_.moveCursor(24, 28);
  console_.printText("Window memory used =");
  console_.printNumber(used);
  console_.printText(" bytes");

  console_.setColours(23, 0);
  windowAlert();
  console_.moveCursor(23, 35);
  console_.printText("[Press any key]");
  blocks_.libraryKeyWait();
  console_.clearScreen();
  throw WindowListEnd();
}

}  // namespace windows
