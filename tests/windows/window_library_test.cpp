#include "windows/window_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_fixture.h"

namespace windows::testing {
namespace {

constexpr std::uint8_t shadow = 8;
const std::string unitsTitle = "@General Units Information (F1)";

bool insideBox(int row, int column, int top, int left, int width, int rows) {
  return row >= top && row < top + rows && column >= left && column < left + width;
}

using WorkedExample = WindowFixture;

TEST_F(WorkedExample, GeneralUnitsWindowSavesDrawsShadowsAndTitles) {
  fillDistinct();
  const console::TextScreen before = screen();
  library().makeWindow(1, unitsTitle, 16, 30, 48, 9, 31, 11);
  const console::TextScreen& shown = screen();

  EXPECT_EQ(library().entry(1), (WindowEntry{16, 30, 50, 10, 31, 31, 11, 1}));
  EXPECT_EQ(library().activeWindow(), 1);

  // The stored box, rows 16-25 by columns 30-79, as it was.
  const auto saved = library().saveBuffer(1);
  ASSERT_EQ(saved.size(), 1000u);
  std::size_t at = 0;
  for (int row = 16; row <= 25; ++row) {
    for (int column = 30; column <= 79; ++column, at += 2) {
      ASSERT_EQ(saved[at], before.character(row, column)) << row << "," << column;
      ASSERT_EQ(saved[at + 1], before.attribute(row, column)) << row << "," << column;
    }
  }

  // Frame rows 16-24, columns 30-77.
  EXPECT_EQ(shown.character(16, 30), 0xDA);
  EXPECT_EQ(shown.character(16, 77), 0xBF);
  EXPECT_EQ(shown.character(24, 30), 0xC0);
  EXPECT_EQ(shown.character(24, 77), 0xD9);
  EXPECT_EQ(text(16, 31, 8), std::string(8, box::thinHorizontal));
  EXPECT_EQ(text(16, 39, 30), "General Units Information (F1)");
  EXPECT_EQ(text(16, 69, 8), std::string(8, box::thinHorizontal));
  EXPECT_EQ(text(24, 31, 46), std::string(46, box::thinHorizontal));
  for (int row = 17; row <= 23; ++row) {
    EXPECT_EQ(shown.character(row, 30), 0xB3);
    EXPECT_EQ(text(row, 31, 46), std::string(46, ' '));
    EXPECT_EQ(shown.character(row, 77), 0xB3);
  }

  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool frame = insideBox(row, column, 16, 30, 48, 9);
      const bool shadowCell = (row >= 17 && row <= 24 && (column == 78 || column == 79)) ||
                              (row == 25 && column >= 32 && column <= 79);
      if (frame) {
        ASSERT_EQ(shown.attribute(row, column), 31) << row << "," << column;
      } else if (shadowCell) {
        ASSERT_EQ(shown.character(row, column), before.character(row, column)) << row << "," << column;
        ASSERT_EQ(shown.attribute(row, column), shadow) << row << "," << column;
      } else {
        ASSERT_EQ(shown.character(row, column), before.character(row, column)) << row << "," << column;
        ASSERT_EQ(shown.attribute(row, column), before.attribute(row, column)) << row << "," << column;
      }
    }
  }

  library().PRINTW("Periodic", 1, 2);
  EXPECT_EQ(text(17, 32, 8), "Periodic");
  EXPECT_EQ(shown.attribute(17, 32), 31);
  EXPECT_EQ(shown.character(17, 31), ' ');

  library().closeWindow(1, 1);
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(library().entry(1).empty());
  EXPECT_EQ(library().activeWindow(), -1);
  EXPECT_EQ(library().saveBuffer(1).size(), 4u);
}

using Windows = WindowFixture;

TEST_F(Windows, StackOfTwoClosedInTurnGivesBackEveryCell) {
  fillDistinct();
  const console::TextScreen before = screen();
  library().makeWindow(3, "@Background Information (F3)", 16, 1, 44, 6, 62, 11);
  library().PRINTW("Year discovered:  1774", 1, 2);
  const console::TextScreen withThree = screen();
  library().makeWindow(1, unitsTitle, 16, 30, 48, 9, 31, 11);
  library().PRINTW("text over window 3", 2, 2);

  library().closeWindow(1, 1);
  EXPECT_EQ(screen(), withThree);
  library().closeWindow(3, 1);
  EXPECT_EQ(screen(), before);
}

