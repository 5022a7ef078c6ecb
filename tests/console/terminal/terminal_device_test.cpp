// The device on a pseudo-terminal: what it sends, what it reads, and how it lets go.

#include "console/terminal/terminal_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/failure.h"
#include "console/graphics.h"
#include "console/terminal/sixel_encoder.h"
#include "sixel_decoder.h"
#include "pty_pair.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// The device tests run in a UTF-8 locale whatever the environment of the run: a locale that
// says nothing has the terminal asked, which the tests of that set up for themselves.
class Utf8Locale : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("LC_ALL", "C.UTF-8", 1); }
};
const auto* const utf8Locale = ::testing::AddGlobalTestEnvironment(new Utf8Locale);

// The locale named `name` by LC_ALL alone ("": none at all) for as long as it lives; the
// environment and the locale put back after.
class LocaleNamed {
 public:
  explicit LocaleNamed(const char* name) : ctype_(std::setlocale(LC_CTYPE, nullptr)) {
    for (const char* variable : {"LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      saved_.emplace_back(variable, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(variable);
    }
    if (*name != '\0') {
      ::setenv("LC_ALL", name, 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  ~LocaleNamed() {
    for (const auto& [variable, value] : saved_) {
      if (value) ::setenv(variable, value->c_str(), 1);
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, ctype_.c_str());
  }

 private:
  std::string ctype_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class DeviceOnPty : public ::testing::Test {
 protected:
  void open(int rows = 25, int columns = 80, const char* type = "xterm-256color") {
    pty_ = std::make_unique<test_support::PtyPair>(rows, columns);
    device_ = TerminalDevice::open({pty_->slave(), pty_->slave(), type});
  }
  void TearDown() override {
    device_.reset();
    pty_.reset();
  }

  std::unique_ptr<test_support::PtyPair> pty_;
  std::unique_ptr<TerminalDevice> device_;
};

TEST_F(DeviceOnPty, SendsOnlyTheCellsThatChanged) {
  open();
  pty_->take();
  TextScreen screen;
  screen.fill(' ', 0x07);
  for (int column = 1; column <= 5; ++column) screen.put(1, column, static_cast<std::uint8_t>("Hello"[column - 1]), 0x1E);
  screen.put(25, 80, 0xC9, 0x07);
  device_->present(screen, 0);
  const std::string first = pty_->take();
  EXPECT_NE(first.find("Hello"), std::string::npos);
  EXPECT_NE(first.find("\xe2\x95\x94"), std::string::npos);  // ╔ in the bottom-right corner

  screen.put(10, 40, 'Z', 0x4F);
  device_->present(screen, 0);
  const std::string change = pty_->take();
  EXPECT_NE(change.find('Z'), std::string::npos);
  EXPECT_EQ(change.find("Hello"), std::string::npos);
  EXPECT_LT(change.size(), 64u) << ::testing::PrintToString(change);

  device_->present(screen, 0);
  EXPECT_EQ(pty_->take(), "");
}

// Start-up draws the screen once: the first screen asked for, after one clear. Neither
// curses' own blank screen nor a blank frame before it.
TEST_F(DeviceOnPty, StartUpPaintsTheScreenOnce) {
  open();
  const std::string opening = pty_->take();
  EXPECT_NE(opening.find("\x1b[?1049h"), std::string::npos);  // the alternate screen
  EXPECT_EQ(opening.find("\x1b[2J"), std::string::npos) << ::testing::PrintToString(opening);
  EXPECT_EQ(opening.find("          "), std::string::npos) << ::testing::PrintToString(opening);
  TextScreen screen;
  screen.fill(' ', 0x1E);
  device_->present(screen, 0);
  const std::string first = pty_->take();
  const std::size_t clear = first.find("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_EQ(first.find("\x1b[2J", clear + 1), std::string::npos);
}

TEST_F(DeviceOnPty, ABorderChangeRepaintsTheSurround) {
  open(27, 82);
  TextScreen screen;
  screen.fill(' ', 0x07);
  device_->present(screen, 0);
  pty_->take();
  device_->present(screen, 4);  // red: palette entry 124
  EXPECT_NE(pty_->take().find("48;5;124"), std::string::npos);
}

TEST_F(DeviceOnPty, ReadsKeysTypedAtTheTerminal) {
  open();
  EXPECT_FALSE(device_->keyWaiting());
  EXPECT_TRUE(device_->pollKey().empty());
  EXPECT_FALSE(device_->waitForInput(30ms));

  pty_->type("\x1bOPq\x1b[B");
  ASSERT_TRUE(device_->waitForInput(2s));
  EXPECT_TRUE(device_->keyWaiting());
  EXPECT_EQ(device_->pollKey(), Key::extended(59));
  EXPECT_EQ(device_->pollKey(), Key::ordinary('q'));
  EXPECT_EQ(device_->pollKey(), Key::extended(80));
  EXPECT_TRUE(device_->pollKey().empty());

  // A lone Esc arrives once the short delay has passed; the wait does not end before it.
  pty_->type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(device_->waitForInput(2s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
  EXPECT_EQ(device_->pollKey(), Key::ordinary(27));

  pty_->type("\r");
  ASSERT_TRUE(device_->waitForInput(2s));
  EXPECT_EQ(device_->pollKey(), Key::ordinary(13));  // Enter stays CR
}

TEST_F(DeviceOnPty, SmallTerminalGetsTheNoticeAndNoCells) {
  open(20, 60);
  EXPECT_NE(pty_->take().find("Terminal too small: 60 x 20"), std::string::npos);
  TextScreen screen;
  screen.fill('#', 0x07);
  device_->present(screen, 0);
  EXPECT_EQ(pty_->take().find('#'), std::string::npos);
}

// Resident memory of this process now, in kilobytes.
long residentKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kilobytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes;
}

// curses draws nothing here, so a huge terminal costs only the device's own cells: curses'
// screens at 1000 x 250 would be some 20 MB, the device's cells about 5.
TEST_F(DeviceOnPty, AHugeTerminalCostsNoMemoryForCursesScreens) {
  const long before = residentKilobytes();
  if (before < 0) GTEST_SKIP() << "no /proc/self/status here";
  open(250, 1000);
  TextScreen screen;
  screen.fill('#', 0x1E);
  device_->present(screen, 1);
  pty_->take();
  EXPECT_LT(residentKilobytes() - before, 10'000);
  // The size is still the terminal's, as it changes: the border reaches its new last line.
  pty_->resize(251, 1000);
  ::raise(SIGWINCH);
  device_->present(screen, 2);
  EXPECT_NE(pty_->take().find("\x1b[251;"), std::string::npos);
}

// Being too small for now is no missing graphics display: the graph waits for the size.
TEST_F(DeviceOnPty, GraphicsAskedForWhileTooSmallShowOnceTheTerminalGrows) {
  open(20, 60);
  EXPECT_TRUE(device_->hasGraphics());
  GraphicsScreen graphics;
  graphics.putCharacter(1, 1, 'G');
  graphics.setPixel(639, 199);
  device_->presentGraphics(graphics);
  EXPECT_EQ(pty_->take().find('G'), std::string::npos);

  pty_->resize(25, 80);
  std::raise(SIGWINCH);
  EXPECT_FALSE(device_->waitForInput(30ms));  // the device takes the new size while it waits
  const std::string shown = pty_->take();
  EXPECT_NE(shown.find('G'), std::string::npos);
  EXPECT_NE(shown.find("\xe2\xa2\x80"), std::string::npos) << ::testing::PrintToString(shown);  // U+2880, dot 8
}

TEST_F(DeviceOnPty, WhatTheTerminalCanShow) {
  struct Case {
    const char* type;
    bool monochrome;
    bool graphics;
  };
  for (const Case& c : {Case{"xterm-256color", false, true}, Case{"xterm", false, true}, Case{"vt100", true, false}}) {
    open(25, 80, c.type);
    EXPECT_EQ(device_->isMonochrome(), c.monochrome) << c.type;
    EXPECT_EQ(device_->hasGraphics(), c.graphics) << c.type;
    // Nobody answers on this pty: no sixel.
    EXPECT_EQ(device_->graphicsMode(), c.graphics ? GraphicsMode::braille : GraphicsMode::none) << c.type;
    TearDown();
  }
}

// A terminal that answers as a VT340 would, with the pixel size in the window size.
class SixelTerminal : public ::testing::Test {
 protected:
  // `cursor`: where the cursor is after the two probing images (at row 2, then on the
  // bottom line).
  void open(int rows, int columns, const char* attributes, std::vector<std::string> cursor,
            GraphicsMode graphics = GraphicsMode::automatic, bool pixels = true) {
    pty_ = std::make_unique<test_support::PtyPair>(rows, columns, pixels ? columns * 10 + 4 : 0, pixels ? rows * 20 + 4 : 0);
    pty_->answer("\x1b[c", {attributes});
    pty_->answer("\x1b[6n", std::move(cursor));
    if (!largestImage_.empty()) pty_->answer("\x1b[?2;4;0S", {largestImage_});
    device_ = TerminalDevice::open(
        {.inputFd = pty_->slave(), .outputFd = pty_->slave(), .terminalType = "xterm-256color", .graphics = graphics});
    opening_ = pty_->take();
  }
  void TearDown() override {
    device_.reset();
    pty_.reset();
  }
  // The sixel images in what was sent, decoded, in order.
  static std::vector<test_support::SixelImage> images(const std::string& sent) {
    std::vector<test_support::SixelImage> found;
    for (std::size_t at = sent.find("\x1bP"); at != std::string::npos; at = sent.find("\x1bP", at + 1)) {
      const std::size_t end = sent.find("\x1b\\", at);
      if (end == std::string::npos) break;
      found.push_back(test_support::decodeSixel(std::string_view(sent).substr(at, end + 2 - at)));
    }
    return found;
  }
  // What is sent until `count` whole images are in (a loaded machine may pause inside one).
  std::string takeImages(std::size_t count) {
    std::string sent = pty_->take();
    for (int wait = 0; wait < 50 && images(sent).size() < count; ++wait) sent += pty_->take();
    return sent;
  }
  static GraphicsScreen graph() {
    GraphicsScreen screen;
    screen.plotPoint(0, 0);
    screen.drawPath("R639 D199 L639 U199");
    screen.putText(25, 3, "MINIMUM");
    return screen;
  }

  std::unique_ptr<test_support::PtyPair> pty_;
  std::unique_ptr<TerminalDevice> device_;
  std::string opening_;
  std::string largestImage_;  // the answer about the largest sixel image, when there is one
};

TEST_F(SixelTerminal, TheGraphicsScreenIsOneImageOverTheWholeArea) {
  // As xterm: the cursor stays on an image's last line, and the screen scrolls when the
  // image's last band reaches below it.
  open(25, 80, "\x1b[?63;1;2;4;6;9c", {"\x1b[2;2R", "\x1b[24;2R"});
  ASSERT_EQ(device_->graphicsMode(), GraphicsMode::sixel);
  const GraphicsScreen screen = graph();
  device_->presentGraphics(screen);
  const std::string sent = takeImages(1);
  const auto shown = images(sent);
  // From the area's top left; this terminal scrolls when an image reaches its bottom line,
  // so the image stops a text row short and the bottom row is drawn as cells.
  ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(sent.substr(0, 300));
  EXPECT_NE(sent.find("\x1b" "7\x1b[1;1H\x1bP"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[T"), std::string::npos);
  SixelEncoder encoder;
  const Picture picture = composePicture(screen);
  EXPECT_EQ(shown[0].pixels, test_support::decodeSixel(encoder.encode(picture, 800, 500, 0, 480)).pixels);
  EXPECT_EQ(shown[0].at(0, 0), 1);      // the frame's corner
  EXPECT_EQ(shown[0].at(799, 479), 1);  // its right side, down to the last row of the image
  EXPECT_NE(sent.find("MINIMUM"), std::string::npos) << ::testing::PrintToString(sent.substr(0, 300));
  EXPECT_NE(sent.find("MINIMUM____"), std::string::npos);  // the frame's bottom line, as underscores
  EXPECT_NE(sent.rfind("\x1b" "8"), std::string::npos);

  // The same picture again sends nothing; a change sends the image anew.
  device_->presentGraphics(screen);
  EXPECT_EQ(pty_->take(), "");
  GraphicsScreen changed = screen;
  changed.setPixel(320, 100);
  device_->presentGraphics(changed);
  EXPECT_EQ(images(takeImages(1)).size(), 1u);

  // Back to text: the screen is cleared, image and all, and painted afresh.
  TextScreen text;
  text.fill('x', 0x07);
  device_->present(text, 0);
  const std::string back = pty_->take();
  EXPECT_NE(back.find("\x1b[2J"), std::string::npos) << ::testing::PrintToString(back.substr(0, 200));
  EXPECT_NE(back.find("xxxx"), std::string::npos);
}

// The graphics screen as just entered is blank: the cells say so, and the one image is
// the picture once it is drawn.
TEST_F(SixelTerminal, ABlankPictureNeedsNoImage) {
  open(25, 80, "\x1b[?64;4c", {"\x1b[2;2R", "\x1b[24;2R"});
  device_->presentGraphics(GraphicsScreen{});
  const std::string blank = pty_->take();
  EXPECT_TRUE(images(blank).empty());
  EXPECT_NE(blank.find("\x1b[2J"), std::string::npos);
  device_->presentGraphics(graph());
  EXPECT_EQ(images(takeImages(1)).size(), 1u);
  // Once an image shows, a blank picture is an image too: it is what covers the old one.
  device_->presentGraphics(GraphicsScreen{});
  EXPECT_EQ(images(takeImages(1)).size(), 1u);
}

TEST_F(SixelTerminal, AResizeSendsTheImageAgainForTheNewPlaceAndCells) {
  open(25, 80, "\x1b[?64;4c", {"\x1b[2;2R", "\x1b[24;2R"});
  device_->presentGraphics(graph());
  pty_->take();
  // Two rows and columns more, and a larger font: 12 x 24 cells.
  pty_->resize(27, 82, 82 * 12, 27 * 24);
  std::raise(SIGWINCH);
  EXPECT_FALSE(device_->waitForInput(30ms));
  const std::string sent = takeImages(1);
  const auto shown = images(sent);
  ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(sent.substr(0, 300));
  EXPECT_NE(sent.find("\x1b[2;2H\x1bP"), std::string::npos);
  EXPECT_EQ(shown[0].width, 960);
  EXPECT_EQ(shown[0].height, 600);
}

// A terminal still settling its window as the program starts (foot under a compositor) is
// taken at one line fewer than it then has. curses set the scroll region to those lines; if
// it stayed so, the line feeds that take the cursor past the image would scroll the rows
// above the region's end and the graph would stand a row too high. The region last set
// before the image spans the whole screen.
TEST_F(SixelTerminal, AScrollRegionSetAtStartUpFollowsTheTerminalAsItGrows) {
  open(24, 80, "\x1b[?64;4c", {"\x1b[3;1R", "\x1b[25;1R"});
  pty_->resize(25, 80, 80 * 10 + 4, 25 * 20 + 4);
  std::raise(SIGWINCH);
  device_->presentGraphics(graph());
  const std::string sent = opening_ + takeImages(1);
  const std::size_t image = sent.rfind("\x1bP");  // the graph's, after the probing ones
  ASSERT_NE(image, std::string::npos);
  std::string lastRegion;
  for (std::size_t at = sent.find("\x1b["); at < image; at = sent.find("\x1b[", at + 1)) {
    const std::size_t end = sent.find_first_not_of("0123456789;", at + 2);
    if (end < image && sent[end] == 'r') lastRegion = sent.substr(at, end + 1 - at);
  }
  EXPECT_EQ(lastRegion, "\x1b[1;25r");
  EXPECT_EQ(images(sent).back().height, 24 * 20);
}

// Large fonts make the area larger than the terminal's largest image (xterm's 1000 x 1000):
// the whole picture is shown smaller, rather than in braille without a word.
TEST_F(SixelTerminal, AnAreaLargerThanTheLargestImageIsScaledToFit) {
  struct Case {
    const char* name;
    std::vector<std::string> cursor;
    int width, height;
  };
  const Case cases[] = {
      // 800 x 500 into 640 x 480: four fifths.
      {"nothing scrolls", {"\x1b[2;2R", "\x1b[25;2R"}, 640, 400},
      // and above the bottom line, in whole bands: 480 rows of the 500 at most.
      {"the bottom line scrolls", {"\x1b[3;2R", "\x1b[25;2R"}, 640, 396},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    largestImage_ = "\x1b[?2;0;640;480S";
    open(25, 80, "\x1b[?64;4c", c.cursor);
    EXPECT_EQ(device_->graphicsMode(), GraphicsMode::sixel);
    const GraphicsScreen screen = graph();
    device_->presentGraphics(screen);
    const std::string sent = takeImages(1);
    const auto shown = images(sent);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].width, c.width);
    EXPECT_EQ(shown[0].height, c.height);
    SixelEncoder encoder;
    EXPECT_EQ(shown[0].pixels, test_support::decodeSixel(encoder.encode(composePicture(screen), c.width, c.height)).pixels);
    EXPECT_EQ(sent.find("MINIMUM"), std::string::npos);  // all of it in the image
    TearDown();
  }
}

TEST_F(SixelTerminal, KeysTypedWhileTheTerminalIsAskedAreKept) {
  open(25, 80, "q\x1b[?62;4c", {"\x1b[2;2R", "\x1b[25;2R"});
  EXPECT_EQ(device_->graphicsMode(), GraphicsMode::sixel);
  EXPECT_EQ(device_->pollKey(), Key::ordinary('q'));
}

// xterm's default font has cells of 6 x 13: the device draws the picture's text for them.
TEST(SixelCells, TextInTheImageIsDrawnForSmallCells) {
  test_support::PtyPair pty(25, 80, 80 * 6, 25 * 13);
  pty.answer("\x1b[c", {"\x1b[?64;4c"});
  pty.answer("\x1b[6n", {"\x1b[2;2R", "\x1b[25;2R"});  // no scrolling: one image over all 25 rows
  auto device = TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
  pty.take();
  GraphicsScreen screen;
  screen.putText(25, 3, "MINIMUM = +0.0635");
  device->presentGraphics(screen);
  const std::string sent = pty.take();
  const std::size_t start = sent.find("\x1bP");
  ASSERT_NE(start, std::string::npos);
  const auto image = test_support::decodeSixel(std::string_view(sent).substr(start, sent.find("\x1b\\", start) + 2 - start));
  ASSERT_EQ(image.height, 325);
  SixelEncoder encoder;
  const TextCells text = textCells(screen);
  EXPECT_EQ(image.pixels,
            test_support::decodeSixel(encoder.encode(composePicture(screen), 480, 325, 0, 325, &text)).pixels);
}

// A terminal slower than the start-up round: its replies come while a screen waits for a
// key, and the screen must go on waiting.
TEST_F(SixelTerminal, RepliesThatComeLateAreNoKeys) {
  open(25, 80, "\x1b[?64;4c", {"\x1b[2;2R", "\x1b[24;2R"});
  pty_->type("\x1b[?2;0;1000;1000S\x1b[6;20;10t\x1b[?64;4c\x1b[2;2R");
  EXPECT_FALSE(device_->waitForInput(150ms));
  EXPECT_TRUE(device_->pollKey().empty());
  pty_->type("k");
  ASSERT_TRUE(device_->waitForInput(2s));
  EXPECT_EQ(device_->pollKey(), Key::ordinary('k'));
}

// A terminal that answers the cursor questions only after the start-up round, and in
// pieces further apart than the Esc delay: none of the pieces is a key, but for the lone
// Esc that one piece is, which must go out as a typed Esc would.
TEST_F(SixelTerminal, RepliesThatComeLateInPiecesAreNoKeys) {
  open(25, 80, "\x1b[?64;4c", {""});
  std::vector<Key> keys;
  const auto collect = [&](std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      if (device_->waitForInput(10ms)) keys.push_back(device_->pollKey());
    }
  };
  for (const char* piece : {"\x1b", "[2;2R\x1b[2", "4;2R\x1b[?2;0", ";1000;1000S"}) {
    pty_->type(piece);
    collect(150ms);
  }
  pty_->type("k");
  collect(100ms);
  EXPECT_EQ(keys, (std::vector<Key>{escapeKey, Key::ordinary('k')}));
}

// Where each terminal leaves the cursor after the two probing images (at row 2, then on
// the bottom line) decides whether an image may end on the bottom line. None may make the
// screen scroll, since not every terminal moves its images when asked to scroll back.
TEST_F(SixelTerminal, PlacementNeverScrollsTheScreen) {
  struct Case {
    const char* name;
    int rows, columns;
    std::vector<std::string> cursor;
    const char* start;
    int imageRows;  // text rows the image covers
  };
  const Case cases[] = {
      {"cursor below an image (Konsole, foot, mlterm)", 25, 80, {"\x1b[3;2R", "\x1b[25;2R"}, "\x1b[1;1H\x1bP", 24},
      {"cursor on the image, scrolled at the bottom (xterm)", 25, 80, {"\x1b[2;2R", "\x1b[24;2R"}, "\x1b[1;1H\x1bP", 24},
      {"cursor on the image, no scrolling", 25, 80, {"\x1b[2;2R", "\x1b[25;2R"}, "\x1b[1;1H\x1bP", 25},
      {"no answer: taken to scroll", 25, 80, {"", ""}, "\x1b[1;1H\x1bP", 24},
      {"bottom line free: nothing scrolls", 27, 82, {"\x1b[3;2R", "\x1b[27;2R"}, "\x1b[2;2H\x1bP", 25},
  };
  for (const Case& c : cases) {
    open(c.rows, c.columns, "\x1b[?64;4c", c.cursor);
    device_->presentGraphics(graph());
    const std::string sent = takeImages(1);
    const auto shown = images(sent);
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].height, c.imageRows * 20) << c.name;
    EXPECT_NE(sent.find(c.start), std::string::npos) << c.name;
    EXPECT_EQ(sent.find("\x1b[T"), std::string::npos) << c.name;
    // The bottom row's text is in the image or in the cells, never lost.
    EXPECT_EQ(sent.find("MINIMUM") != std::string::npos, c.imageRows == 24) << c.name;
    TearDown();
  }
}

TEST_F(SixelTerminal, TheChoiceCanBeForced) {
  // Braille asked for on a sixel terminal: no questions, braille.
  open(25, 80, "\x1b[?64;4c", {"\x1b[3;2R"}, GraphicsMode::braille);
  EXPECT_EQ(opening_.find("\x1b[c"), std::string::npos);
  EXPECT_EQ(device_->graphicsMode(), GraphicsMode::braille);
  TearDown();

  open(25, 80, "\x1b[?64;4c", {"\x1b[3;2R"}, GraphicsMode::none);
  EXPECT_FALSE(device_->hasGraphics());
  TearDown();

  // Sixel on a terminal that does not list it and tells no pixel size: a cell of 8 x 16.
  open(25, 80, "\x1b[?1;2c", {"\x1b[3;2R"}, GraphicsMode::sixel, false);
  ASSERT_EQ(device_->graphicsMode(), GraphicsMode::sixel);
  device_->presentGraphics(graph());
  const auto shown = images(pty_->take());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].width, 640);
  EXPECT_EQ(shown[0].height, 384);  // 24 rows of 16: its cursor goes below an image
  TearDown();

  // Listed, yet the cell size is unknown: the area cannot be covered exactly.
  open(25, 80, "\x1b[?64;4c", {"\x1b[3;2R"}, GraphicsMode::automatic, false);
  EXPECT_EQ(device_->graphicsMode(), GraphicsMode::braille);
}

// Frames large enough to fill the terminal's buffer many times over: every cell has a
// colour pair and glyph of its own.
std::vector<TextScreen> largeFrames() {
  std::vector<TextScreen> frames(4);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
      for (int column = 1; column <= TextScreen::columns; ++column) {
        const auto n = static_cast<unsigned>((row * 80 + column) * 7 + static_cast<int>(k) * 31);
        frames[k].put(row, column, static_cast<std::uint8_t>(0xB0 + n % 48), static_cast<std::uint8_t>(n % 256));
      }
    }
  }
  return frames;
}

// What the device sends for `frames` once opened, on a terminal that reads at once.
std::string sentForFrames(const std::vector<TextScreen>& frames) {
  test_support::PtyPair pty(25, 80);
  auto device = TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
  pty.take();
  for (const TextScreen& frame : frames) device->present(frame, 0);
  return pty.take();
}

// A descriptor inherited non-blocking and a reader that stalls: the device waits for the
// reader as it would on a blocking descriptor, so every frame arrives whole, byte for byte
// what a prompt reader gets, and no cell is taken for shown that never went out.
TEST_F(DeviceOnPty, ANonBlockingTerminalWithAStalledReaderGetsEveryFrameWhole) {
  const std::vector<TextScreen> frames = largeFrames();
  const std::string expected = sentForFrames(frames);
  ASSERT_GT(expected.size(), 100'000u);

  open();
  pty_->take();
  const int flags = ::fcntl(pty_->slave(), F_GETFL);
  ASSERT_EQ(::fcntl(pty_->slave(), F_SETFL, flags | O_NONBLOCK), 0);
  pty_->stall(true);
  std::thread reader([this] {
    std::this_thread::sleep_for(300ms);
    pty_->stall(false);
  });
  for (const TextScreen& frame : frames) device_->present(frame, 0);
  reader.join();
  const std::string sent = pty_->take();
  EXPECT_EQ(sent.size(), expected.size());
  EXPECT_TRUE(sent == expected) << "the frames differ from byte " << std::mismatch(sent.begin(), sent.end(), expected.begin(), expected.end()).first - sent.begin();
  ::fcntl(pty_->slave(), F_SETFL, flags);
}

// A C or unset locale says nothing of the terminal: the device writes one character of three
// UTF-8 bytes and reads where the cursor went. One column is UTF-8; three are a terminal
// of single bytes (Latin-1), which gets the ASCII look-alikes, since bytes such as 0x90 and
// 0x9B would start control sequences there. A locale that names its character set is
// taken at its word, without asking.
TEST(DeviceLocale, ALocaleThatSaysNothingHasTheTerminalAsked) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  struct Case {
    const char* locale;
    const char* answer;  // to the question's cursor report; "" for none
    bool asked;
    bool utf8;
  };
  const Case cases[] = {
      {"C", "\x1b[2;2R", true, true},            // one column
      {"C", "\x1b[2;4R", true, false},           // three columns
      {"POSIX", "\x1b[2;4R", true, false},
      {"", "\x1b[2;4R", true, false},            // unset
      {"C", "", true, true},                      // no answer: as before, UTF-8
      {"C.UTF-8", "\x1b[2;4R", false, true},     // named: not asked
      {"en_US.ISO-8859-1", "\x1b[2;2R", false, false},
  };
  TextScreen screen;
  screen.fill(' ', 0x07);
  screen.put(1, 1, 0x82, 0x07);  // é
  screen.put(1, 2, 0xC9, 0x07);  // ╔
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "locale \"" << c.locale << "\", answer " << ::testing::PrintToString(c.answer));
    LocaleNamed locale(c.locale);
    test_support::PtyPair pty(25, 80);
    if (*c.answer != '\0') {
      pty.answer("\xef\xbf\xbd\x1b[6n", {c.answer});
      pty.answer("\x1b[c", {"\x1b[?62;22c"});
    }
    auto device = TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
    const std::string opening = pty.take();
    EXPECT_EQ(opening.find("\x1b[2;1H\xef\xbf\xbd\x1b[6n") != std::string::npos, c.asked);
    device->present(screen, 0);
    const std::string sent = pty.take();
    EXPECT_EQ(sent.find("\xc3\xa9\xe2\x95\x94") != std::string::npos, c.utf8) << ::testing::PrintToString(sent);
    if (!c.utf8) {
      EXPECT_EQ(sent.find_first_of("\x80\x90\x9b\xc3\xe2"), std::string::npos) << ::testing::PrintToString(sent);
    }
    EXPECT_TRUE(device->pollKey().empty());  // the report is no key
  }
}

// vt100 and its kind have no string that hides the cursor: it waits in the bottom-right
// cell after every frame instead of after the last cell drawn, where it would move with
// every key.
TEST_F(DeviceOnPty, ACursorThatCannotBeHiddenIsParkedInTheBottomRightCell) {
  for (const char* type : {"vt100", "ansi"}) {
    SCOPED_TRACE(type);
    open(25, 80, type);
    TextScreen screen;
    screen.fill(' ', 0x07);
    screen.put(3, 10, 'A', 0x07);
    device_->present(screen, 0);
    pty_->take();
    screen.put(12, 40, 'k', 0x07);  // what a key changes
    device_->present(screen, 0);
    const std::string sent = pty_->take();
    EXPECT_NE(sent.find('k'), std::string::npos);
    EXPECT_TRUE(sent.ends_with("\x1b[25;80H")) << ::testing::PrintToString(sent);
    TearDown();
  }
  // Where the cursor hides, no move is spent on it.
  open(25, 80, "xterm-256color");
  TextScreen screen;
  screen.fill(' ', 0x07);
  device_->present(screen, 0);
  pty_->take();
  screen.put(12, 40, 'k', 0x07);
  device_->present(screen, 0);
  EXPECT_EQ(pty_->take().find("\x1b[25;80H"), std::string::npos);
}

// kemtab's highlight blinks. Where the terminal does not blink, the blinking cell shows on
// the bright form of its background, as a PC with blinking off shows it, so that it still
// stands out from its neighbours.
TEST_F(DeviceOnPty, BlinkShowsAsABrightBackgroundWhereTheTerminalCannotBlink) {
  struct Case {
    const char* type;
    const char* background;  // of yellow on blue, blinking
    bool blinkSent;
  };
  for (const Case& c : {Case{"xterm-256color", "48;5;19m", true}, Case{"rxvt-unicode-256color", "48;5;63m", false},
                        Case{"rxvt-unicode", "48;5;12m", false}}) {
    SCOPED_TRACE(c.type);
    open(25, 80, c.type);
    pty_->take();
    TextScreen screen;
    screen.fill(' ', 0x07);
    screen.put(5, 5, 'F', 0x9E);
    device_->present(screen, 0);
    const std::string sent = pty_->take();
    const std::size_t at = sent.find('F');
    ASSERT_NE(at, std::string::npos);
    // The line up to the F: its attributes are set there.
    const std::string before = sent.substr(sent.rfind("\x1b[5;", at));
    EXPECT_NE(before.find(c.background), std::string::npos) << ::testing::PrintToString(before);
    EXPECT_EQ(before.find("\x1b[5m") != std::string::npos, c.blinkSent) << ::testing::PrintToString(before);
    TearDown();
  }
}

TEST_F(DeviceOnPty, RestoreGivesTheModesBackOnceAndForAll) {
  pty_ = std::make_unique<test_support::PtyPair>(25, 80);
  termios before{};
  ::tcgetattr(pty_->slave(), &before);
  device_ = TerminalDevice::open({pty_->slave(), pty_->slave(), "xterm-256color"});
  termios during{};
  ::tcgetattr(pty_->slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  TextScreen shown;
  shown.fill(' ', 0x07);
  shown.put(12, 40, '*', 0x4E);
  device_->present(shown, 0);
  pty_->take();

  device_->restore();
  termios after{};
  ::tcgetattr(pty_->slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  const std::string sent = pty_->take();
  EXPECT_NE(sent.find("\x1b[?1049l"), std::string::npos) << ::testing::PrintToString(sent);  // normal screen
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos) << ::testing::PrintToString(sent);    // cursor shown
  // The bottom line is left blank from its first column, in normal attributes, wherever
  // the last frame left the cursor.
  const std::size_t erase = sent.find("\x1b[K");
  ASSERT_NE(erase, std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_NE(sent.rfind("\x1b[25;1H", erase), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_NE(sent.rfind("\x1b[m", erase), std::string::npos) << ::testing::PrintToString(sent);

  device_->restore();
  TextScreen screen;
  screen.fill('#', 0x07);
  device_->present(screen, 0);
  EXPECT_EQ(pty_->take(), "");
  EXPECT_TRUE(device_->pollKey().empty());
  // Once given back, another device may take the terminal.
  EXPECT_NO_THROW(TerminalDevice::open({pty_->slave(), pty_->slave(), "xterm-256color"}));
}

TEST_F(DeviceOnPty, RefusesWhatIsNoTerminal) {
  open();
  EXPECT_THROW(TerminalDevice::open({pty_->slave(), pty_->slave(), "xterm-256color"}), Failure);
  TearDown();

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_THROW(TerminalDevice::open({pipeFds[0], pipeFds[1], "xterm-256color"}), Failure);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  pty_ = std::make_unique<test_support::PtyPair>(25, 80);
  EXPECT_THROW(TerminalDevice::open({pty_->slave(), pty_->slave(), "no-such-terminal"}), Failure);
  EXPECT_THROW(TerminalDevice::open({pty_->slave(), pty_->slave(), "dumb"}), Failure);
  // A refused terminal is left as it was and may be opened properly.
  EXPECT_NO_THROW(TerminalDevice::open({pty_->slave(), pty_->slave(), "xterm-256color"}));
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// The device opened on a fresh 80 x 25 pty; `master` is the terminal's side.
std::unique_ptr<TerminalDevice> openOnFreshPty(int& master) {
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(1);
  return TerminalDevice::open({slave, slave, "xterm-256color"});
}

// Opens the device on a pty, then takes the pty away and waits for a key.
[[noreturn]] void waitOnLostTerminal() {
  int master = -1;
  auto device = openOnFreshPty(master);
  ::close(master);
  device->waitForInput(std::chrono::seconds(5));
  std::_Exit(2);
}

// A terminal without an alternate screen keeps what the program drew: a signal's way out
// must leave the cursor on the bottom line, as the normal way out does, so that the
// shell's prompt and its "Terminated" do not land in the middle of the last frame. Also
// after a resize, on the new bottom line.
TEST(DeviceSignals, ASignalLeavesTheCursorOnTheBottomLine) {
  struct Case {
    int rowsAfterResize;
    const char* bottomLine;
  };
  for (const Case c : {Case{25, "\x1b[25;1H"}, Case{30, "\x1b[30;1H"}}) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto device = TerminalDevice::open({slave, slave, "vt100"});
      TextScreen screen;
      screen.fill(' ', 0x07);
      screen.put(12, 40, '*', 0x07);
      device->present(screen, 0);
      if (c.rowsAfterResize != 25) {
        size.ws_row = static_cast<unsigned short>(c.rowsAfterResize);
        ::ioctl(slave, TIOCSWINSZ, &size);
        std::raise(SIGWINCH);
        device->waitForInput(std::chrono::milliseconds(20));
      }
      std::raise(SIGTERM);
      std::_Exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::string sent;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) sent.append(buffer, static_cast<std::size_t>(n));
    ::close(master);
    ::close(slave);
    const std::size_t star = sent.rfind('*');
    ASSERT_NE(star, std::string::npos);
    const std::size_t bottom = sent.rfind(c.bottomLine);
    EXPECT_TRUE(bottom != std::string::npos && bottom > star) << ::testing::PrintToString(sent.substr(star));
    EXPECT_NE(sent.find("\x1b[K", bottom), std::string::npos) << ::testing::PrintToString(sent.substr(star));
  }
}

// When the terminal goes away nobody can type a key any more: the program ends as on a
// hang-up instead of waiting for ever or spinning on a dead input.
TEST(DeviceOnPtyDeathTest, LostTerminalEndsTheProgramAsAHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(waitOnLostTerminal(), ::testing::KilledBySignal(SIGHUP), "");
}

// A terminal that goes away while ending signals are held counts as a hang-up kept for
// the work in hand; letting go then ends the program as the hang-up.
[[noreturn]] void loseTheTerminalWhileHeld() {
  int master = -1;
  auto device = openOnFreshPty(master);
  EndingSignalHold hold(*device);
  ::close(master);
  for (int poll = 0; poll < 1000 && device->endingSignal() == 0; ++poll) {
    device->pollKey();
    device->waitForInput(std::chrono::milliseconds(5));
  }
  if (device->endingSignal() == SIGHUP) std::fputs("kept for the work\n", stderr);
  hold.release();
  std::_Exit(2);
}

TEST(DeviceOnPtyDeathTest, LostTerminalWhileHeldIsAHangUpKeptForTheWork) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(loseTheTerminalWhileHeld(), ::testing::KilledBySignal(SIGHUP), "kept for the work");
}

}  // namespace
}  // namespace console
