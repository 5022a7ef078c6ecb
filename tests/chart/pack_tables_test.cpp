#include "tools/element_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "chart/chart_tables.h"
#include "chart/element_file.h"
#include "tools/file_output.h"

namespace {

using chart::ElementRecord;
using tools::packTables;
using tools::TableError;

// From the build, so the tests find their tables however the compiler was told to name sources.
const std::filesystem::path fixtures = CHART_TEST_FIXTURES;

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

chart::Isotope stable(int massNumber, float abundance, float mass, float spin) {
  chart::Isotope isotope;
  isotope.massNumber = static_cast<std::int16_t>(massNumber);
  isotope.abundance = abundance;
  isotope.isotopeMass = mass;
  isotope.spin = spin;
  return isotope;
}

chart::UnstableIsotope unstable(int massNumber, float mass, float spin, std::string halfLife, std::string mode) {
  chart::UnstableIsotope isotope;
  static_cast<chart::Isotope&>(isotope) = stable(massNumber, 0, mass, spin);
  isotope.halfLife = padded(std::move(halfLife), 10);
  isotope.decayMode = padded(std::move(mode), 8);
  return isotope;
}

// The fixture tables' elements as they must come out of element.dat.
std::vector<ElementRecord> expectedFixtureRecords() {
  ElementRecord neon;
  neon.name = "Neon          ";
  neon.symbol = "Ne";
  neon.atomicNumber = 10;
  neon.atomicWeight = 20.179f;
  neon.shellElectrons = {0, 2, 8, 0, 0, 0, 0, 0};
  neon.ionicRadius[1] = 0.38f;
  neon.meltingPoint = 25;
  neon.boilingPoint = 27;
  neon.density = 0.000839f;
  neon.ionizationPotential = 21.5645f;
  neon.specificHeat = 0.246f;
  neon.yearDiscovered = 1898;
  neon.discoverer = "Ramsay & Travers";
  neon.commonSources = padded("air", 24);
  neon.description = padded("Noble gas", 24);
  neon.stableIsotope[1] = stable(20, 90.48f, 19.9924f, 0);
  neon.stableIsotope[2] = stable(21, 0.27f, 20.9938f, 1.5f);
  neon.stableIsotope[3] = stable(22, 9.25f, 21.9914f, 0);

  ElementRecord iron;
  iron.name = padded("Iron", 14);
  iron.symbol = "Fe";
  iron.atomicNumber = 26;
  iron.atomicWeight = 55.847f;
  iron.shellElectrons = {0, 2, 8, 14, 2, 0, 0, 0};
  iron.oxidationState = {0, 2, 3, 0, 0, 0, 0, 0, 0};
  iron.ionicRadius = {0, 0.78f, 0.645f, 1.26f, 0, 0, 0, 0, 0};
  iron.meltingPoint = 1808;
  iron.boilingPoint = 3134;
  iron.density = 7.874f;
  iron.electronegativity = 1.83f;
  iron.ionizationPotential = 7.9024f;
  iron.specificHeat = 0.107f;
  iron.discoverer = std::string(16, ' ');
  iron.commonSources = padded("hematite, magnetite", 24);
  iron.description = padded("Transition metal", 24);
  iron.stableIsotope[1] = stable(54, 5.845f, 53.9396f, 0);
  iron.stableIsotope[2] = stable(56, 91.754f, 55.9349f, 0);
  iron.stableIsotope[3] = stable(57, 2.119f, 56.9354f, 0.5f);
  iron.stableIsotope[4] = stable(58, 0.282f, 57.9333f, 0);
  iron.unstableIsotope[1] = unstable(55, 54.9383f, 1.5f, "2.74 y", "EC");
  iron.unstableIsotope[2] = unstable(60, 59.9341f, 0, "2.6E6 y", "beta-");

  ElementRecord tin;
  tin.name = padded("Tin", 14);
  tin.symbol = "Sn";
  tin.atomicNumber = 50;
  tin.atomicWeight = 118.71f;
  tin.shellElectrons = {0, 2, 8, 18, 18, 4, 0, 0};
  tin.oxidationState = {0, 2, 4, 0, 0, 0, 0, 0, 0};
  tin.ionicRadius = {0, 1.18f, 0.69f, 1.4f, 0, 0, 0, 0, 0};
  tin.meltingPoint = 505;
  tin.boilingPoint = 2875;
  tin.density = 7.31f;
  tin.electronegativity = 1.96f;
  tin.ionizationPotential = 7.3439f;
  tin.specificHeat = 0.054f;
  tin.discoverer = std::string(16, ' ');
  tin.commonSources = padded("cassiterite", 24);
  tin.description = padded("Soft metal, \xE0 and \xE1 tin", 24);  // alpha and beta in code page 437
  const int tinMasses[] = {112, 114, 115, 116, 117, 118, 119, 120, 122, 124};
  const float tinAbundances[] = {0.97f, 0.66f, 0.34f, 14.54f, 7.68f, 24.22f, 8.59f, 32.58f, 4.63f, 5.79f};
  const float tinIsotopeMasses[] = {111.9048f, 113.9028f, 114.9033f, 115.9017f, 116.903f,
                                    117.9016f, 118.9033f, 119.9022f, 121.9034f, 123.9053f};
  const float tinSpins[] = {0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0};
  for (std::size_t i = 0; i < 10; ++i)
    tin.stableIsotope[i + 1] = stable(tinMasses[i], tinAbundances[i], tinIsotopeMasses[i], tinSpins[i]);
  tin.unstableIsotope[1] = unstable(126, 125.9077f, 0, "2.3E5 y", "beta-");

  ElementRecord uq;
  uq.name = padded("Unnilquadium", 14);
  uq.symbol = "Uq";
  uq.atomicNumber = 104;
  uq.atomicWeight = 261;
  uq.shellElectrons = {0, 2, 8, 18, 32, 32, 10, 2};
  uq.oxidationState[1] = 4;
  uq.yearDiscovered = 1969;
  uq.discoverer = padded("Ghiorso et al", 16);
  uq.commonSources = std::string(24, ' ');
  uq.description = padded("Synthetic", 24);
  uq.unstableIsotope[1] = unstable(261, 261.1088f, -1, "65 s", "alpha");
  return {neon, iron, tin, uq};
}

class PackFixtureTables : public ::testing::Test {
 protected:
  std::string elements = readWhole(fixtures / "elements.tsv");
  std::string isotopes = readWhole(fixtures / "isotopes.tsv");
};

TEST_F(PackFixtureTables, EveryFieldReadsBackFromThePackedFile) {
  const auto records = packTables({elements, isotopes}, false);
  std::vector<std::uint8_t> bytes;
  for (const auto& record : records) {
    const auto encoded = chart::encodeElementRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  // Other builds of these tests may run at the same time.
  const auto path =
      (std::filesystem::temp_directory_path() / ("pack_tables_test_" + std::to_string(::getpid()) + ".dat")).string();
  tools::writeFileAtomically(path, bytes);

  auto file = chart::openElementFile(path);
  const auto expected = expectedFixtureRecords();
  ASSERT_EQ(file.recordCount(), static_cast<int>(expected.size()));
  for (int k = 1; k <= file.recordCount(); ++k) {
    ElementRecord record;
    chart::readElementRecord(file, k, record);
    const auto& want = expected[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(record, want) << "record " << k << " (" << want.symbol << ")";
    // Spelled out where a mismatch would be hard to read from the whole-record comparison.
    EXPECT_EQ(record.name, want.name);
    EXPECT_EQ(record.description, want.description);
    EXPECT_EQ(record.stableIsotope[10], want.stableIsotope[10]);
  }
  std::filesystem::remove(path);
}

TEST_F(PackFixtureTables, TheCompleteModeWantsElementsOneTo107) {
  try {
    packTables({elements, isotopes}, true);
    FAIL() << "four elements passed as a complete table";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(),
                 "elements.tsv line 2, element 10 Ne: number: 10 after 0; the rows must hold elements 1 to 107 in order");
  }
}

// Whole tables of 107 elements, each with its Z electrons in shell 1: enough for the packer.
std::string completeTable(int rows) {
  std::string text =
      "number\tname\tsymbol\tweight\tshells\toxidation\tmelting\tboiling\tdensity\telectronegativity\tionization\t"
      "specific_heat\tyear\tdiscoverer\tsources\tdescription\torigin\n";
  for (int z = 1; z <= rows; ++z)
    text += std::to_string(z) + "\tElement\t" + std::string(chart::symbolList()[static_cast<std::size_t>(z)]) + "\t" +
            std::to_string(2 * z) + "\t" + std::to_string(z) + " 0 0 0 0 0 0\t\t0\t0\t0\t0\t0\t0\t0\t\t\t\t\n";
  return text;
}

constexpr const char* noIsotopes = "number\tkind\tmass_number\tabundance\tmass\tspin\thalf_life\tdecay_mode\torigin\n";

TEST(PackCompleteTables, AcceptsAll107InOrderAndNothingLess) {
  const auto all = completeTable(107);
  const auto records = packTables({all, noIsotopes}, true);
  ASSERT_EQ(records.size(), 107u);
  EXPECT_EQ(records[106].symbol, "Us");
  EXPECT_EQ(records[73].symbol, "W ");
  EXPECT_EQ(records[106].shellElectrons[1], 107);

  const auto short106 = completeTable(106);
  EXPECT_THROW(packTables({short106, noIsotopes}, true), TableError);
}

// One good row of iron; each case changes one column and names the message it must give.
struct BadRow {
  std::string column;
  std::string value;
  std::string message;
};

std::string ironRow(const BadRow& change) {
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"number", "26"},           {"name", "Iron"},
      {"symbol", "Fe"},           {"weight", "55.847"},
      {"shells", "2 8 14 2 0 0 0"}, {"oxidation", "2:0.78 3:0.645 0:1.26"},
      {"melting", "1808"},        {"boiling", "3134"},
      {"density", "7.874"},       {"electronegativity", "1.83"},
      {"ionization", "7.9024"},   {"specific_heat", "0.107"},
      {"year", "0"},              {"discoverer", ""},
      {"sources", "hematite"},    {"description", "Transition metal"},
  };
  std::string header, row;
  for (const auto& [name, value] : columns) {
    header += (header.empty() ? "" : "\t") + name;
    row += (row.empty() ? "" : "\t") + (name == change.column ? change.value : value);
  }
  return header + "\n" + row + "\n";
}