TEST_F(Windows, EveryShadowStyleClosesWithoutTrace) {
  for (int code : {1, 12, 20, 31, 42, 111, 142}) {
    SCOPED_TRACE(code);
    fillDistinct();
    const console::TextScreen before = screen();
    library().makeWindow(2, "@T", 5, 10, 20, 8, 0x9E, code);
    library().PRINTW("x", 1, 1);
    library().closeWindow(2, 1);
    EXPECT_EQ(screen(), before);
  }
}

TEST_F(Windows, ShadowBandFollowsItsStyle) {
  struct Case {
    int code;
    int bandColumn;         // first of the two columns beside the frame
    int firstBandRow;       // band rows run for rows - 1
    int edgeRow;            // the row above or below the frame
    int edgeColumn;         // its first shadowed column (frame width long)
  };
  // Frame rows 10-14, columns 20-29.
  const std::vector<Case> cases{{10, 30, 11, 15, 22}, {20, 18, 11, 15, 18}, {30, 18, 10, 9, 18}, {40, 30, 10, 9, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fillDistinct();
    const console::TextScreen before = screen();
    library().makeWindow(1, "", 10, 20, 10, 5, 0x1F, c.code + 1);
    int shadowed = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool band = (column == c.bandColumn || column == c.bandColumn + 1) && row >= c.firstBandRow &&
                          row < c.firstBandRow + 4;
        const bool edge = row == c.edgeRow && column >= c.edgeColumn && column < c.edgeColumn + 10;
        if (insideBox(row, column, 10, 20, 10, 5)) continue;
        ASSERT_EQ(screen().character(row, column), before.character(row, column));
        if (band || edge) {
          ++shadowed;
          ASSERT_EQ(screen().attribute(row, column), shadow) << row << "," << column;
        } else {
          ASSERT_EQ(screen().attribute(row, column), before.attribute(row, column)) << row << "," << column;
        }
      }
    }
    EXPECT_EQ(shadowed, 18);
    library().closeWindow(1, 1);
  }
}

TEST_F(Windows, CentringPlacesTheFrame) {
  struct Case {
    int rows, width, top, left;
  };
  for (const Case& c : std::vector<Case>{{9, 48, 9, 17}, {23, 10, 2, 36}, {24, 10, 1, 36}, {3, 78, 12, 2}, {3, 79, 12, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.width);
    library().makeWindow(1, "", 100, 100, c.width, c.rows, 7, 1);
    EXPECT_EQ(library().activeFrame(), (ActiveFrame{c.top, c.left, c.width, c.rows, 7}));
    library().closeWindow(1, 1);
  }
}

TEST_F(Windows, PlacementChecksNameTheirError) {
  struct Case {
    int top, left, width, rows, code;
    int detail;  // 0: the window fits
  };
  const std::vector<Case> cases{
      {5, 31, 48, 9, 11, 0},  // frame to column 78, shadow to 80
      {5, 32, 48, 9, 11, 3},  // frame to column 79
      {5, 33, 48, 9, 1, 0},   // no shadow: to column 80
      {5, 34, 48, 9, 1, 4},   {17, 1, 10, 9, 1, 0},  {17, 3, 10, 9, 11, 3},  {18, 1, 10, 9, 1, 4},
      {5, 3, 10, 5, 21, 0},   {5, 2, 10, 5, 21, 3},  {2, 3, 10, 5, 31, 0},   {1, 3, 10, 5, 31, 3},
      {1, 5, 10, 5, 41, 3},   {0, 5, 10, 5, 1, 4},   {5, 0, 10, 5, 1, 4},    {5, 5, 2, 5, 1, 4},
      {5, 5, 10, 2, 1, 4},    {99, 5, 10, 5, 1, 4},  {5, 5, 10, 4, 101, 5},  {5, 5, 10, 5, 101, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.top << "," << c.left << " " << c.width << "x" << c.rows << " code " << c.code);
    reset();
    const auto place = halts([&] { library().makeWindow(1, "", c.top, c.left, c.width, c.rows, 7, c.code); });
    if (c.detail == 0) {
      EXPECT_FALSE(place);
      EXPECT_FALSE(library().entry(1).empty());
    } else {
      ASSERT_TRUE(place);
      EXPECT_EQ(*place, "makeWindow (window 1)");
      EXPECT_EQ(library().errorDetail(), c.detail);
      EXPECT_TRUE(library().entry(1).empty());
    }
  }
}

TEST(BorderCodes, AcceptedExactlyWhenFrameShadowAndTitleBarDigitsAreValid) {
  int accepted = 0;
  for (int code = -150; code <= 1200; ++code) {
    const bool expected = code >= 0 && code % 10 <= 2 && (code / 10) % 10 <= 4 && code / 100 <= 1;
    ASSERT_EQ(validBorderCode(code), expected) << code;
    accepted += expected ? 1 : 0;
  }
  EXPECT_EQ(accepted, 30);
}

TEST_F(Windows, BorderCodesAreCheckedBeforeAnythingIsDrawn) {
  struct Case {
    int code;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{13, false}, {50, false}, {103, false}, {150, false}, {-1, false},
                                         {0, true}, {42, true}, {100, true}, {142, true}}) {
    SCOPED_TRACE(c.code);
    reset();
    fillDistinct();
    const console::TextScreen before = screen();
    const auto place = halts([&] { library().makeWindow(1, "", 5, 5, 20, 6, 7, c.code); });
    EXPECT_EQ(!place, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(library().errorDetail(), 5);
      EXPECT_EQ(screen().text(5, 1, 40), before.text(5, 1, 40));
    }
  }
}

