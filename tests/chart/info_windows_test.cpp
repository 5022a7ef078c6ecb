#include "chart/info_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace chart {
namespace {

using testing::fullRecord;
using testing::ironRecord;
using testing::padded;

std::string b(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(InfoWindows, UnitsWindowIsFixedText) {
  const InfoWindow window = infoWindow(1, ironRecord());
  EXPECT_EQ(window.title, "@General Units Information (F1)");
  EXPECT_EQ(window.top, 16);
  EXPECT_EQ(window.left, 30);
  EXPECT_EQ(window.width, 48);
  EXPECT_EQ(window.rows, 9);
  EXPECT_EQ(window.attribute, 31);
  ASSERT_EQ(window.lines.size(), 7u);
  EXPECT_EQ(window.lines[0], "Periodic  Chart is  based on the  1987 IUPAC");
  EXPECT_EQ(window.lines[4], "Boiling, Melting points in \xF8 Kelvin @ 1 atm.");
  EXPECT_EQ(window.lines[5], "Densities in gram/cubic centimeter @ 293 \xF8K ");
  EXPECT_EQ(window.lines[6], "I.P. - Volts,  Sp. Heat - g/cal-degK @ 293\xF8K");
  for (const std::string& line : window.lines) EXPECT_EQ(line.size(), 44u) << line;
}

TEST(InfoWindows, RadiiStopAtTheAtomicRadius) {
  const InfoWindow window = infoWindow(2, ironRecord());
  EXPECT_EQ(window.title, "@Atomic radii (F2)");
  EXPECT_EQ(window.top, 2);
  EXPECT_EQ(window.left, 45);
  EXPECT_EQ(window.width, 32);
  EXPECT_EQ(window.attribute, 47);
  const std::vector<std::string> expected = {
      " Ion: +2  radius:  .74\x8F" + b(5),
      " Ion: +3  radius:  .64\x8F" + b(5),
      "   Atomic radius:  1.26\x8F" + b(4),
  };
  EXPECT_EQ(window.lines, expected);
  EXPECT_EQ(window.rows, 5);
}

TEST(InfoWindows, RadiiCases) {
  struct Case {
    std::array<std::int16_t, 9> states;
    std::array<float, 9> radii;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // The first entry is the atomic radius: one line.
      {{0, 0, 3, 0, 0, 0, 0, 0, 0}, {0, 1.02f, 0.5f, 0, 0, 0, 0, 0, 0}, {"   Atomic radius:  1.02\x8F" + b(4)}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {padded("   Atomic radius:  No Data", 28)}},
      {{0, -2, 1, 0, 0, 0, 0, 0, 0},
       {0, 0, 1.02f, 0, 0, 0, 0, 0, 0},
       {padded(" Ion: -2  No Data", 28), " Ion: +1  radius:  1.02\x8F" + b(4), padded("   Atomic radius:  No Data", 28)}},
  };
  for (const Case& c : cases) {
    ElementRecord record;
    record.oxidationState = c.states;
    record.ionicRadius = c.radii;
    const InfoWindow window = infoWindow(2, record);
    EXPECT_EQ(window.lines, c.lines);
    EXPECT_EQ(window.rows, static_cast<int>(c.lines.size()) + 2);
  }
}

TEST(InfoWindows, EightIonsMakeEightLines) {
  const std::vector<std::string> lines = radiiLines(fullRecord());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " Ion: +1  radius:  1.5\x8F" + b(5));
  EXPECT_EQ(lines[6], " Ion: +7  radius:  .125\x8F" + b(4));
  EXPECT_EQ(lines[7], padded(" Ion: -2  No Data", 28));
  EXPECT_EQ(infoWindow(2, fullRecord()).rows, 10);
}

TEST(InfoWindows, BackgroundFromAntiquityOrAYear) {
  const InfoWindow old = infoWindow(3, ironRecord());
  EXPECT_EQ(old.title, "@Background Information (F3)");
  EXPECT_EQ(old.top, 16);
  EXPECT_EQ(old.left, 1);
  EXPECT_EQ(old.rows, 6);
  EXPECT_EQ(old.attribute, 62);
  const std::vector<std::string> expected = {
      "Year discovered: lost in antiquity      ",
      "Discoverer: Unknown         ",
      "Common sources: Hematite, magnetite     ",
      "Description: Metallic, silvery       ",
  };
  EXPECT_EQ(old.lines, expected);
  EXPECT_EQ(old.width, 44);

  const InfoWindow found = infoWindow(3, fullRecord());
  EXPECT_EQ(found.lines[0], "Year discovered:  1774" + b(18));
  EXPECT_EQ(found.width, 44);
  ElementRecord fiveDigits = fullRecord();
  fiveDigits.yearDiscovered = 12345;
  EXPECT_EQ(infoWindow(3, fiveDigits).width, 45);
}

TEST(InfoWindows, IsotopeColumnsUnderTheirHeadings) {
  const InfoWindow window = infoWindow(4, ironRecord());
  EXPECT_EQ(window.title, "@Isotopic Information (F4)");
  EXPECT_EQ(window.top, 1);
  EXPECT_EQ(window.left, 1);
  EXPECT_EQ(window.width, 64);
  EXPECT_EQ(window.attribute, 78);
  const std::vector<std::string> expected = {
      padded("Stable Isotopes:", 60),
      padded("Number   abundance   mass   n.m. spin", 60),
      padded(" 54" + b(2) + "      5.8%" + b(1) + "   53.9396" + b(2) + "        0", 60),
      padded(" 56" + b(2) + "    91.72%" + b(1) + "   55.9349" + b(2) + "  no data", 60),
      padded(" 57" + b(2) + "      2.2%" + b(1) + "   56.9354" + b(2) + "       .5", 60),
      padded("Unstable Isotopes:", 60),
      "Number   abundance   mass   n.m. spin  half-life  decay mode",
      padded(" 55" + b(2) + "        0%" + b(1) + "   54.9383" + b(2) + "      1.5" + b(2) + "2.7 y     " + b(1) +
                 "EC      ",
             60),
      padded(" 59" + b(2) + "        0%" + b(1) + "   58.9349" + b(2) + "  no data" + b(2) + "44.5 d    " + b(1) +
                 "B-      ",
             60),
  };
  EXPECT_EQ(window.lines, expected);
  EXPECT_EQ(window.rows, 11);
}

TEST(InfoWindows, IsotopeWindowStopsAtTwentyTwoLines) {
  const InfoWindow window = infoWindow(4, fullRecord());
  ASSERT_EQ(window.lines.size(), 22u);
  EXPECT_EQ(window.rows, 24);  // rows 1 to 24, the shadow on 25
  EXPECT_EQ(window.lines[11], padded("110" + b(2) + "       10%" + b(1) + "     110.5" + b(2) + "        0", 60));
  EXPECT_EQ(window.lines[12], padded("Unstable Isotopes:", 60));
  // The eighth unstable isotope is the last one shown.
  EXPECT_EQ(window.lines[21], padded("208" + b(2) + "        0%" + b(1) + "     208.5" + b(2) + "        2" + b(2) +
                                         "1 s       " + b(1) + "A       ",
                                     60));
}

TEST(InfoWindows, NoStableIsotopes) {
  ElementRecord record = ironRecord();
  record.stableIsotope = {};
  const std::vector<std::string> lines = isotopeLines(record);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], padded("Number   abundance   mass   n.m. spin", 60));
  EXPECT_EQ(lines[2], padded("Unstable Isotopes:", 60));
}

}  // namespace
}  // namespace chart