TEST(PackRefusesBadElementRows, NamingTheElementTheFieldAndTheProblem) {
  const BadRow cases[] = {
      {"shells", "2 8 14 1 0 0 0", "shells: they hold 25 electrons, the atomic number is 26"},
      {"shells", "2 8 14 2 0 0", "shells: 6 counts, expected 7"},
      {"shells", "2 8 16 -2 2 0 0", "shells: \"-2\" is not a count of electrons"},
      {"name", "Iron the metal!", "name: \"Iron the metal!\" has 15 characters, at most 14 fit"},
      {"name", "", "name: empty"},
      {"name", "Iron \xE2\x82\xAC", "name: character U+20AC has no code page 437 form"},
      {"name", "Iron \xC3", "name: broken UTF-8 at byte 6"},
      {"symbol", "Fx", "symbol: \"Fx\", but the chart has \"Fe\" for 26"},
      {"melting", "40000", "melting: 40000 is outside 0 to 32767"},
      {"boiling", "-5", "boiling: -5 is outside 0 to 32767"},
      {"year", "1.5", "year: \"1.5\" is not an integer"},
      {"year", "99", "year: 99 has fewer than three digits; 0 stands for antiquity"},
      {"year", "-50", "year: -50 has fewer than three digits; 0 stands for antiquity"},
      {"melting", "", "melting: \"\" is not an integer"},
      {"weight", "abc", "weight: \"abc\" is not a number"},
      {"weight", "0", "weight: \"0\" is outside 0.5 to 1000"},
      {"density", "1e39", "density: \"1e39\" is beyond single precision"},
      {"density", "-1", "density: \"-1\" is outside 0 to 100"},
      {"specific_heat", "nan", "specific_heat: \"nan\" is not a number"},
      {"oxidation", "1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 0:1", "oxidation: 9 entries, at most 8"},
      {"oxidation", "0:1.26 2:0.78", "oxidation: \"0:1.26\": the state 0 entry (atomic radius) must be the last"},
      {"oxidation", "2:-0.1", "oxidation: \"-0.1\" is outside 0 to 1000"},
      {"oxidation", "2", "oxidation: \"2\" is not state:radius"},
      {"oxidation", "x:1", "oxidation: \"x:1\" has no integer state"},
      {"discoverer", "Someone Very Famous", "discoverer: \"Someone Very Famous\" has 19 characters, at most 16 fit"},
  };
  for (const auto& bad : cases) {
    const auto table = ironRow(bad);
    try {
      packTables({table, noIsotopes}, false);
      ADD_FAILURE() << bad.column << " = " << bad.value << " was packed";
    } catch (const TableError& error) {
      EXPECT_EQ(error.what(), "elements.tsv line 2, element 26 Fe: " + bad.message) << bad.column << " = " << bad.value;
    }
  }
}