TEST_F(Windows, TitleBarStandsOnItsOwnLineAboveTheJoinedSeparator) {
  library().makeWindow(1, "@Title", 3, 10, 12, 7, 0x4E, 102);
  EXPECT_EQ(text(3, 10, 12), box::topLeft + std::string(10, box::horizontal) + box::topRight);
  EXPECT_EQ(text(4, 10, 12), "\xBA  Title   \xBA");
  EXPECT_EQ(text(5, 10, 12), box::teeRight + std::string(10, box::horizontal) + box::teeLeft);
  EXPECT_EQ(text(9, 10, 12), box::bottomLeft + std::string(10, box::horizontal) + box::bottomRight);
  EXPECT_EQ(library().activeFrame(), (ActiveFrame{5, 10, 12, 5, 0x4E}));
  library().PRINTW("first", 1, 1);
  EXPECT_EQ(text(6, 11, 5), "first");
  library().PRINTW("over", 4, 1);  // the bottom frame line
  EXPECT_EQ(text(9, 11, 4), "over");
  EXPECT_TRUE(halts([&] { library().PRINTW("x", 5, 1); }));
}

TEST_F(Windows, BlankFrameAndBlankSeparatorAreBlanksInTheWindowColours) {
  fillDistinct();
  library().makeWindow(1, "", 3, 10, 6, 5, 0x70, 100);
  for (int row = 3; row <= 7; ++row) {
    EXPECT_EQ(text(row, 10, 6), std::string(6, ' ')) << row;
    for (int column = 10; column < 16; ++column) EXPECT_EQ(screen().attribute(row, column), 0x70);
  }
}

TEST_F(Windows, TitlesAreCutToTheFrameAndCentredWithoutTheirMark) {
  library().makeWindow(1, "ABCDEFGHIJK", 2, 1, 10, 3, 7, 1);
  EXPECT_EQ(text(2, 1, 10), "\xDA" "ABCDEFGH" "\xBF");
  library().makeWindow(2, "@AB", 6, 1, 10, 3, 7, 1);
  EXPECT_EQ(text(6, 1, 10), "\xDA\xC4\xC4\xC4" "AB" "\xC4\xC4\xC4\xBF");
  library().makeWindow(3, "@", 10, 1, 10, 3, 7, 1);
  EXPECT_EQ(text(10, 1, 10), box::thinTopLeft + std::string(8, box::thinHorizontal) + box::thinTopRight);
  library().makeWindow(4, "@ABCDEFGHIJK", 14, 1, 10, 3, 7, 1);
  EXPECT_EQ(text(14, 1, 10), "\xDA" "ABCDEFGH" "\xBF");
}

