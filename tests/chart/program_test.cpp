#include "chart/chart_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart/chart_tables.h"
#include "chart/element_file.h"
#include "chart/screen_image.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/printer/printer.h"
#include "console/scripted_device.h"
#include "report_fixture.h"
#include "windows/window_library.h"

namespace chart {
namespace {

namespace fs = std::filesystem;
using console::Key;
using testing::padded;

TEST(StartArgument, SkipsLeadingBlanksAndUpperCasesLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"fe", "FE"}, {"  h", "H"}, {"fe ", "FE "}, {"Uq", "UQ"}, {"h\xE9 1", "H\xE9 1"},
  };
  for (const auto& [tail, argument] : cases) EXPECT_EQ(startArgument(tail), argument) << '"' << tail << '"';
}

TEST(StartArgument, NamesTheStartElement) {
  const std::pair<std::string, int> cases[] = {
      {"", 46}, {"h", 1}, {"H", 1}, {"  h", 1}, {"fe", 26}, {"fe ", 46}, {"xx", 46}, {"uq", 104}, {"us", 107},
  };
  for (const auto& [tail, element] : cases) {
    EXPECT_EQ(startElementFor(startArgument(tail), elementCount), element) << '"' << tail << '"';
  }
  // Only the symbols of the records the file holds can match.
  EXPECT_EQ(startElementFor("US", 106), 46);
}

ChartPosition placeOf(int element) {
  const CellPlace place = cellOf(element);
  return {place.chartRow, place.chartColumn};
}

int elementAt(ChartPosition position) {
  return chartCells()[static_cast<std::size_t>(position.row)][static_cast<std::size_t>(position.column)].element;
}

TEST(ChartMovement, WrapsAndSkipsEmptyCells) {
  struct Case {
    int from;
    std::uint8_t key;
    int to;
  };
  const Case cases[] = {
      {2, console::scan::right, 1},  {1, console::scan::left, 2},   {1, console::scan::up, 87},
      {87, console::scan::down, 1},  {21, console::scan::down, 39}, {39, console::scan::down, 21},
      // Hf's column holds Uq, then La and Ac in the rows below the main body, then Ti.
      {72, console::scan::down, 104}, {104, console::scan::down, 57}, {57, console::scan::down, 89},
      {89, console::scan::down, 22},  {22, console::scan::up, 89},   {57, console::scan::left, 71},
      {58, console::scan::down, 90},  {90, console::scan::down, 23},
      {46, console::scan::right, 47}, {46, console::scan::f1, 46},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elementAt(moveOnChart(placeOf(c.from), c.key)), c.to) << c.from << " key " << int{c.key};
  }
}

class RecordingPrinter : public console::Printer {
 public:
  void print(std::string_view bytes) override { documents.emplace_back(bytes); }
  std::vector<std::string> documents;
};

ElementRecord plainRecord(int k) {
  ElementRecord record;
  record.name = padded("Element " + std::to_string(k), 14);
  record.symbol = padded(symbolList()[static_cast<std::size_t>(k)], 2);
  record.atomicNumber = static_cast<std::int16_t>(k);
  record.atomicWeight = static_cast<float>(2 * k);
  return record;
}

