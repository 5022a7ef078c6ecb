#include "chart/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/chart_tables.h"
#include "console/console.h"
#include "console/printer/printer.h"
#include "console/scripted_device.h"
#include "report_fixture.h"

namespace chart {
namespace {

using testing::fullRecord;
using testing::ironRecord;

std::string b(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The report split at its CR LF line ends; a lone CR or LF fails the test.
std::vector<std::string> reportLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the report does not end with CR LF";
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "line " << lines.size();
    start = end + 2;
  }
  return lines;
}

TEST(Report, IronReportLetterForLetter) {
  const std::vector<std::string> expected = {
      "GENERAL INFORMATION: ",
      "",
      "Element Name: Iron          ",
      "Symbol: Fe",
      "Atomic number:  26 ",
      "Atomic weight:  55.847 ",
      "Element description: Metallic, silvery       ",
      "Mineral source: Hematite, magnetite     ",
      "Year discovered: lost in antiquity by Unknown         ",
      "",
      "PROPERTIES: ",
      "",
      "Melting pt:  1808 \xF8K",
      "Boiling pt:  3023 \xF8K",
      "Density:  7.86 ",
      "Electronegativity:  1.83 ",
      "ion. potential:  7.87 ",
      "Specific heat:  .106 ",
      "",
      "ELECTRON CONFIGURATION:",
      "",
      "Shell   1   2   3   4   5   6   7  ",
      "     ------------------------------",
      "        2   8  14   2   0   0   0",
      "",
      "OXIDATION STATES-IONIC RADII:",
      "",
      "Ox. state     radius",
      " 2 " + b(11) + " .74 \x8F",
      " 3 " + b(11) + " .64 \x8F",
      " 0 " + b(11) + " 1.26 \x8F",
      "",
      "STABLE ISOTOPES:",
      "",
      "Isotope  abundance  isotope mass  nuc. mag. spin",
      " 54 " + b(5) + " 5.8 %" + b(6) + " 53.9396 " + b(4) + " 0",
      " 56 " + b(5) + " 91.72 %" + b(4) + " 55.9349 " + b(4) + "No Data",
      " 57 " + b(5) + " 2.2 %" + b(6) + " 56.9354 " + b(4) + " .5",
      "",
      "UNSTABLE ISOTOPES: ",
      "",
      "Isotope  abundance  isotope mass  nuc. mag. spin  half-life  decay mode",
      " 55 " + b(5) + " 0 %" + b(8) + " 54.9383 " + b(4) + " 1.5" + b(12) + "2.7 y     " + b(2) + "EC      ",
      " 59 " + b(5) + " 0 %" + b(8) + " 58.9349 " + b(4) + "No Data" + b(9) + "44.5 d    " + b(2) + "B-      ",
      "\f",
  };
  const std::string bytes = reportBytes(ironRecord());
  EXPECT_EQ(reportLines(bytes), expected);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\f\r\n");
}

TEST(Report, FullListsAndAFourDigitYear) {
  const std::vector<std::string> lines = reportLines(reportBytes(fullRecord()));
  // 28 fixed lines, 8 ions, 4 + 10 stable, 4 + 12 unstable, then the form feed.
  ASSERT_EQ(lines.size(), 67u);
  EXPECT_EQ(lines[8], "Year discovered:  1774 by Scheele         ");
  EXPECT_EQ(lines[23], b(5) + "   2   8  18  32  29   8   2");
  EXPECT_EQ(lines[28], " 1 " + b(11) + " 1.5 \x8F");
  // State -2 without a radius is no end marker: only state and radius both 0 end the list.
  EXPECT_EQ(lines[35], "-2 " + b(11) + " 0 \x8F");
  EXPECT_EQ(lines[36], "");
  EXPECT_EQ(lines[37], "STABLE ISOTOPES:");
  EXPECT_EQ(lines[40], " 101 " + b(4) + " 10 %" + b(7) + " 101.5 " + b(6) + " 0");
  EXPECT_EQ(lines[50], "");
  EXPECT_EQ(lines[65], " 212 " + b(4) + " 0 %" + b(8) + " 212.5 " + b(6) + " 2" + b(14) + "1 s       " + b(2) +
                           "A       ");
  EXPECT_EQ(lines[66], "\f");
}

TEST(Report, AtomicRadiusEntryDoesNotEndTheList) {
  ElementRecord record = ironRecord();
  record.oxidationState = {0, 0, 4, 0, 0, 0, 0, 0, 0};
  record.ionicRadius = {0, 1.25f, 0.5f, 0, 0, 0, 0, 0, 0};
  const std::vector<std::string> lines = reportLines(reportBytes(record));
  EXPECT_EQ(lines[28], " 0 " + b(11) + " 1.25 \x8F");
  EXPECT_EQ(lines[29], " 4 " + b(11) + " .5 \x8F");
  EXPECT_EQ(lines[30], "");
}

TEST(Report, TabPastItsColumnEndsTheLineFirst) {
  ElementRecord record = ironRecord();
  // " 1.234567E-03 " and "%" run from column 10 to 24, past the tab to column 22.
  record.stableIsotope[1] = testing::isotope(54, 0.001234567f, 53.9396f, 0);
  record.stableIsotope[2] = {};
  const std::vector<std::string> lines = reportLines(reportBytes(record));
  EXPECT_EQ(lines[35], " 54 " + b(5) + " 1.234567E-03 %");
  EXPECT_EQ(lines[36], b(21) + " 53.9396 " + b(4) + " 0");
  EXPECT_EQ(lines[37], "");
}

class RecordingPrinter : public console::Printer {
 public:
  void print(std::string_view bytes) override { documents.emplace_back(bytes); }
  std::vector<std::string> documents;
};

struct ReportPrompt : ::testing::Test {
  ReportPrompt() {
    device.watch(&console.screen());
    console.setColours(14, 1);
    console.moveCursor(24, 1);
    console.printText("something on row 24");
  }
  void expectStatusLineRestored() {
    EXPECT_EQ(console.screen().text(24), std::string(statusLine));
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(console.screen().attribute(24, column), 0x70) << "column " << column;
    }
  }
  console::ScriptedDevice device;
  console::Console console{device};
  RecordingPrinter printer;
};

TEST_F(ReportPrompt, EscPrintsNothingAndRestoresTheStatusLine) {
  device.keyWhenText(console::escapeKey, std::string(reportPrompt));
  printElementReport(console, ironRecord(), printer);
  EXPECT_TRUE(printer.documents.empty());
  expectStatusLineRestored();
}

TEST_F(ReportPrompt, PromptInCurrentColoursThenAnyKeyPrintsOnce) {
  device.keyWhenText(console::Key::extended(console::scan::f5), std::string(reportPrompt) + b(24));
  printElementReport(console, ironRecord(), printer);
  // The prompt replaced the whole row, in the colours that were current.
  const console::TextScreen& shown = device.lastPresented();
  EXPECT_EQ(shown.text(24), std::string(reportPrompt) + b(24));
  EXPECT_EQ(shown.attribute(24, 1), 0x1E);
  EXPECT_EQ(shown.attribute(24, 80), 0x1E);
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.documents[0], reportBytes(ironRecord()));
  expectStatusLineRestored();
}

}  // namespace
}  // namespace chart