TEST_F(Windows, PrintwChecksRowColumnAndLength) {
  library().makeWindow(1, "", 5, 5, 10, 5, 0x1F, 1);  // interior 8 x 3, bottom line at row 4
  struct Case {
    std::string text;
    int row, column;
    bool fits;
  };
  const std::vector<Case> cases{{"12345678", 1, 1, true},  {"123456789", 1, 1, false}, {"1234567", 3, 2, true},
                                {"12345678", 3, 2, false}, {"bottom", 4, 1, true},     {"x", 5, 1, false},
                                {"x", 0, 1, false},        {"x", 1, 0, false},         {"", 9, 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.row) + "," + std::to_string(c.column));
    const auto place = halts([&] { library().PRINTW(c.text, c.row, c.column); });
    EXPECT_EQ(!place, c.fits);
    if (place) {
      EXPECT_EQ(*place, "PRINTW (window 1)");
      EXPECT_EQ(reportLine(), "\xB3 ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION  \xB3");
    }
  }
  EXPECT_EQ(text(9, 5, 10), "\xC0" "bottom" "\xC4\xC4\xD9");
}

TEST_F(Windows, PrintwCentresOnColumn100) {
  library().makeWindow(1, "", 5, 5, 12, 4, 7, 0);  // 10 interior columns
  library().PRINTW("abcd", 1, 100);
  EXPECT_EQ(text(6, 6, 10), "   abcd   ");
  library().PRINTW("123456789", 2, 100);  // at least width - 3 long: column 1
  EXPECT_EQ(text(7, 6, 10), "123456789 ");
  library().PRINTW("abc", 2, 100);
  EXPECT_EQ(text(7, 6, 10), "123abc789 ");
}

TEST_F(Windows, LinewJoinsTheFrameAndChecksItsRow) {
  library().makeWindow(1, "", 5, 5, 10, 6, 0x2F, 1);
  library().LINEW(2, 2);
  EXPECT_EQ(text(7, 5, 10), box::ruleTeeRight + std::string(8, box::horizontal) + box::ruleTeeLeft);
  library().LINEW(4, 7);  // any other style is single
  EXPECT_EQ(text(9, 5, 10), box::thinTeeRight + std::string(8, box::thinHorizontal) + box::thinTeeLeft);
  EXPECT_EQ(screen().attribute(9, 5), 0x2F);
  for (int row : {0, 5}) EXPECT_TRUE(halts([&] { library().LINEW(row, 1); })) << row;
}

TEST(SeparatorPieces, FollowTheFrameAndLineStyles) {
  struct Case {
    int frame, line;
    const char* piece;
  };
  const std::vector<Case> cases{{0, 0, "   "},          {0, 1, " \xC4 "},       {0, 2, " \xCD "},
                                {1, 0, "\xB3 \xB3"},    {1, 1, "\xC3\xC4\xB4"}, {1, 2, "\xC6\xCD\xB5"},
                                {2, 0, "\xBA \xBA"},    {2, 1, "\xC7\xC4\xB6"}, {2, 2, "\xCC\xCD\xB9"}};
  for (const Case& c : cases) {
    const SeparatorPiece p = separatorPiece(c.frame, c.line);
    EXPECT_EQ(std::string({static_cast<char>(p.left), static_cast<char>(p.fill), static_cast<char>(p.right)}), c.piece)
        << c.frame << "," << c.line;
  }
}

TEST_F(Windows, ClosingWindowZeroIsOutOfRange) {
  library().makeWindow(0, "", 5, 5, 10, 5, 7, 1);
  const auto place = halts([&] { library().closeWindow(0, 0); });
  ASSERT_TRUE(place);
  EXPECT_EQ(*place, "closeWindow (window 0)");
  EXPECT_EQ(reportLine(), "\xB3 ERROR 2 - WINDOW # 0: OUT OF RANGE \xB3");
}

TEST_F(Windows, WindowZeroIsDrawnEachTimeAndSavesNothing) {
  fillDistinct();
  library().makeWindow(0, "A", 5, 5, 10, 5, 7, 11);
  library().makeWindow(0, "B", 10, 10, 10, 5, 7, 1);
  EXPECT_EQ(text(10, 11, 1), "B");
  EXPECT_EQ(text(5, 6, 1), "A");
  EXPECT_EQ(library().entry(0), (WindowEntry{10, 10, 10, 5, 7, 7, 1, 0}));
  EXPECT_TRUE(library().saveBuffer(0).empty());
  EXPECT_EQ(library().activeWindow(), 0);
}

TEST_F(Windows, ClosingAWindowNeverMadeChangesNothing) {
  fillDistinct();
  const console::TextScreen before = screen();
  EXPECT_FALSE(halts([&] { library().closeWindow(7, 0); }));
  EXPECT_FALSE(halts([&] { library().closeWindow(7, 1); }));
  EXPECT_EQ(screen(), before);
}

