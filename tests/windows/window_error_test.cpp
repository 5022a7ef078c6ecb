#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "window_fixture.h"
#include "windows/window_library.h"

namespace windows::testing {
namespace {

using ErrorReport = WindowFixture;

TEST_F(ErrorReport, ShowsEachReportBoxedAndCentredThenHalts) {
  struct Case {
    int base, detail, window;
    std::string line;  // row 13
    int column;
  };
  const std::vector<Case> cases{
      {70, 1, 1, "\xB3 ERROR 1 - WINDOW # 1: WINDOW MEMORY NOT SET \xB3", 16},
      {70, 2, 1, "\xB3 ERROR 2 - WINDOW # 1: OUT OF RANGE \xB3", 21},
      {70, 3, 1, "\xB3 ERROR 3 - WINDOW # 1: SHADOW WON'T FIT \xB3", 19},
      {70, 4, 1, "\xB3 ERROR 4 - WINDOW # 1: WINDOW WON'T FIT \xB3", 19},
      {70, 5, 1, "\xB3 ERROR 5 - WINDOW # 1: BAD BORDER DESIGNATION \xB3", 16},
      {70, 6, 1, "\xB3 ERROR 6 - WINDOW # 1: NON-EXISTENT OR SAVED VIA SAVEWIND \xB3", 10},
      {70, 8, 1, "\xB3 ERROR 8 - WINDOW # 1: WINDOW PRE-EXISTS \xB3", 18},
      {0, 0, 1, "\xB3 ERROR 0 - NO ACTIVE WINDOW  \xB3", 24},
      {10, 0, 1, "\xB3 ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION  \xB3", 9},
      {1, 0, 1, "\xB3 ERROR 7 - CAN'T RESAVE WINDOW# 0  \xB3", 22},
      {70, 2, 20, "\xB3 ERROR 2 - WINDOW # 20: OUT OF RANGE \xB3", 20},
      {70, 7, 1, "\xB3 ERROR 7 - WINDOW # 1:  \xB3", 27},
      {20, 1, 1, "\xB3 ERROR 21 - SCRLWIND: ARRAY DIM. ERROR \xB3", 20},
      {60, 13, 1, "\xB3 ERROR 73 - SETINPT: RESTRICT STRING DIMENSION ERROR \xB3", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    reset();
    library().setErrorWindow(c.window);
    library().setErrorDetail(c.detail);
    device().type("ab");
    EXPECT_THROW(library().windowError(c.base), WindowHalt);
    EXPECT_EQ(device().keysLeft(), 0u);
    EXPECT_EQ(device().bells(), 1);

    const int width = static_cast<int>(c.line.size());
    const console::TextScreen& shown = device().lastPresented();
    EXPECT_EQ(shown.text(13, c.column, c.column + width - 1), c.line);
    const std::string bar(static_cast<std::size_t>(width), box::thinHorizontal);
    EXPECT_EQ(shown.text(12, c.column, c.column + width - 1), bar);
    EXPECT_EQ(shown.text(14, c.column, c.column + width - 1), bar);
    for (int row = 12; row <= 14; ++row) {
      EXPECT_EQ(shown.attribute(row, c.column), 0xF0);
      EXPECT_EQ(shown.attribute(row, c.column + width - 1), 0xF0);
      EXPECT_EQ(shown.attribute(row, c.column - 1), 0x07);
      EXPECT_EQ(shown.attribute(row, c.column + width), 0x07);
    }
  }
}

TEST_F(ErrorReport, HaltNamesTheFailingOperationAndWindow) {
  device().type(" ");
  try {
    library().makeWindow(1, "", 5, 5, 10, 5, 7, 13);
    FAIL() << "no halt";
  } catch (const WindowHalt& halt) {
    EXPECT_EQ(halt.place(), "makeWindow (window 1)");
    EXPECT_EQ(std::string(halt.what()), "STOP in makeWindow (window 1)");
  }
}

using Listing = WindowFixture;

// A screen row of blanks with texts at the given columns.
std::string row(const std::vector<std::pair<int, std::string>>& texts) {
  std::string line(80, ' ');
  for (const auto& [column, text] : texts) line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return line;
}

TEST_F(Listing, ShowsEveryWindowAndTheMemoryInUse) {
  library().makeWindow(0, "", 2, 2, 10, 3, 7, 0);
  library().makeWindow(1, "@General Units Information (F1)", 16, 30, 48, 9, 31, 11);
  device().type(" ");
  EXPECT_THROW(library().listWindows(), WindowListEnd);
  const console::TextScreen& shown = device().lastPresented();

  EXPECT_EQ(shown.text(2, 6, 78), "WINDOW #   TOP ROW   LEFT COLUMN            WIDTH     # ROWS   ATTRIBUTE ");
  EXPECT_EQ(shown.text(3), row({{7, " 0"}, {20, " 2"}, {30, " 2"}, {52, "10"}, {63, " 3"}, {70, "    7"}}));
  EXPECT_EQ(shown.text(4),
            row({{7, " 1"}, {9, " - ACTIVE"}, {20, "16"}, {30, "30"}, {52, "50"}, {63, "10"}, {70, "   31"}}));
  EXPECT_EQ(shown.text(5), row({{7, " 2"}, {20, " 0"}, {30, " 0"}, {52, " 0"}, {63, " 0"}, {70, "    0"}}));
  EXPECT_EQ(shown.text(23, 7, 8), "20");
  EXPECT_EQ(shown.text(23, 35, 49), "[Press any key]");
  EXPECT_EQ(shown.attribute(23, 35), 0x87);
  EXPECT_EQ(shown.attribute(4, 20), 0x70);
  EXPECT_EQ(shown.text(24, 28, 59), "Window memory used = 1000  bytes");
  ASSERT_EQ(device().tones().size(), 1u);
  EXPECT_EQ(console().screen().text(2), std::string(80, ' '));
}

using WindowMemory = WindowFixture;

TEST_F(WindowMemory, PreparedBuffersAreMinimal) {
  EXPECT_TRUE(library().saveBuffer(0).empty());
  for (int number = 1; number <= 22; ++number) EXPECT_EQ(library().saveBuffer(number).size(), 4u) << number;
  for (const WindowEntry& e : library().windowTable()) EXPECT_TRUE(e.empty());
}

TEST_F(WindowMemory, TheStripOfWindow22IsRowOne) {
  fillDistinct();
  const console::TextScreen before = screen();
  library().windowMemory(22, 0);  // nothing saved yet: nothing to put back
  EXPECT_EQ(screen(), before);
  library().windowMemory(22, 1);
  EXPECT_EQ(library().saveBuffer(22).size(), 160u);
  console().screen().fill('x', 0x4F);
  library().windowMemory(22, 0);
  EXPECT_EQ(screen().text(1), before.text(1));
  EXPECT_EQ(screen().attribute(1, 80), before.attribute(1, 80));
  EXPECT_EQ(screen().text(2), std::string(80, 'x'));
  library().windowMemory(22, 2);
  EXPECT_EQ(library().saveBuffer(22).size(), 4u);
}

}  // namespace
}  // namespace windows::testing