TEST(PackRefusesBadElementRows, AcceptsTheUnchangedRowAndEdgeWidths) {
  const auto table = ironRow({"name", "Iron 14 chars.", ""});
  const auto records = packTables({table, noIsotopes}, false);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Iron 14 chars.");
  EXPECT_EQ(packTables({ironRow({"year", "100", ""}), noIsotopes}, false)[0].yearDiscovered, 100);
  EXPECT_EQ(packTables({ironRow({"year", "-100", ""}), noIsotopes}, false)[0].yearDiscovered, -100);
  const auto degrees = ironRow({"description", "Melts at 1808\xC2\xB0K", ""});
  EXPECT_EQ(packTables({degrees, noIsotopes}, false)[0].description, padded("Melts at 1808\xF8K", 24));
}

TEST(PackRefusesBadTables, MissingColumnsAndRaggedRows) {
  EXPECT_THROW(packTables({"number\tname\n26\tIron\n", noIsotopes}, false), TableError);
  EXPECT_THROW(packTables({"", noIsotopes}, false), TableError);
  auto ragged = ironRow({"", "", ""});
  ragged.insert(ragged.size() - 1, "\textra");
  try {
    packTables({ragged, noIsotopes}, false);
    FAIL() << "a row with an extra field was packed";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "elements.tsv line 2: row: 17 fields, the header names 16");
  }
  auto crlf = ironRow({"", "", ""});
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
  EXPECT_EQ(packTables({crlf, noIsotopes}, false)[0].description, padded("Transition metal", 24));
}