TEST_F(Windows, PrintwAfterClosingTheActiveWindowHasNoWindow) {
  library().makeWindow(1, "", 5, 5, 10, 5, 7, 11);
  library().closeWindow(1, 1);
  const auto place = halts([&] { library().PRINTW("x", 1, 1); });
  ASSERT_TRUE(place);
  EXPECT_EQ(*place, "PRINTW");
  EXPECT_EQ(reportLine(), "\xB3 ERROR 0 - NO ACTIVE WINDOW  \xB3");
}

TEST_F(Windows, ClosingWithoutDiscardKeepsTheEntryUntilDiscarded) {
  fillDistinct();
  const console::TextScreen before = screen();
  library().makeWindow(2, "", 5, 5, 10, 5, 7, 11);
  library().closeWindow(2, 0);
  EXPECT_EQ(screen(), before);
  EXPECT_FALSE(library().entry(2).empty());
  EXPECT_TRUE(halts([&] { library().makeWindow(2, "", 5, 5, 10, 5, 7, 11); }));
  EXPECT_EQ(library().errorDetail(), 8);
  reset();
  library().makeWindow(2, "", 5, 5, 10, 5, 7, 11);
  library().discardWindow(2);
  EXPECT_TRUE(library().entry(2).empty());
  EXPECT_EQ(library().activeWindow(), -1);
  EXPECT_FALSE(halts([&] { library().makeWindow(2, "", 5, 5, 10, 5, 7, 11); }));
}

TEST_F(Windows, ActivatingGivesBackTheFrameTheWindowWasMadeWith) {
  for (int code : {0, 11, 22, 32, 41, 100, 121, 142}) {
    SCOPED_TRACE(code);
    reset();
    library().makeWindow(3, "", 8, 10, 20, 7, 0x3E, code);
    const ActiveFrame made = library().activeFrame();
    library().setWindowAttribute(0x5A);
    library().makeWindow(4, "", 2, 40, 10, 5, 0x70, 1);
    library().activateWindow(3);
    EXPECT_EQ(library().activeWindow(), 3);
    EXPECT_EQ(library().activeFrame(), (ActiveFrame{made.top, made.left, made.width, made.rows, 0x5A}));
    EXPECT_EQ(library().entry(3).windowStatus, 0x3E);
  }
  EXPECT_TRUE(halts([&] { library().activateWindow(9); }));
  EXPECT_EQ(library().errorDetail(), 6);
}

TEST_F(Windows, ClearWindowBlanksTheInteriorInTheCurrentAttribute) {
  library().makeWindow(1, "", 5, 5, 10, 5, 0x1F, 1);
  library().PRINTW("abcdefgh", 1, 1);
  library().PRINTW("abc", 3, 1);
  library().setWindowAttribute(0x12F);
  library().clearWindow();
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(text(row, 6, 8), std::string(8, ' '));
    EXPECT_EQ(screen().attribute(row, 6), 0x2F);
  }
  EXPECT_EQ(screen().character(9, 6), 0xC4);
  EXPECT_EQ(library().entry(1).textAttribute, 0x2F);
}

TEST_F(Windows, ResaveTakesTheWindowAsItNowStands) {
  fillDistinct();
  library().makeWindow(1, "", 5, 5, 10, 5, 0x1F, 11);
  library().PRINTW("kept", 1, 1);
  const console::TextScreen withText = screen();
  library().resaveWindow();
  library().PRINTW("gone", 1, 1);
  library().closeWindow(1, 0);
  EXPECT_EQ(screen(), withText);
}

TEST_F(Windows, ResaveNeedsAnActiveWindowOtherThanZero) {
  EXPECT_EQ(halts([&] { library().resaveWindow(); }), "resaveWindow");
  EXPECT_EQ(reportLine(), "\xB3 ERROR 0 - NO ACTIVE WINDOW  \xB3");
  reset();
  library().makeWindow(0, "", 5, 5, 10, 5, 7, 1);
  EXPECT_TRUE(halts([&] { library().resaveWindow(); }));
  EXPECT_EQ(reportLine(), "\xB3 ERROR 7 - CAN'T RESAVE WINDOW# 0  \xB3");
}

