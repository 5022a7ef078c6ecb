// The report as the page prints it: the text --print-to writes, on sheets of 66 lines.

#include "console/printer/print_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart/report.h"
#include "console/printer/file_printer.h"
#include "report_fixture.h"

namespace console {
namespace {

using Pages = std::vector<PrintedPage>;

TEST(PrintedPages, LinesFormFeedsAndFullSheetsAsAPrinterLaysThemOut) {
  PrintedPage seventy;
  std::string seventyText;
  for (int k = 1; k <= 70; ++k) {
    seventy.push_back(std::to_string(k));
    seventyText += std::to_string(k) + "\r\n";
  }
  const PrintedPage first66(seventy.begin(), seventy.begin() + 66);
  const std::string fullSheetText = seventyText.substr(0, seventyText.find("67\r"));
  const PrintedPage last4(seventy.begin() + 66, seventy.end());
  const struct {
    const char* what;
    std::string text;
    Pages pages;
  } cases[] = {
      {"one line", "a\r\n", {{"a"}}},
      {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {{"a", "", "", "b"}}},
      {"a form feed ends the sheet", "a\r\nb\r\n\f\r\n", {{"a", "b"}}},
      {"the line after a form feed starts the next", "a\r\n\fb\r\nc\r\n", {{"a"}, {"b", "c"}}},
      {"text before a form feed stays on its sheet", "a\r\nb\f\r\n", {{"a", "b"}}},
      {"two form feeds feed a blank sheet", "a\r\n\f\f\r\nb\r\n\f\r\n", {{"a"}, {}, {"", "b"}}},
      {"a full sheet goes on to the next", seventyText, {first66, last4}},
      {"a full sheet and its form feed make one sheet", fullSheetText + "\f\r\n", {first66}},
      {"a last line without its line end", "a\r\nb", {{"a", "b"}}},
      {"a bare line feed ends a line too", "a\nb\n", {{"a", "b"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printedPages(c.text), c.pages) << c.what;
  }
}

TEST(PrintedPages, TheLongestReportFillsOneSheetExactly) {
  // 8 oxidation states, 10 stable and 12 unstable isotopes: 66 lines before the form feed.
  const Pages pages = printedPages(printableUtf8(chart::reportBytes(chart::testing::fullRecord())));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].size(), 66u);
  EXPECT_EQ(pages[0].front(), "GENERAL INFORMATION: ");
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrintedPages, TheSheetsHoldEveryCharacterThatPrintToWrites) {
  char folder[] = "/tmp/print-document-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/reports.txt";
  const std::string report = chart::reportBytes(chart::testing::ironRecord());
  FilePrinter(path).print(report);
  const std::string written = fileText(path);
  std::filesystem::remove_all(folder);

  std::string rejoined;
  for (const PrintedPage& page : printedPages(printableUtf8(report))) {
    for (const std::string& line : page) rejoined += line + "\r\n";
    rejoined += "\f\r\n";
  }
  EXPECT_EQ(rejoined, written);
  EXPECT_NE(written.find("Melting pt:  1808 \u00B0K"), std::string::npos);
}

}  // namespace
}  // namespace console