std::string isotopeTable(const std::vector<std::string>& rows) {
  std::string text = noIsotopes;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

TEST(PackRefusesBadIsotopeRows, NamingTheElementTheFieldAndTheProblem) {
  const auto iron = ironRow({"", "", ""});
  struct Case {
    std::vector<std::string> rows;
    std::string message;
  };
  const std::string good = "26\tstable\t56\t91.754\t55.9349\t0\t\t\t";
  const Case cases[] = {
      {{"27\tstable\t59\t100\t58.9332\t3.5\t\t\t"},
       "isotopes.tsv line 2, element 27 Co: number: no row of element 27 in the elements table"},
      {{"26\tstabel\t56\t91.754\t55.9349\t0\t\t\t"},
       "isotopes.tsv line 2, element 26 Fe: kind: \"stabel\" is neither stable nor unstable"},
      {std::vector<std::string>(11, good), "isotopes.tsv line 12, element 26 Fe: kind: more than 10 stable isotopes"},
      {std::vector<std::string>(13, "26\tunstable\t60\t0\t59.9341\t0\t2.6E6 y\tbeta-\t"),
       "isotopes.tsv line 14, element 26 Fe: kind: more than 12 unstable isotopes"},
      {{"26\tstable\t0\t91.754\t55.9349\t0\t\t\t"},
       "isotopes.tsv line 2, element 26 Fe: mass_number: 0 is outside 1 to 32767"},
      {{"26\tstable\t56\t101\t55.9349\t0\t\t\t"},
       "isotopes.tsv line 2, element 26 Fe: abundance: \"101\" is outside 0 to 100"},
      {{"26\tstable\t56\t91.754\t55.9349\t-0.5\t\t\t"},
       "isotopes.tsv line 2, element 26 Fe: spin: \"-0.5\": a spin is -1 (no data) or not negative"},
      {{"26\tstable\t56\t91.754\t55.9349\t0\t5 y\t\t"},
       "isotopes.tsv line 2, element 26 Fe: half_life: a stable isotope has none"},
      {{"26\tunstable\t60\t0\t59.9341\t0\t2.6E6 years\tbeta-\t"},
       "isotopes.tsv line 2, element 26 Fe: half_life: \"2.6E6 years\" has 11 characters, at most 10 fit"},
      {{"26\tunstable\t60\t0\t59.9341\t0\t2.6E6 y\tbeta-,alpha\t"},
       "isotopes.tsv line 2, element 26 Fe: decay_mode: \"beta-,alpha\" has 11 characters, at most 8 fit"},
  };
  for (const auto& bad : cases) {
    const auto isotopes = isotopeTable(bad.rows);
    try {
      packTables({iron, isotopes}, false);
      ADD_FAILURE() << "packed: " << bad.message;
    } catch (const TableError& error) {
      EXPECT_EQ(error.what(), bad.message);
    }
  }
  // Exactly ten stable and twelve unstable isotopes fit.
  auto full = std::vector<std::string>(10, good);
  full.insert(full.end(), 12, "26\tunstable\t60\t0\t59.9341\t0\t3.1 \xC2\xB5s\tbeta-\t");
  const auto records = packTables({iron, isotopeTable(full)}, false);
  EXPECT_EQ(records[0].stableIsotope[10].massNumber, 56);
  EXPECT_EQ(records[0].unstableIsotope[12].halfLife, padded("3.1 \xE6s", 10));
}

}  // namespace
