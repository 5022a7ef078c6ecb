#include "windows/screen_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/scripted_device.h"

namespace windows {
namespace {

namespace box = console::box;

using console::Key;
using console::MouseStatus;

class Blocks : public ::testing::Test {
 protected:
  void fillDistinct() {
    auto bytes = console.screen().bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  }

  console::ScriptedDevice device;
  console::Console console{device};
  ScreenBlock blocks{console};
};

TEST_F(Blocks, BoxAtColumn80CopiesRowByRow) {
  fillDistinct();
  const console::TextScreen before = console.screen();
  std::vector<std::uint8_t> buffer(12);
  blocks.copyBoxToBuffer(3, 78, 3, 2, buffer);
  std::vector<std::uint8_t> expected;
  for (int row : {3, 4}) {
    for (int column : {78, 79, 80}) {
      expected.push_back(before.character(row, column));
      expected.push_back(before.attribute(row, column));
    }
  }
  EXPECT_EQ(buffer, expected);

  console.screen().fill('.', 0x11);
  blocks.copyBufferToBox(buffer, 3, 78, 3, 2);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inBox = (row == 3 || row == 4) && column >= 78;
      EXPECT_EQ(console.screen().character(row, column), inBox ? before.character(row, column) : '.');
      EXPECT_EQ(console.screen().attribute(row, column), inBox ? before.attribute(row, column) : 0x11);
    }
  }
}

TEST_F(Blocks, ShadowAttributesKeepTheCharacters) {
  console.screen().fill('C', 0x1E);
  blocks.setShadowAttribute(0x08);
  blocks.fillAttributes(5, 10, 3);
  EXPECT_EQ(console.screen().text(5, 9, 13), "CCCCC");
  EXPECT_EQ(console.screen().attribute(5, 9), 0x1E);
  for (int column = 10; column <= 12; ++column) EXPECT_EQ(console.screen().attribute(5, column), 0x08);
  EXPECT_EQ(console.screen().attribute(5, 13), 0x1E);
}

TEST_F(Blocks, RunsGoOnAtTheNextRowAndStopAtTheScreenEnd) {
  blocks.writeTextAt("ABCDE", 3, 78, 0x4F);
  EXPECT_EQ(console.screen().text(3, 78, 80), "ABC");
  EXPECT_EQ(console.screen().text(4, 1, 3), "DE ");
  EXPECT_EQ(console.screen().attribute(4, 2), 0x4F);
  const console::TextScreen before = console.screen();
  blocks.writeTextAt("XYZUV", 25, 79, 0x4F);
  EXPECT_EQ(console.screen().text(25, 79, 80), "XY");
  EXPECT_EQ(console.screen().text(1, 1, 3), before.text(1, 1, 3));
  blocks.prepareLine(0xDA, 0xC4, 0xBF, 200, 0x07);
  blocks.writeRun(1, 1, 200);
  EXPECT_EQ(console.screen().text(1), box::thinTopLeft + std::string(78, box::thinHorizontal) + box::thinTopRight);
  EXPECT_EQ(console.screen().character(2, 1), ' ');
}

TEST_F(Blocks, KeyWaitGivesCharactersAndScanCodesTimes256) {
  struct Case {
    Key key;
    int code;
  };
  for (const Case& c : std::vector<Case>{{Key::ordinary(27), 27},
                                         {Key::ordinary(13), 13},
                                         {Key::ordinary('a'), 'a'},
                                         {Key::extended(59), 0x3B00},
                                         {Key::extended(72), 0x4800},
                                         {Key::extended(77), 0x4D00}}) {
    device.key(c.key);
    EXPECT_EQ(blocks.libraryKeyWait(), c.code);
  }
  EXPECT_FALSE(blocks.mousePresent());
}

TEST_F(Blocks, KeyWaitDiscardsWhatWasTypedAhead) {
  device.type("qrs");
  EXPECT_EQ(blocks.libraryKeyWait(), 'q');
  EXPECT_EQ(device.keysLeft(), 0u);
}

TEST_F(Blocks, WithoutAMouseTheWaitHappensInsideTheDevice) {
  device.keyAfterPolls(Key::ordinary('k'), 3);
  EXPECT_EQ(blocks.libraryKeyWait(), 'k');
  EXPECT_GE(device.waits(), 1);
  EXPECT_LE(device.polls(), 6);
  EXPECT_TRUE(blocks.mouseResetDone());
  EXPECT_FALSE(blocks.mousePresent());
}

