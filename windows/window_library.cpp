#include "windows/window_library.h"

#include <algorithm>

#include "console/box_chars.h"

namespace windows {

namespace {

constexpr int screenRows = console::TextScreen::rows;
constexpr int screenColumns = console::TextScreen::columns;
constexpr int centred = 100;
constexpr int getansCaller = 4;

// Window errors, reported with base 70 and the window's prefix.
constexpr int memoryNotSet = 1;
constexpr int outOfRange = 2;
constexpr int shadowWontFit = 3;
constexpr int windowWontFit = 4;
constexpr int badBorder = 5;
constexpr int notActivatable = 6;
constexpr int preExists = 8;

namespace box = console::box;

struct FrameChars {
  std::uint8_t topLeft, topRight, horizontal, vertical, bottomLeft, bottomRight;
};

constexpr std::array<FrameChars, 3> frameChars{{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {box::code(box::thinTopLeft), box::code(box::thinTopRight), box::code(box::thinHorizontal),
     box::code(box::thinVertical), box::code(box::thinBottomLeft), box::code(box::thinBottomRight)},
    {box::code(box::topLeft), box::code(box::topRight), box::code(box::horizontal), box::code(box::vertical),
     box::code(box::bottomLeft), box::code(box::bottomRight)},
}};

int modulo(int value, int divisor) { return ((value % divisor) + divisor) % divisor; }

std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

// Names the operation a failure is reported in; nested operations name themselves.
class WindowLibrary::OperationScope {
 public:
  OperationScope(WindowLibrary& library, const char* name) : library_(library), previous_(library.operation_) {
    library.operation_ = name;
  }
  ~OperationScope() { library_.operation_ = previous_; }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  WindowLibrary& library_;
  const char* previous_;
};

WindowLibrary::WindowLibrary(console::Console& console) : console_(console), blocks_(console) {}

void WindowLibrary::initWindows(int fastVideo, int alertSound, int shadowAttribute, int setting4, int setting5,
                                int setting6) {
  if (!memorySet_) {
    windowMemory(0, -1);
    memorySet_ = true;
    activeWindow_ = -1;
  }
  blocks_.setFastVideo(fastVideo);
  alertSound_ = alertSound;
  blocks_.setShadowAttribute(static_cast<std::uint8_t>(modulo(shadowAttribute, 128)));
  furtherSettings_ = {setting4, setting5, setting6};
}

void WindowLibrary::fail(int baseCode, int detail, int window) {
  errorDetail_ = detail;
  errorWindow_ = window;
  windowError(baseCode);
}

void WindowLibrary::checkNumber(int number, int lowerBound) {
  if (!memorySet_) fail(windowNumberError, memoryNotSet, number);
  if (callerKind_ == 0 && (number < lowerBound || number > lastProgramWindow)) fail(windowNumberError, outOfRange, number);
}

void WindowLibrary::makeWindow(int number, std::string_view title, int top, int left, int width, int rows,
                               int attribute, int borderCode) {
  OperationScope scope(*this, "makeWindow");
  if (!validBorderCode(borderCode) || (borderCode >= 100 && rows < 5)) fail(windowNumberError, badBorder, number);
  const int frameStyle = borderCode % 10;
  const int shadowStyle = (borderCode % 100) / 10;
  const bool titleBar = borderCode >= 100;
  // GETANS's question without a border is a bare row of text.
  const bool frameless = callerKind_ == getansCaller && borderCode == 0;

  previousActive_ = activeWindow_;
  checkNumber(number, 0);
  // Only while GETANS runs can the number lie outside the table's range.
  if (number < 0 || number >= windowCount) fail(windowNumberError, outOfRange, number);
  if (number != 0 && !entry(number).empty()) fail(windowNumberError, preExists, number);

  if (top < 1 || left < 1) fail(windowNumberError, windowWontFit, number);
  if (!frameless && (rows < 3 || width < 3)) fail(windowNumberError, windowWontFit, number);
  if (top == centred) top = rows > screenRows - 2 ? 1 : (screenRows - rows) / 2 + 1;
  if (left == centred) left = width + 1 >= screenColumns ? 1 : (screenColumns - width) / 2 + 1;
  if (top + rows > screenRows + 1 || left + width - 1 > screenColumns) fail(windowNumberError, windowWontFit, number);
  const Box frame{top, left, width, rows};
  const Box box = shadowedBox(frame, shadowStyle);
  if (box.top < 1 || box.left < 1 || box.top + box.rows - 1 > screenRows || box.left + box.width - 1 > screenColumns)
    fail(windowNumberError, shadowWontFit, number);

  if (number != 0) {
    setMemoryBox(box);
    windowMemory(number, 1);
  }

  const std::uint8_t windowAttribute = lowByte(attribute);
  drawFrame(frame, frameStyle, shadowStyle, windowAttribute, frameless);
  windowTable_[static_cast<std::size_t>(number)] = WindowEntry{
      static_cast<std::uint8_t>(box.top),   static_cast<std::uint8_t>(box.left),
      static_cast<std::uint8_t>(box.width), static_cast<std::uint8_t>(box.rows),
      windowAttribute,                      windowAttribute,
      static_cast<std::uint8_t>(borderCode), static_cast<std::uint8_t>(shadowStyle)};
  frame_ = ActiveFrame{titleBar ? top + 2 : top, left, width, titleBar ? rows - 2 : rows, windowAttribute};

  activeWindow_ = number;
  drawingWindow_ = true;
  if (titleBar) LINEW(0, frameStyle);
  writeTitle(title, width, titleBar);
  drawingWindow_ = false;
}

void WindowLibrary::drawFrame(const Box& frame, int frameStyle, int shadowStyle, std::uint8_t attribute,
                              bool frameless) {
  if (frameless) return;
  const FrameChars& c = frameChars[static_cast<std::size_t>(frameStyle)];
  const int bottom = frame.top + frame.rows - 1;
  blocks_.prepareLine(c.topLeft, c.horizontal, c.topRight, frame.width, attribute);
  blocks_.writeRun(frame.top, frame.left, frame.width);
  blocks_.prepareLine(c.vertical, ' ', c.vertical, frame.width, attribute);
  for (int row = frame.top + 1; row < bottom; ++row) blocks_.writeRun(row, frame.left, frame.width);
  blocks_.prepareLine(c.bottomLeft, c.horizontal, c.bottomRight, frame.width, attribute);
  blocks_.writeRun(bottom, frame.left, frame.width);

  if (shadowStyle == 0) return;
  // The frame displaced one row and two columns; the part the frame leaves uncovered is
  // a band of two columns along one side and one row along the top or bottom.
  const bool below = shadowStyle == 1 || shadowStyle == 2;
  const bool right = shadowStyle == 1 || shadowStyle == 4;
  const int bandColumn = right ? frame.left + frame.width : frame.left - 2;
  const int firstBandRow = below ? frame.top + 1 : frame.top;
  for (int row = firstBandRow; row < firstBandRow + frame.rows - 1; ++row) blocks_.fillAttributes(row, bandColumn, 2);
  blocks_.fillAttributes(below ? bottom + 1 : frame.top - 1, right ? frame.left + 2 : frame.left - 2, frame.width);
}

void WindowLibrary::writeTitle(std::string_view title, int width, bool titleBar) {
  bool centre = false;
  if (!title.empty() && title.front() == '@') {
    title.remove_prefix(1);
    centre = true;
  }
  title = title.substr(0, static_cast<std::size_t>(std::max(width - 2, 0)));
  if (title.empty()) return;
  const int length = static_cast<int>(title.size());
  const int column = centre ? 1 + (width - 2 - length) / 2 : 1;
  writeInWindow(title, titleBar ? -1 : 0, column);
}

void WindowLibrary::writeInWindow(std::string_view text, int row, int column) {
  const int cells = blocks_.prepareText(text, frame_.textAttribute);
  blocks_.writeRun(frame_.top + row, frame_.left + column, cells);
}

void WindowLibrary::PRINTW(std::string_view text, int row, int column) {
  OperationScope scope(*this, "PRINTW");
  if (activeWindow_ == -1) fail(noActiveWindowError, 0, -1);
  if (text.empty()) return;
  const int length = static_cast<int>(text.size());
  if (column == centred) column = length >= frame_.width - 3 ? 1 : 1 + (frame_.width - 2 - length) / 2;
  if (!drawingWindow_ &&
      (row < 1 || row > frame_.rows - 1 || column < 1 || column - 1 + length > frame_.width - 2))
    fail(textPlaceError, 0, activeWindow_);
  writeInWindow(text, row, column);
}

void WindowLibrary::LINEW(int row, int lineStyle) {
  OperationScope scope(*this, "LINEW");
  if (activeWindow_ == -1) fail(noActiveWindowError, 0, -1);
  if (!drawingWindow_ && (row < 1 || row > frame_.rows - 2)) fail(textPlaceError, 0, activeWindow_);
  const SeparatorPiece piece = separatorPiece(entry(activeWindow_).borderCode % 10, lineStyle);
  const int cells = blocks_.prepareLine(piece.left, piece.fill, piece.right, frame_.width, frame_.textAttribute);
  blocks_.writeRun(frame_.top + row, frame_.left, cells);
}

void WindowLibrary::closeWindow(int number, int discard) {
  OperationScope scope(*this, "closeWindow");
  checkNumber(number, 1);
  if (!entry(number).empty()) windowMemory(number, 0);
  if (discard != 0) discardWindow(number);
}

void WindowLibrary::discardWindow(int number) {
  OperationScope scope(*this, "discardWindow");
  checkNumber(number, 1);
  windowMemory(number, 2);
  if (callerKind_ > 0) {
    activeWindow_ = previousActive_;
    if (activeWindow_ != -1) activateWindow(activeWindow_);
    callerKind_ = 0;
  }
  if (number == activeWindow_) activeWindow_ = -1;
}

void WindowLibrary::activateWindow(int number) {
  OperationScope scope(*this, "activateWindow");
  checkNumber(number, 0);
  if (number < 0 || number >= windowCount) fail(windowNumberError, outOfRange, number);
  const WindowEntry& e = entry(number);
  if (e.empty() || e.windowStatus == savedStatus) fail(windowNumberError, notActivatable, number);
  Box frame = frameOfBox(Box{e.topRow, e.leftColumn, e.boxWidth, e.boxRows}, e.shadowStyle);
  if (e.borderCode >= 100) {
    frame.top += 2;
    frame.rows -= 2;
  }
  frame_ = ActiveFrame{frame.top, frame.left, frame.width, frame.rows, e.textAttribute};
  activeWindow_ = number;
}

void WindowLibrary::clearWindow() {
  OperationScope scope(*this, "clearWindow");
  if (activeWindow_ == -1) fail(noActiveWindowError, 0, -1);
  const std::string blanks(static_cast<std::size_t>(std::max(frame_.width - 2, 0)), ' ');
  for (int row = 1; row <= frame_.rows - 2; ++row) PRINTW(blanks, row, 1);
}

void WindowLibrary::setWindowAttribute(int attribute) {
  OperationScope scope(*this, "setWindowAttribute");
  if (activeWindow_ == -1) fail(noActiveWindowError, 0, -1);
  const auto value = static_cast<std::uint8_t>(modulo(attribute, 256));
  windowTable_[static_cast<std::size_t>(activeWindow_)].textAttribute = value;
  frame_.textAttribute = value;
}

void WindowLibrary::resaveWindow() {
  OperationScope scope(*this, "resaveWindow");
  if (activeWindow_ == -1) fail(noActiveWindowError, 0, -1);
  if (activeWindow_ == 0) fail(resaveZeroError, 0, 0);
  const WindowEntry& e = entry(activeWindow_);
  setMemoryBox(Box{e.topRow, e.leftColumn, e.boxWidth, e.boxRows});
  windowMemory(activeWindow_, 1);
}

Answer WindowLibrary::GETANS(std::string_view prompt, std::string_view answers, int top, int left, int attribute,
                             int borderCode) {
  OperationScope scope(*this, "GETANS");
  const MouseMode mouseMode = blocks_.mouseMode();
  blocks_.setMouseMode(static_cast<int>(MouseMode::buttonsOnly));
  callerKind_ = getansCaller;

  if (!prompt.empty() && prompt.front() == '@') prompt.remove_prefix(1);
  const int length = static_cast<int>(prompt.size());
  const bool bordered = borderCode != 0;
  const int windowAttribute = modulo(attribute, 255);
  makeWindow(getansWindow, prompt, top, left, bordered ? length + 4 : length, bordered ? 3 : 1, windowAttribute,
             borderCode);
  Answer result;
  result.top = frame_.top;
  result.left = frame_.left;
  if (bordered) {
    frame_.textAttribute = static_cast<std::uint8_t>(windowAttribute & 0x7F);
    writeInWindow(prompt, 1, 2);
  } else {
    writeInWindow(prompt, 0, 0);
  }

  windowAlert();
  std::string upperAnswers(answers);
  std::transform(upperAnswers.begin(), upperAnswers.end(), upperAnswers.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  for (;;) {
    char candidate = static_cast<char>(blocks_.libraryKeyWait() & 0xFF);
    if (candidate >= 'a' && candidate <= 'z') candidate = static_cast<char>(candidate - 'a' + 'A');
    if (candidate == static_cast<char>(console::keycode::escape)) {
      result.answer = std::string(1, candidate);
      break;
    }
    if (upperAnswers.empty()) break;
    if (upperAnswers.find(candidate) != std::string::npos) {
      result.answer = std::string(1, candidate);
      break;
    }
  }

  closeWindow(getansWindow, 1);
  blocks_.setMouseMode(static_cast<int>(mouseMode));
  return result;
}

void WindowLibrary::windowAlert() {
  if (alertSound_ == 1) console_.playTone(1200, 0.07);
  else if (alertSound_ == 2) console_.beep();
}

}  // namespace windows
