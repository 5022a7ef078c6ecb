// The device on a pseudo-terminal: what it sends, what it reads, and how it lets go.

#include "console/terminal/terminal_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <csignal>
#include <cstdlib>

#include "console/failure.h"
#include "pty_pair.h"

namespace console {
namespace {

using namespace std::chrono_literals;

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
  EXPECT_FALSE(device_->hasGraphics());
  TextScreen screen;
  screen.fill('#', 0x07);
  device_->present(screen, 0);
  EXPECT_EQ(pty_->take().find('#'), std::string::npos);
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
  pty_->take();

  device_->restore();
  termios after{};
  ::tcgetattr(pty_->slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  const std::string sent = pty_->take();
  EXPECT_NE(sent.find("\x1b[?1049l"), std::string::npos) << ::testing::PrintToString(sent);  // normal screen
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos) << ::testing::PrintToString(sent);    // cursor shown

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

// Opens the device on a pty, then takes the pty away and waits for a key.
[[noreturn]] void waitOnLostTerminal() {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(1);
  auto device = TerminalDevice::open({slave, slave, "xterm-256color"});
  ::close(master);
  device->waitForInput(std::chrono::seconds(5));
  std::_Exit(2);
}

// When the terminal goes away nobody can type a key any more: the program ends as on a
// hang-up instead of waiting for ever or spinning on a dead input.
TEST(DeviceOnPtyDeathTest, LostTerminalEndsTheProgramAsAHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(waitOnLostTerminal(), ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace console
