#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/scripted_device.h"

namespace console {
namespace {

bool shows(const TextScreen& screen, const std::string& text) {
  for (int row = 1; row <= TextScreen::rows; ++row) {
    if (screen.text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class KeyPoll : public testing::Test {
 protected:
  ScriptedDevice device;
  Console console{device};
};

TEST(Key, ReadsAsThePcKeyboardCharacters) {
  EXPECT_EQ(Key{}.characters(), "");
  EXPECT_EQ(Key::ordinary('x').characters(), "x");
  EXPECT_EQ(Key::ordinary(keycode::escape).characters(), "\x1b");
  EXPECT_EQ(Key::extended(scan::f1).characters(), std::string({'\0', static_cast<char>(59)}));
  EXPECT_EQ(Key::extended(scan::down).characters(), std::string({'\0', static_cast<char>(80)}));
  EXPECT_TRUE(Key::ordinary('X').is('X'));
  EXPECT_FALSE(Key::extended('X').is('X'));
}

TEST_F(KeyPoll, ReadKeyReturnsTheEmptyKeyAtOnceAndNeverWaits) {
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(console.readKey().empty());
  EXPECT_EQ(device.waits(), 0);
}

TEST_F(KeyPoll, ReadKeyDeliversKeysInOrderAsTheyBecomeDue) {
  device.type("1x").key(Key::extended(scan::f1)).keyAfterPolls(Key::ordinary(keycode::enter), 3);
  EXPECT_EQ(console.readKey(), Key::ordinary('1'));
  EXPECT_EQ(console.readKey(), Key::ordinary('x'));
  EXPECT_EQ(console.readKey().characters(), std::string({'\0', static_cast<char>(59)}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(console.readKey().empty()) << "poll " << i;
  EXPECT_EQ(console.readKey(), Key::ordinary(keycode::enter));
  EXPECT_TRUE(console.readKey().empty());
  EXPECT_EQ(device.waits(), 0);
}

TEST_F(KeyPoll, AKeyDueOnATextComesOnceTheLiveScreenShowsIt) {
  device.watch(&console.screen());
  device.keyWhenText(Key::ordinary('y'), "READY");
  EXPECT_TRUE(console.readKey().empty());
  console.moveCursor(12, 30);
  console.printText("READY");
  EXPECT_EQ(console.readKey(), Key::ordinary('y'));
}

TEST_F(KeyPoll, WaitKeyPresentsTheScreenBeforeWaiting) {
  // Unwatched, the key is due only once the text has been presented.
  device.keyWhenText(Key::ordinary('y'), "PRESS A KEY");
  console.printText("PRESS A KEY");
  EXPECT_EQ(console.waitKey(), Key::ordinary('y'));
  EXPECT_TRUE(shows(device.lastPresented(), "PRESS A KEY"));
}

TEST_F(KeyPoll, WaitKeyWaitsInsideTheDeviceInsteadOfSpinning) {
  device.keyAfterPolls(Key::ordinary('q'), 40);
  EXPECT_EQ(console.waitKey(), Key::ordinary('q'));
  EXPECT_GT(device.waits(), 0);
  // Each empty poll is followed by a wait.
  EXPECT_LE(device.polls(), device.waits() + 1);
}

TEST_F(KeyPoll, WaitAnyKeyConsumesTheOneKeyThatEndsIt) {
  device.type("ab");
  console.waitAnyKey();
  EXPECT_EQ(console.readKey(), Key::ordinary('b'));
}

TEST_F(KeyPoll, AWaitThatTheScriptCannotEndThrows) {
  EXPECT_THROW(console.waitAnyKey(), ScriptExhausted);
  device.keyWhenText(Key::ordinary('y'), "NEVER SHOWN");
  EXPECT_THROW(console.waitKey(), ScriptExhausted);
}

TEST_F(KeyPoll, FlushKeysDiscardsTypedAheadKeysButNotLaterOnes) {
  device.type("abc").key(Key::extended(scan::up)).keyAfterPolls(Key::ordinary('z'), 5);
  console.flushKeys();
  EXPECT_EQ(device.keysLeft(), 1u);
  EXPECT_EQ(console.waitKey(), Key::ordinary('z'));
  console.flushKeys();
  EXPECT_TRUE(console.readKey().empty());
}

TEST_F(KeyPoll, ReadKeyShowsTheScreenAtOnceThenAtMostAboutSixtyTimesASecond) {
  console.printText("FIRST");
  EXPECT_TRUE(console.readKey().empty());
  ASSERT_EQ(device.presented().size(), 1u);
  EXPECT_TRUE(shows(device.lastPresented(), "FIRST"));

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::duration{};
  long polls = 0;
  while (elapsed < std::chrono::milliseconds(120)) {
    console.readKey();
    ++polls;
    elapsed = std::chrono::steady_clock::now() - start;
  }
  const auto presents = static_cast<long>(device.presented().size()) - 1;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  EXPECT_LE(presents, ms / 16 + 1) << polls << " polls in " << ms << " ms";
  EXPECT_GE(presents, 2) << polls << " polls in " << ms << " ms";
}

}  // namespace
}  // namespace console