// A working folder with element.dat (record 46 the iron fixture, record 1 the full one)
// and a chart picture with a label on row 1 and the dividers of rows 18 and 22.
class ChartProgramTest : public ::testing::Test {
 protected:
  ChartProgramTest() {
    writeElements(elementCount);
    console::TextScreen picture;
    picture.fill(' ', 0x07);
    const std::string label = "PICTURE ROW 1";
    for (std::size_t i = 0; i < label.size(); ++i) picture.put(1, static_cast<int>(i) + 1, label[i], 0x1F);
    for (int column = 56; column <= 80; column += 3) picture.put(18, column, 0xB3, 0x0C);
    for (int column = 60; column <= 75; column += 3) picture.put(22, column, 0xB3, 0x09);
    picture.put(22, 57, 0xB4, 0x09);
    picture.put(22, 78, 0xC3, 0x09);
    const std::vector<std::uint8_t> image = screenImageBytes(picture);
    std::ofstream(files_.chartPicture, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    device.watch(&console.screen());
  }
  ~ChartProgramTest() override { fs::remove_all(folder_); }

  void writeElements(int count) {
    std::ofstream out(files_.elementFile, std::ios::binary | std::ios::trunc);
    for (int k = 1; k <= count; ++k) writeRecord(out, k == 46 ? ironAt46() : k == 1 ? fullAt1() : plainRecord(k));
  }
  static void writeRecord(std::ostream& out, const ElementRecord& record) {
    const RecordBytes bytes = encodeElementRecord(record);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static ElementRecord ironAt46() {
    ElementRecord record = testing::ironRecord();
    record.name = padded("Palladium", 14);
    return record;
  }
  static ElementRecord fullAt1() {
    ElementRecord record = testing::fullRecord();
    record.shellElectrons = {0, 1, 0, 0, 0, 0, 0, 0};
    return record;
  }

  std::string text(int row, int first, int length) const {
    return console.screen().text(row, first, first + length - 1);
  }
  int attribute(int row, int column) const { return console.screen().attribute(row, column); }
  void press(std::uint8_t scan) { EXPECT_TRUE(program.handleKey(Key::extended(scan))); }
  // The chart after start-up and one extended key that moves nothing: hideElement has
  // blanked the panel fields in the element's colour, as every later redraw does.
  console::TextScreen redrawnChart() {
    program.startUp("");
    press(console::scan::f10);
    return console.screen();
  }

  static fs::path makeFolder() {
    char folderTemplate[] = "/tmp/kemtab-program-test.XXXXXX";
    return ::mkdtemp(folderTemplate);
  }

  fs::path folder_ = makeFolder();
  ChartFiles files_{(folder_ / "element.dat").string(), (folder_ / "kemtab.bsv").string()};
  console::ScriptedDevice device;
  console::Console console{device};
  windows::WindowLibrary library{console};
  RecordingPrinter printer;
  ChartProgram program{console, library, printer, files_};
};

TEST_F(ChartProgramTest, StartsOnPalladiumWithItsPanel) {
  program.startUp("");
  EXPECT_EQ(text(14, 29, 2), "Pd");
  EXPECT_EQ(attribute(14, 29), 0x89);  // light blue, blinking
  EXPECT_EQ(attribute(14, 30), 0x89);
  EXPECT_EQ(text(1, 1, 13), "PICTURE ROW 1");  // the status line did not scroll the picture
  EXPECT_EQ(text(24, 1, 80), std::string(statusLine));
  EXPECT_EQ(attribute(24, 80), 0x70);

  EXPECT_EQ(text(5, 61, 14), "Palladium     ");
  EXPECT_EQ(text(6, 66, 2), "Fe");
  EXPECT_EQ(text(7, 66, 4), " 26 ");
  EXPECT_EQ(text(8, 66, 8), " 55.847 ");
  EXPECT_EQ(text(9, 66, 8), " 1808 \xF8K");
  EXPECT_EQ(text(10, 66, 8), " 3023 \xF8K");
  EXPECT_EQ(text(11, 66, 6), " 7.86 ");
  EXPECT_EQ(text(12, 69, 6), " 1.83 ");
  EXPECT_EQ(text(13, 69, 6), " 7.87 ");
  EXPECT_EQ(text(14, 69, 6), " .106 ");
  EXPECT_EQ(attribute(5, 61), 0x09);
  // Shells 2, 8, 14, 2 then empty ones, each in its column between the dividers.
  EXPECT_EQ(text(22, 57, 22), "\xB4" "2 \xB3" "8 \xB3" "14\xB3" "2 \xB3" "0 \xB3" "0 \xB3" "0 \xC3");
  // Oxidation states 2 and 3; the third entry is the atomic radius and is not shown.
  EXPECT_EQ(text(18, 56, 10), "\xB3 2\xB3 3\xB3  \xB3");
  EXPECT_EQ(program.startElement(), 46);
}

TEST_F(ChartProgramTest, StartArgumentPicksTheCell) {
  const struct {
    const char* tail;
    int row;
    int column;
    std::string symbol;
  } cases[] = {{"uq", 18, 11, "Uq"}, {"  h", 6, 2, "H "}, {"fe", 12, 23, "Fe"}};
  for (const auto& c : cases) {
    console::ScriptedDevice freshDevice;
    console::Console freshConsole(freshDevice);
    windows::WindowLibrary freshLibrary(freshConsole);
    ChartProgram fresh(freshConsole, freshLibrary, printer, files_);
    fresh.startUp(c.tail);
    EXPECT_EQ(freshConsole.screen().text(c.row, c.column, c.column + 1), c.symbol) << c.tail;
    EXPECT_TRUE(freshConsole.screen().attribute(c.row, c.column) & 0x80) << c.tail;
  }
}

TEST_F(ChartProgramTest, NoDataFieldsAndEightStates) {
  program.startUp("h");
  EXPECT_EQ(text(9, 66, 8), "no data ");
  EXPECT_EQ(text(11, 66, 8), "no data ");
  EXPECT_EQ(text(14, 69, 8), "no data ");
  EXPECT_EQ(text(18, 56, 25), "\xB3 1\xB3 2\xB3 3\xB3 4\xB3 5\xB3 6\xB3 7\xB3-2\xB3");
  EXPECT_EQ(text(22, 58, 1), "1");
}

TEST_F(ChartProgramTest, ArrowMovesTheHighlightAndRefillsThePanel) {
  program.startUp("");
  press(console::scan::right);
  EXPECT_EQ(elementAt(program.highlighted()), 47);
  EXPECT_EQ(text(14, 29, 2), "Pd");
  EXPECT_EQ(attribute(14, 29), 0x09);  // steady again
  EXPECT_EQ(text(14, 32, 2), "Ag");
  EXPECT_EQ(attribute(14, 32), 0x89);
  EXPECT_EQ(text(5, 61, 14), "Element 47    ");
  // Old values are blanked over 10 columns before "no data" is written.
  EXPECT_EQ(text(9, 66, 10), "no data   ");
  EXPECT_EQ(text(7, 66, 10), " 47       ");
  EXPECT_EQ(text(18, 56, 25), "\xB3  \xB3  \xB3  \xB3  \xB3  \xB3  \xB3  \xB3  \xB3");
  EXPECT_EQ(attribute(18, 57), 0x0C);
  EXPECT_EQ(text(22, 57, 22), "\xB4" "0 \xB3" "0 \xB3" "0 \xB3" "0 \xB3" "0 \xB3" "0 \xB3" "0 \xC3");
}

TEST_F(ChartProgramTest, CoveredWindowIgnoresItsKey) {
  const console::TextScreen chart = redrawnChart();
  press(console::scan::f1);
  press(console::scan::f2);
  const console::TextScreen twoOpen = console.screen();
  press(console::scan::f1);  // window 1 lies under window 2
  EXPECT_EQ(console.screen(), twoOpen);
  EXPECT_EQ(program.windowStack().openWindowCount, 2);
  EXPECT_EQ(program.windowStack().windowLevel[1], 1);
  EXPECT_EQ(program.windowStack().windowLevel[2], 2);
  // The radii window leaves its colours set.
  EXPECT_EQ(console.foreground(), 1);
  EXPECT_EQ(console.background(), 7);
  press(console::scan::f2);
  press(console::scan::f1);
  EXPECT_EQ(program.windowStack().openWindowCount, 0);
  EXPECT_EQ(console.screen(), chart);
}

TEST_F(ChartProgramTest, F10ClosesTopFirst) {
  const console::TextScreen chart = redrawnChart();
  press(console::scan::f3);
  press(console::scan::f1);
  press(console::scan::f4);
  EXPECT_EQ(program.windowStack().windowLevel, (std::array<int, 5>{0, 2, 0, 1, 3}));
  EXPECT_NE(console.screen(), chart);
  press(console::scan::f10);
  EXPECT_EQ(program.windowStack().openWindowCount, 0);
  EXPECT_EQ(program.windowStack().windowLevel, (std::array<int, 5>{}));
  // Any other order of closing would leave pieces of the overlapping windows behind.
  EXPECT_EQ(console.screen(), chart);
  press(console::scan::f10);  // nothing open: nothing happens
  EXPECT_EQ(console.screen(), chart);
}

TEST_F(ChartProgramTest, ArrowsWaitWhileAWindowIsOpenAndClosingTheLastRedraws) {
  program.startUp("");
  // Right of the atomic number: the picture's blank until the first redraw blanks it anew.
  EXPECT_EQ(attribute(7, 70), 0x07);
  press(console::scan::f4);
  const console::TextScreen withWindow = console.screen();
  press(console::scan::right);
  press(console::scan::down);
  EXPECT_EQ(console.screen(), withWindow);
  EXPECT_EQ(elementAt(program.highlighted()), 46);
  EXPECT_EQ(attribute(7, 70), 0x07);

  press(console::scan::f4);  // the last window closes: the same key redraws the element
  EXPECT_EQ(program.windowStack().openWindowCount, 0);
  EXPECT_EQ(attribute(7, 70), 0x09);
  EXPECT_EQ(text(5, 61, 14), "Palladium     ");
  EXPECT_EQ(text(14, 29, 2), "Pd");
  EXPECT_EQ(attribute(14, 29), 0x89);
}

TEST_F(ChartProgramTest, F5PrintsTheHighlightedElement) {
  program.startUp("");
  device.key(Key::ordinary(' '));
  press(console::scan::f5);
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_NE(printer.documents[0].find("Element Name: Palladium     \r\n"), std::string::npos);
  EXPECT_EQ(text(24, 1, 80), std::string(statusLine));
}

TEST_F(ChartProgramTest, EscEndsAtOnceWithWindowsOpen) {
  program.startUp("");
  device.key(Key::extended(console::scan::f1)).key(Key::extended(console::scan::f4)).type("\x1B");
  program.run();
  EXPECT_EQ(device.keysLeft(), 0u);
  console::TextScreen cleared;
  cleared.fill(' ', 0x07);
  EXPECT_EQ(device.lastPresented(), cleared);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
}

TEST_F(ChartProgramTest, EnterEndsAndOtherOrdinaryKeysAreIgnored) {
  program.startUp("");
  EXPECT_TRUE(program.handleKey(Key::ordinary('q')));
  EXPECT_TRUE(program.handleKey(Key::ordinary(' ')));
  EXPECT_FALSE(program.handleKey(Key::ordinary('\r')));
}

TEST_F(ChartProgramTest, MissingPictureIsFileNotFoundAfterTheClear) {
  fs::remove(files_.chartPicture);
  console.moveCursor(3, 1);
  console.printText("left over");
  try {
    program.startUp("");
    FAIL() << "start-up went on without its picture";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.standardText(), "File not found");
    EXPECT_NE(failure.place().find("kemtab.bsv"), std::string::npos) << failure.place();
  }
  EXPECT_EQ(text(3, 1, 9), std::string(9, ' '));
}

TEST_F(ChartProgramTest, ElementFileMustHold107Records) {
  writeElements(106);
  try {
    program.startUp("");
    FAIL() << "start-up accepted 106 records";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.kind(), console::Failure::Kind::data);
    EXPECT_NE(failure.place().find("element.dat"), std::string::npos) << failure.place();
    EXPECT_NE(failure.place().find("106"), std::string::npos) << failure.place();
  }
  fs::remove(files_.elementFile);
  try {
    program.startUp("");
    FAIL() << "start-up went on without element.dat";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.standardText(), "File not found");
  }
  EXPECT_FALSE(fs::exists(files_.elementFile));
}