TEST_F(Windows, EveryOperationBeforeInitWindowsReportsMemoryNotSet) {
  startUninitialised();
  EXPECT_EQ(halts([&] { library().makeWindow(1, "", 5, 5, 10, 5, 7, 1); }), "makeWindow (window 1)");
  EXPECT_EQ(reportLine(), "\xB3 ERROR 1 - WINDOW # 1: WINDOW MEMORY NOT SET \xB3");
  for (auto operation : std::vector<std::function<void()>>{[&] { library().closeWindow(2, 1); },
                                                           [&] { library().discardWindow(2); },
                                                           [&] { library().activateWindow(2); }}) {
    EXPECT_TRUE(halts(operation));
    EXPECT_EQ(library().errorDetail(), 1);
  }
}

TEST_F(Windows, InitWindowsKeepsTheWindowsOnLaterCalls) {
  library().makeWindow(1, "", 5, 5, 10, 5, 7, 11);
  library().initWindows(0, 2, 200, 4, 5, 6);
  EXPECT_FALSE(library().entry(1).empty());
  EXPECT_EQ(library().activeWindow(), 1);
  EXPECT_EQ(library().shadowAttribute(), 200 % 128);
  EXPECT_EQ(library().fastVideo(), 0);
  EXPECT_EQ(library().furtherSettings(), (std::array<int, 3>{4, 5, 6}));
  library().windowAlert();
  EXPECT_EQ(device().bells(), 1);
}

using Getans = WindowFixture;

TEST_F(Getans, AsksInWindow21AndGivesBackTheScreenAndTheActiveWindow) {
  fillDistinct();
  library().makeWindow(2, "", 2, 2, 10, 5, 0x1F, 11);
  const console::TextScreen before = screen();
  device().type("x").keyAfterPolls(console::Key::ordinary('y'), 3);
  const Answer answer = library().GETANS("@Quit? (Y/N)", "yn", 100, 100, 0x9E, 1);
  EXPECT_EQ(answer.answer, "Y");
  EXPECT_EQ(answer.top, 12);
  EXPECT_EQ(answer.left, 33);  // 15 wide: (80 - 15) div 2 + 1
  const console::TextScreen& asked = device().lastPresented();
  EXPECT_EQ(asked.text(13, 33, 47), "\xB3 Quit? (Y/N) \xB3");
  EXPECT_EQ(asked.attribute(13, 35), 0x1E);
  EXPECT_EQ(asked.attribute(13, 33), 0x9E);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(library().activeWindow(), 2);
  EXPECT_EQ(library().callerKind(), 0);
  EXPECT_TRUE(library().entry(21).empty());
  EXPECT_EQ(library().screenBlock().mouseMode(), MouseMode::off);
  ASSERT_EQ(device().tones().size(), 1u);
  EXPECT_EQ(device().tones()[0].frequency, 1200);
}

TEST_F(Getans, EscapeAlwaysAnswersAndEmptyAnswersTakeAnyKey) {
  device().key(console::escapeKey);
  EXPECT_EQ(library().GETANS("Sure?", "YN", 3, 3, 7, 1).answer, "\x1B");
  device().key(console::Key::extended(console::scan::f1));
  EXPECT_EQ(library().GETANS("Any key", "", 3, 3, 7, 1).answer, "");
  EXPECT_EQ(library().activeWindow(), -1);
}

TEST_F(Getans, WithoutABorderThePromptIsABareRow) {
  fillDistinct();
  const console::TextScreen before = screen();
  device().type("n");
  const Answer answer = library().GETANS("Save?", "yn", 20, 100, 0x70, 0);
  EXPECT_EQ(answer.answer, "N");
  EXPECT_EQ(answer.left, 38);
  EXPECT_EQ(device().lastPresented().text(20, 38, 42), "Save?");
  EXPECT_EQ(device().lastPresented().character(20, 37), before.character(20, 37));
  EXPECT_EQ(device().lastPresented().character(20, 43), before.character(20, 43));
  EXPECT_EQ(screen(), before);
}

TEST_F(Getans, FailuresCarryTheGetansPrefix) {
  EXPECT_TRUE(halts([&] { library().GETANS(std::string(77, 'x'), "", 3, 1, 7, 1); }));
  EXPECT_EQ(reportLine(), "\xB3 ERROR 4 - GETANS: WINDOW WON'T FIT \xB3");
}

}  // namespace
}  // namespace windows::testing