// A mouse on a scripted device; the left button gives Enter, the right one Esc.
struct MouseRig {
  explicit MouseRig(int mode) {
    device.setMouse(true);
    blocks.setMouseMode(mode);
    blocks.setMouseButtonKeys(0x10D, 27);
  }
  // The wait's answer for these readings, or 'z' when nothing but a late key ends it.
  int wait(const std::vector<MouseStatus>& readings) {
    for (const MouseStatus& reading : readings) device.queueMouse(reading);
    device.keyAfterPolls(Key::ordinary('z'), 8);
    return blocks.libraryKeyWait();
  }
  console::ScriptedDevice device;
  console::Console console{device};
  ScreenBlock blocks{console};
};

struct MouseCase {
  std::vector<MouseStatus> readings;
  int code;
};

TEST(Mouse, MovementBeyondTheThresholdsBecomesArrowKeys) {
  const std::vector<MouseCase> cases{
      {{{false, false, 0, -18}}, keyword::up},
      {{{false, false, 0, 18}}, keyword::down},
      {{{false, false, -35, 0}}, keyword::left},
      {{{false, false, 35, 0}}, keyword::right},
      {{{false, false, 0, -10}, {false, false, 0, -8}}, keyword::up},
      {{{false, false, 20, 0}, {false, false, 15, 0}}, keyword::right},
      {{{false, false, 0, -17}}, 'z'},
      {{{false, false, 0, 17}}, 'z'},
      {{{false, false, 34, 0}}, 'z'},
      {{{false, false, -34, 0}}, 'z'},
      {{{false, false, 30, 17}, {false, false, 4, 0}}, 'z'},
      {{{false, false, 0, 0}, {true, false, 0, 0}}, 13},
      {{{false, true, 0, 0}}, 27},
  };
  for (const MouseCase& c : cases) {
    MouseRig rig(1);
    EXPECT_EQ(rig.wait(c.readings), c.code) << "case " << (&c - cases.data());
  }
}

TEST(Mouse, ButtonsOnlyModeIgnoresMovement) {
  const std::vector<MouseCase> cases{
      {{{false, false, 0, -200}, {false, false, 300, 40}}, 'z'},
      {{{false, false, 0, 90}, {true, false, 0, 0}}, 13},
      {{{false, false, 0, 0}, {false, true, 0, 0}}, 27},
  };
  for (const MouseCase& c : cases) {
    MouseRig rig(2);
    EXPECT_EQ(rig.wait(c.readings), c.code) << "case " << (&c - cases.data());
  }
  MouseRig unset(2);
  unset.blocks.setMouseButtonKeys(0, 0);
  EXPECT_EQ(unset.wait({{true, false, 0, 0}}), 0);
}

TEST(Mouse, AButtonStillHeldFromTheLastWaitDoesNotCountAgain) {
  MouseRig rig(1);
  EXPECT_EQ(rig.wait({{true, false, 0, 0}}), 13);
  EXPECT_EQ(rig.wait({{true, false, 0, 0}, {false, false, 0, 0}, {false, false, 0, 40}}), keyword::down);
}

TEST(Mouse, AKeyEndsTheWaitAndTakesTheTypeAheadWithIt) {
  MouseRig rig(1);
  rig.device.type("ab");
  EXPECT_EQ(rig.blocks.libraryKeyWait(), 'a');
  EXPECT_EQ(rig.device.keysLeft(), 0u);
  EXPECT_TRUE(rig.blocks.mousePresent());
}

TEST(Mouse, ModesAndButtonKeysAreClamped) {
  MouseRig rig(7);
  EXPECT_EQ(rig.blocks.mouseMode(), MouseMode::buttonsAndMovement);
  rig.blocks.setMouseMode(0);
  EXPECT_EQ(rig.blocks.mouseMode(), MouseMode::off);
  rig.blocks.setMouseButtonKeys(0x1FF, 0x241);
  EXPECT_EQ(rig.blocks.leftButtonKey(), 0xFF);
  EXPECT_EQ(rig.blocks.rightButtonKey(), 0x41);
}

}  // namespace
}  // namespace windows