// The fixture's folder stands for the installed data folder; the program runs in another,
// empty folder, as an installed kemtab started from anywhere.
class DataFolderLookup : public ChartProgramTest {
 protected:
  DataFolderLookup() {
    previous_ = fs::current_path();
    fs::current_path(here_);
  }
  ~DataFolderLookup() override {
    fs::current_path(previous_);
    fs::remove_all(here_);
  }
  void writePictureHere(const std::string& label) {
    console::TextScreen picture;
    picture.fill(' ', 0x07);
    for (std::size_t i = 0; i < label.size(); ++i) picture.put(1, static_cast<int>(i) + 1, label[i], 0x1F);
    const std::vector<std::uint8_t> image = screenImageBytes(picture);
    std::ofstream("kemtab.bsv", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  std::string startUpFailure() {
    try {
      installed.startUp("");
    } catch (const console::Failure& failure) {
      return failure.standardText() + " in " + failure.place();
    }
    return "no failure";
  }

  fs::path previous_;
  fs::path here_ = makeFolder();
  ChartProgram installed{console, library, printer, {"element.dat", "kemtab.bsv", folder_.string()}};
};

TEST_F(DataFolderLookup, FilesMissingHereComeFromTheDataFolder) {
  installed.startUp("");
  EXPECT_EQ(text(1, 1, 13), "PICTURE ROW 1");
  EXPECT_EQ(text(14, 29, 2), "Pd");
  EXPECT_EQ(text(5, 61, 9), "Palladium");
}

TEST_F(DataFolderLookup, TheCurrentFolderComesFirst) {
  writePictureHere("PICTURE HERE");
  installed.startUp("");
  EXPECT_EQ(text(1, 1, 12), "PICTURE HERE");
  EXPECT_EQ(text(5, 61, 9), "Palladium");  // element.dat is only in the data folder
}

TEST_F(DataFolderLookup, NeitherPlaceHoldingAFileNamesBoth) {
  fs::remove(files_.chartPicture);
  const std::string report = startUpFailure();
  EXPECT_TRUE(report.starts_with("File not found in loading kemtab.bsv")) << report;
  EXPECT_NE(report.find(fs::current_path().string()), std::string::npos) << report;
  EXPECT_NE(report.find(folder_.string()), std::string::npos) << report;

  writePictureHere("PICTURE HERE");
  fs::remove(files_.elementFile);
  const std::string elements = startUpFailure();
  EXPECT_TRUE(elements.starts_with("File not found in opening element.dat")) << elements;
  EXPECT_NE(elements.find(folder_.string()), std::string::npos) << elements;
  EXPECT_FALSE(fs::exists("element.dat"));
}

TEST_F(DataFolderLookup, AnUnusableFileHereIsNotPassedOver) {
  fs::create_directory("kemtab.bsv");
  EXPECT_TRUE(startUpFailure().starts_with("Path/File access error in loading kemtab.bsv")) << startUpFailure();
}

}  // namespace
}  // namespace chart
