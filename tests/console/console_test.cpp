#include "console/console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/failure.h"
#include "console/scripted_device.h"

namespace console {
namespace {

class PrintRules : public testing::Test {
 protected:
  // Every row starts with its own mark ("r01" ... "r25") and is otherwise dots, so a
  // scroll, a lost row and every blank written show.
  void SetUp() override {
    for (int row = 1; row <= TextScreen::rows; ++row) {
      const std::string line = mark(row) + std::string(TextScreen::columns - 3, '.');
      for (int column = 1; column <= TextScreen::columns; ++column) {
        console.screen().put(row, column, static_cast<std::uint8_t>(line[static_cast<std::size_t>(column - 1)]), 0x07);
      }
    }
  }
  static std::string mark(int row) { return (row < 10 ? "r0" : "r") + std::to_string(row); }
  static std::string original(int row, int first = 1, int last = TextScreen::columns) {
    if (last < first) return {};
    return (mark(row) + std::string(TextScreen::columns - 3, '.'))
        .substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  }
  std::string rowText(int row) const { return console.screen().text(row); }
  void expectCursor(int row, int column) const {
    EXPECT_EQ(console.row(), row);
    EXPECT_EQ(console.column(), column);
  }

  ScriptedDevice device;
  Console console{device};
};

TEST_F(PrintRules, ACharacterInColumn80HoldsTheCursorUntilTheNextCharacter) {
  console.moveCursor(1, 80);
  console.printText("X");
  EXPECT_EQ(console.screen().character(1, 80), 'X');
  expectCursor(1, 81);
  EXPECT_EQ(rowText(2), mark(2) + std::string(77, '.'));
  console.writeCharacter('Y');
  EXPECT_EQ(console.screen().character(2, 1), 'Y');
  expectCursor(2, 2);
}

TEST_F(PrintRules, AFullRowWithLineEndMovesDownOnceAndTheEightyFirstCharacterWraps) {
  const std::string full(80, 'A');
  console.moveCursor(5, 1);
  console.printText(full, Ending::lineEnd);
  EXPECT_EQ(rowText(5), full);
  EXPECT_EQ(rowText(6), mark(6) + std::string(77, '.'));
  expectCursor(6, 1);

  console.moveCursor(5, 1);
  console.printText(std::string(80, 'B') + "C");
  EXPECT_EQ(rowText(5), std::string(80, 'B'));
  EXPECT_EQ(rowText(6), "C" + mark(6).substr(1) + std::string(77, '.'));
  expectCursor(6, 2);
}

TEST_F(PrintRules, ALineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  const std::string full(80, 'A');
  console.setColours(2, 4);
  console.moveCursor(24, 1);
  console.printText(full, Ending::lineEnd);
  EXPECT_EQ(rowText(1), mark(2) + std::string(77, '.'));
  EXPECT_EQ(rowText(22), mark(23) + std::string(77, '.'));
  EXPECT_EQ(rowText(23), full);
  EXPECT_EQ(rowText(24), std::string(80, ' '));
  EXPECT_EQ(console.screen().attribute(24, 1), 0x42);
  EXPECT_EQ(console.screen().attribute(24, 80), 0x42);
  EXPECT_EQ(rowText(25), mark(25) + std::string(77, '.'));
  expectCursor(24, 1);
}

TEST_F(PrintRules, Row25NeverScrollsButItsLineEndScrollsTheRowsAbove) {
  console.moveCursor(25, 1);
  console.printText("HELLO");
  EXPECT_EQ(rowText(1), mark(1) + std::string(77, '.'));
  expectCursor(25, 6);

  console.lineEnd();
  EXPECT_EQ(rowText(25), "HELLO" + std::string(75, '.'));
  EXPECT_EQ(rowText(24), std::string(80, ' '));
  EXPECT_EQ(rowText(23), mark(24) + std::string(77, '.'));
  EXPECT_EQ(rowText(1), mark(2) + std::string(77, '.'));
  expectCursor(24, 1);
}

TEST_F(PrintRules, AWrapPastColumn80OnRow25ContinuesOnRow24) {
  console.moveCursor(25, 1);
  console.printText(std::string(80, 'A') + "B");
  EXPECT_EQ(rowText(25), std::string(80, 'A'));
  EXPECT_EQ(console.screen().character(24, 1), 'B');
  EXPECT_EQ(rowText(23), mark(24) + std::string(77, '.'));
  expectCursor(24, 2);
}

// A run of characters stored at once lands exactly where the same characters written one
// at a time land: wraps from any column, the scroll on rows 24 and 25, and the text cells
// of the graphics screen alike.
TEST_F(PrintRules, ARunOfCharactersLandsWhereSingleCharactersLand) {
  std::string run;
  for (int k = 0; k < 230; ++k) run.push_back(static_cast<char>('!' + k % 90));
  struct Start {
    int row, column;
    bool graphics;
  };
  for (const Start start : {Start{3, 1, false}, Start{3, 41, false}, Start{23, 79, false}, Start{25, 80, false},
                            Start{24, 2, true}}) {
    ScriptedDevice otherDevice;
    Console single(otherDevice);
    device.setGraphics(true);
    otherDevice.setGraphics(true);
    for (Console* target : {&console, &single}) {
      if (start.graphics) target->enterGraphicsScreen();
      target->screen() = console.screen();
      target->setColours(14, 1);
      target->moveCursor(start.row, start.column);
    }
    console.writeRun(run);
    for (const char c : run) single.writeCharacter(static_cast<std::uint8_t>(c));
    const std::string where = "from row " + std::to_string(start.row) + ", column " + std::to_string(start.column);
    EXPECT_TRUE(console.screen() == single.screen()) << where;
    if (start.graphics) {
      EXPECT_TRUE(console.graphics() == single.graphics()) << where;
    }
    EXPECT_EQ(console.row(), single.row()) << where;
    EXPECT_EQ(console.column(), single.column()) << where;
    if (start.graphics) console.leaveGraphicsScreen();
  }
}

struct FitCase {
  int column;
  std::string text;
  bool newRow;  // the item starts at column 1 of the next row
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
  return out << '"' << c.text << "\" (" << c.text.size() << " characters) at column " << c.column;
}

class FitRule : public PrintRules, public testing::WithParamInterface<FitCase> {};

TEST_P(FitRule, StartsOnANewRowOnlyWhenTheItemDoesNotFit) {
  const FitCase& c = GetParam();
  console.moveCursor(10, std::min(c.column, 80));
  if (c.column == 81) console.writeCharacter('*');
  console.printText(c.text);
  const int startRow = c.newRow ? 11 : 10;
  const int startColumn = c.newRow ? 1 : c.column;
  const auto length = static_cast<int>(c.text.size());
  if (length > 0) {
    EXPECT_EQ(console.screen().text(startRow, startColumn, startColumn + length - 1), c.text);
  }
  expectCursor(startRow, startColumn + length);
  if (c.newRow) {
    EXPECT_EQ(console.screen().text(10, c.column, 80), original(10, c.column));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, FitRule,
    testing::Values(FitCase{71, "0123456789", false}, FitCase{72, "0123456789", true}, FitCase{79, "AB", false},
                    FitCase{79, "ABC", true}, FitCase{80, "A", false}, FitCase{81, "A", true},
                    FitCase{81, "", false}, FitCase{1, std::string(80, 'L'), false},
                    FitCase{2, std::string(80, 'L'), true}));

TEST_F(PrintRules, ANumberItemIsItsTextAndABlankUnderTheFitRule) {
  console.moveCursor(3, 79);
  console.printNumber(5);
  EXPECT_EQ(console.screen().text(3, 79, 80), "..");
  EXPECT_EQ(console.screen().text(4, 1, 3), " 5 ");
  expectCursor(4, 4);

  console.moveCursor(6, 1);
  console.printNumber(-2.5f, Ending::lineEnd);
  EXPECT_EQ(console.screen().text(6, 1, 5), "-2.5 ");
  expectCursor(7, 1);
}

TEST_F(PrintRules, AnItemLongerThanARowStartsOnANewRowAndWraps) {
  console.moveCursor(2, 5);
  console.printText(std::string(85, 'W'));
  EXPECT_EQ(rowText(3), std::string(80, 'W'));
  EXPECT_EQ(console.screen().text(4, 1, 5), "WWWWW");
  expectCursor(4, 6);
}

TEST_F(PrintRules, MaskedOutputWrapsInTheMiddleOfTheNumber) {
  console.moveCursor(7, 78);
  console.printMasked("+##.###", 12.5, Ending::lineEnd);
  EXPECT_EQ(console.screen().text(7, 78, 80), "+12");
  EXPECT_EQ(console.screen().text(8, 1, 5), ".500.");
  expectCursor(9, 1);

  // No fit rule: a two-place field in column 80 splits rather than moving down.
  console.moveCursor(12, 80);
  console.printMasked("##", 7);
  EXPECT_EQ(console.screen().character(12, 80), ' ');
  EXPECT_EQ(console.screen().character(13, 1), '7');
  expectCursor(13, 2);
}

struct ZoneCase {
  int column;  // where the zone ending starts
  int row;     // 10, or 11 after a line end
  int endColumn;
};

std::ostream& operator<<(std::ostream& out, const ZoneCase& c) { return out << "zone ending from column " << c.column; }

class Zones : public PrintRules, public testing::WithParamInterface<ZoneCase> {};

TEST_P(Zones, AdvanceToTheNextZoneWhenAWholeZoneMoreFits) {
  const ZoneCase& c = GetParam();
  console.moveCursor(10, std::min(c.column, 80));
  if (c.column == 81) console.writeCharacter('*');
  console.printText("", Ending::zone);
  expectCursor(c.row, c.endColumn);
  if (c.row == 10) {
    EXPECT_EQ(console.screen().text(10, c.column, c.endColumn - 1), std::string(c.endColumn - c.column, ' '));
    EXPECT_EQ(console.screen().character(10, c.endColumn), '.');
  } else {
    EXPECT_EQ(console.screen().text(10, c.column, 80), original(10, c.column));
    EXPECT_EQ(rowText(11), original(11));
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, Zones,
                         testing::Values(ZoneCase{4, 10, 15}, ZoneCase{14, 10, 15}, ZoneCase{15, 10, 29},
                                         ZoneCase{43, 10, 57}, ZoneCase{44, 10, 57}, ZoneCase{56, 10, 57},
                                         ZoneCase{57, 11, 1}, ZoneCase{60, 11, 1}, ZoneCase{71, 11, 1},
                                         ZoneCase{80, 11, 1}, ZoneCase{81, 11, 1}));

TEST_F(PrintRules, ItemsInZonesLineUpAtFourteenColumns) {
  console.moveCursor(2, 1);
  console.printNumber(5, Ending::zone);
  console.printText("AB", Ending::zone);
  console.printNumber(-12, Ending::zone);
  console.printText("X", Ending::zone);
  console.printText("Y", Ending::zone);
  console.printText("Z");
  const std::string blanks(14, ' ');
  EXPECT_EQ(console.screen().text(2, 1, 57), " 5 " + blanks.substr(3) + "AB" + blanks.substr(2) + "-12 " +
                                                 blanks.substr(4) + "X" + blanks.substr(1) + "Y");
  EXPECT_EQ(console.screen().text(2, 58, 80), original(2, 58));
  EXPECT_EQ(console.screen().character(3, 1), 'Z');
}

struct ColumnMoveCase {
  const char* name;
  int column;
  bool tab;  // tabTo, else skipColumns
  int n;
  int row;  // 10, or 11 after a line end or wrap
  int endColumn;
};

std::ostream& operator<<(std::ostream& out, const ColumnMoveCase& c) { return out << c.name; }

class ColumnMoves : public PrintRules, public testing::WithParamInterface<ColumnMoveCase> {};

TEST_P(ColumnMoves, WriteBlanksToTheirColumn) {
  const ColumnMoveCase& c = GetParam();
  console.moveCursor(10, std::min(c.column, 80));
  if (c.column == 81) console.writeCharacter('*');
  if (c.tab) {
    console.tabTo(c.n);
  } else {
    console.skipColumns(c.n);
  }
  expectCursor(c.row, c.endColumn);
  if (c.row == 11) {
    EXPECT_EQ(console.screen().text(11, 1, c.endColumn), std::string(c.endColumn - 1, ' ') + original(11, c.endColumn, c.endColumn));
  } else if (c.endColumn > c.column) {
    EXPECT_EQ(console.screen().text(10, c.column, c.endColumn - 1), std::string(c.endColumn - c.column, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnMoves,
    testing::Values(ColumnMoveCase{"tab forward", 5, true, 10, 10, 10},
                    ColumnMoveCase{"tab to the column it is at", 10, true, 10, 10, 10},
                    ColumnMoveCase{"tab past the column goes to the next row", 30, true, 10, 11, 10},
                    ColumnMoveCase{"tab from one column past the target goes to the next row", 11, true, 10, 11, 10},
                    ColumnMoveCase{"tab to column 80", 5, true, 80, 10, 80},
                    ColumnMoveCase{"tab beyond the line width wraps the target", 5, true, 90, 10, 10},
                    ColumnMoveCase{"tab to 161 is tab to 1", 5, true, 161, 11, 1},
                    ColumnMoveCase{"tab below 1 is tab to 1", 5, true, 0, 11, 1},
                    ColumnMoveCase{"tab from column 81", 81, true, 1, 11, 1},
                    ColumnMoveCase{"skip", 5, false, 3, 10, 8},
                    ColumnMoveCase{"skip by more than a line", 5, false, 83, 10, 8},
                    ColumnMoveCase{"skip a whole line is no skip", 5, false, 80, 10, 5},
                    ColumnMoveCase{"skip below 0 is no skip", 5, false, -2, 10, 5},
                    ColumnMoveCase{"skip wraps at column 80 without the fit rule", 78, false, 5, 11, 3}));

TEST_F(PrintRules, ColoursMakeTheAttributeOfEveryCharacterPrinted) {
  EXPECT_EQ(console.attribute(), 0x07);
  console.setColours(20, 1);
  console.moveCursor(1, 1);
  console.printText("A");
  EXPECT_EQ(console.screen().attribute(1, 1), 0x94);  // blinking red on blue
  console.setColours(std::nullopt, 3);
  console.printText("B");
  EXPECT_EQ(console.screen().attribute(1, 2), 0xB4);
  console.setColours(15, std::nullopt, 5);
  EXPECT_EQ(console.foreground(), 15);
  EXPECT_EQ(console.background(), 3);
  console.present();
  EXPECT_EQ(device.lastBorder(), 5);
  // Colours change no cell already shown.
  EXPECT_EQ(console.screen().attribute(1, 1), 0x94);
}

TEST_F(PrintRules, ClearScreenBlanksEveryCellInTheCurrentAttribute) {
  console.setColours(14, 1);
  console.moveCursor(20, 30);
  console.clearScreen();
  for (int row = 1; row <= TextScreen::rows; ++row) {
    EXPECT_EQ(rowText(row), std::string(80, ' '));
    EXPECT_EQ(console.screen().attribute(row, 1), 0x1E);
    EXPECT_EQ(console.screen().attribute(row, 80), 0x1E);
  }
  expectCursor(1, 1);
}

TEST_F(PrintRules, OutOfRangeCursorAndColoursAreRefusedAsProgramFaults) {
  console.setColours(3, 2, 1);
  console.moveCursor(7, 9);
  const auto expectFault = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), Failure::Kind::fault);
    }
  };
  expectFault([&] { console.moveCursor(0); });
  expectFault([&] { console.moveCursor(26); });
  expectFault([&] { console.moveCursor(std::nullopt, 0); });
  expectFault([&] { console.moveCursor(1, 81); });
  expectFault([&] { console.moveCursor(5, 81); });
  expectFault([&] { console.setColours(32); });
  expectFault([&] { console.setColours(-1); });
  expectFault([&] { console.setColours(std::nullopt, 8); });
  expectFault([&] { console.setColours(std::nullopt, std::nullopt, 16); });
  expectFault([&] { console.setColours(4, 8); });
  expectCursor(7, 9);
  EXPECT_EQ(console.foreground(), 3);
  EXPECT_EQ(console.background(), 2);
  EXPECT_EQ(console.border(), 1);

  console.moveCursor(25, 80);
  console.moveCursor(std::nullopt, 2);
  expectCursor(25, 2);
  console.moveCursor(1);
  expectCursor(1, 2);
}

class Presenting : public testing::Test {
 protected:
  void show(std::string_view text) {
    console.moveCursor(13, 35);
    console.printText(text);
  }
  std::string shown() const { return device.lastPresented().text(13, 35, 48); }

  ScriptedDevice device;
  Console console{device};
};

// A notice drawn before slow work reaches the device even when the next drawing covers it
// before anything waits for a key.
TEST_F(Presenting, BeforeWorkTheDeviceGetsWhatWasDrawn) {
  show("PLEASE WAIT...");
  console.presentBeforeWork();
  ASSERT_EQ(device.presented().size(), 1u);
  EXPECT_EQ(shown(), "PLEASE WAIT...");
  show("DONE          ");
  console.presentBeforeWork();
  EXPECT_EQ(device.presented().size(), 2u);
  EXPECT_EQ(shown(), "DONE          ");
}

TEST_F(Presenting, InsideAFrameLimitAtMostSixtyFramesASecond) {
  const auto start = std::chrono::steady_clock::now();
  {
    FrameLimit limit(console);
    for (int i = 0; i < 20000; ++i) {
      show(std::to_string(i));
      console.presentBeforeWork();
      EXPECT_TRUE(console.waitKeyFor(std::chrono::milliseconds::zero()).empty());
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto frames = static_cast<std::size_t>(elapsed / std::chrono::milliseconds(16)) + 1;
  EXPECT_GE(device.presented().size(), 1u);
  EXPECT_LE(device.presented().size(), frames);
  EXPECT_EQ(device.waits(), 0) << "a zero timeout only polls";

  // Outside it again, at once.
  show("PLEASE WAIT...");
  const std::size_t before = device.presented().size();
  console.presentBeforeWork();
  EXPECT_EQ(device.presented().size(), before + 1);
  EXPECT_EQ(shown(), "PLEASE WAIT...");
}

// A loop that polls flat out: the clock is read about once a frame, not at every poll, and
// the frames still come every 16 ms or so. The loop's time is made up, 2 us a poll.
TEST_F(Presenting, InsideAFrameLimitTheClockIsReadAboutOnceAFrame) {
  Console::Clock::time_point now{};
  int readings = 0;
  console.setClock([&] {
    ++readings;
    return now;
  });
  constexpr int polls = 100'000;
  {
    FrameLimit limit(console);
    for (int i = 0; i < polls; ++i) {
      now += std::chrono::microseconds(2);
      EXPECT_TRUE(console.readKey().empty());
    }
  }
  const auto frames = static_cast<int>(device.presented().size());
  const int elapsedMs = polls * 2 / 1000;
  EXPECT_GE(frames, elapsedMs / 18);
  EXPECT_LE(frames, elapsedMs / 16 + 1);
  EXPECT_LE(readings, frames + 3);
}

// Drawing left for the frames is done before every present, and on demand.
TEST_F(Presenting, DrawingLeftForTheFramesIsDoneBeforeEachPresent) {
  int pending = 0;
  console.setBeforePresent([&] {
    if (pending > 0) show("FRAME " + std::to_string(pending));
    pending = 0;
  });
  pending = 1;
  console.present();
  EXPECT_EQ(shown(), "FRAME 1       ");
  pending = 2;
  console.completeDrawing();
  EXPECT_EQ(console.screen().text(13, 35, 41), "FRAME 2");
  EXPECT_EQ(device.presented().size(), 1u);
  console.setBeforePresent({});
  pending = 3;
  console.present();
  EXPECT_EQ(shown(), "FRAME 2       ");
}

TEST_F(Presenting, AWaitWithATimeoutShowsTheScreenThenTakesAKeyThatComesInTime) {
  device.keyAfterPolls(Key::ordinary('q'), 3);
  show("PATTERN 1");
  EXPECT_TRUE(console.waitKeyFor(std::chrono::milliseconds(50)).empty());
  EXPECT_EQ(shown(), "PATTERN 1     ");
  EXPECT_EQ(device.waits(), 1);
  show("PATTERN 2");
  EXPECT_EQ(console.waitKeyFor(std::chrono::milliseconds(50)), Key::ordinary('q'));
  EXPECT_EQ(shown(), "PATTERN 2     ");
  EXPECT_EQ(device.keysLeft(), 0u);
}

}  // namespace
}  // namespace console
