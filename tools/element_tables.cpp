#include "tools/element_tables.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "chart/chart_tables.h"
#include "console/cp437.h"

namespace tools {

namespace {

using chart::ElementRecord;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string decimal(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// One line of a table, split at tabs, with its column names.
struct Row {
  const std::string* file = nullptr;
  int line = 0;
  std::string element;  // "26 Fe" once known, for messages
  std::vector<std::string_view> fields;
  const std::map<std::string, std::size_t, std::less<>>* columns = nullptr;

  [[noreturn]] void fail(std::string_view field, const std::string& problem) const {
    std::string message = *file + " line " + std::to_string(line);
    if (!element.empty()) message += ", element " + element;
    message += ": " + std::string(field) + ": " + problem;
    throw TableError(message);
  }

  std::string_view operator[](std::string_view column) const { return fields[columns->find(column)->second]; }
};

struct Table {
  std::map<std::string, std::size_t, std::less<>> columns;
  std::vector<Row> rows;
};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> parts;
  for (auto part : split(text, ' '))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

Table readTable(std::string_view text, const std::string& file, std::initializer_list<std::string_view> needed) {
  Table table;
  auto lines = split(text, '\n');
  bool header = true;
  int number = 0;
  for (auto line : lines) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto fields = split(line, '\t');
    if (header) {
      for (std::size_t i = 0; i < fields.size(); ++i) table.columns.emplace(std::string(fields[i]), i);
      for (auto column : needed)
        if (!table.columns.contains(column))
          throw TableError(file + " line " + std::to_string(number) + ": the header has no column " + quoted(column));
      header = false;
      continue;
    }
    Row row{&file, number, {}, fields, nullptr};
    if (fields.size() != table.columns.size())
      row.fail("row", std::to_string(fields.size()) + " fields, the header names " + std::to_string(table.columns.size()));
    table.rows.push_back(row);
  }
  if (header) throw TableError(file + ": empty, no header line");
  return table;
}

long long integer(const Row& row, std::string_view field, long long low, long long high) {
  const auto text = row[field];
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size())
    row.fail(field, quoted(text) + " is not an integer");
  if (value < low || value > high)
    row.fail(field, std::to_string(value) + " is outside " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

std::int16_t int16(const Row& row, std::string_view field, long long low = std::numeric_limits<std::int16_t>::min()) {
  return static_cast<std::int16_t>(integer(row, field, low, std::numeric_limits<std::int16_t>::max()));
}

// A decimal that a single-precision float holds, within [low, high].
float real(const Row& row, std::string_view field, std::string_view text, double low, double high) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    row.fail(field, quoted(text) + " is not a number");
  if (std::fabs(value) > std::numeric_limits<float>::max()) row.fail(field, quoted(text) + " is beyond single precision");
  if (value < low || value > high) row.fail(field, quoted(text) + " is outside " + decimal(low) + " to " + decimal(high));
  return static_cast<float>(value);
}

float real(const Row& row, std::string_view field, double low = 0, double high = std::numeric_limits<float>::max()) {
  return real(row, field, row[field], low, high);
}

std::string text(const Row& row, std::string_view field, std::size_t width, bool required) {
  std::string converted;
  try {
    converted = utf8ToCp437(row[field]);
  } catch (const std::invalid_argument& problem) {
    row.fail(field, problem.what());
  }
  if (converted.size() > width)
    row.fail(field, quoted(row[field]) + " has " + std::to_string(converted.size()) + " characters, at most " +
                        std::to_string(width) + " fit");
  if (required && converted.find_first_not_of(' ') == std::string::npos) row.fail(field, "empty");
  converted.resize(width, ' ');
  return converted;
}

void readShells(const Row& row, ElementRecord& record) {
  const auto counts = words(row["shells"]);
  if (counts.size() != chart::shellCount)
    row.fail("shells", std::to_string(counts.size()) + " counts, expected " + std::to_string(chart::shellCount));
  long long sum = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    long long value = -1;
    const auto [end, error] = std::from_chars(counts[i].data(), counts[i].data() + counts[i].size(), value);
    if (error != std::errc{} || end != counts[i].data() + counts[i].size() || value < 0 || value > 32767)
      row.fail("shells", quoted(counts[i]) + " is not a count of electrons");
    record.shellElectrons[i + 1] = static_cast<std::int16_t>(value);
    sum += value;
  }
  if (sum != record.atomicNumber)
    row.fail("shells", "they hold " + std::to_string(sum) + " electrons, the atomic number is " +
                           std::to_string(record.atomicNumber));
}

void readOxidation(const Row& row, ElementRecord& record) {
  const auto entries = words(row["oxidation"]);
  if (entries.size() > chart::oxidationEntries)
    row.fail("oxidation", std::to_string(entries.size()) + " entries, at most " + std::to_string(chart::oxidationEntries));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto colon = entries[i].find(':');
    if (colon == std::string_view::npos) row.fail("oxidation", quoted(entries[i]) + " is not state:radius");
    const auto stateText = entries[i].substr(0, colon);
    long long state = 0;
    const auto [end, error] = std::from_chars(stateText.data(), stateText.data() + stateText.size(), state);
    if (stateText.empty() || error != std::errc{} || end != stateText.data() + stateText.size() || state < -32768 ||
        state > 32767)
      row.fail("oxidation", quoted(entries[i]) + " has no integer state");
    // Readers stop at the first state 0, so an entry after it would never be seen.
    if (state == 0 && i + 1 != entries.size())
      row.fail("oxidation", quoted(entries[i]) + ": the state 0 entry (atomic radius) must be the last");
    record.oxidationState[i + 1] = static_cast<std::int16_t>(state);
    record.ionicRadius[i + 1] = real(row, "oxidation", entries[i].substr(colon + 1), 0, 1000);
  }
}

ElementRecord readElement(Row& row, int previous, bool complete) {
  ElementRecord record;
  const int number = static_cast<int>(integer(row, "number", 1, chart::elementCount));
  const auto expected = chart::symbolList()[static_cast<std::size_t>(number)];
  row.element = std::to_string(number) + " " + std::string(expected);
  if (complete ? number != previous + 1 : number <= previous)
    row.fail("number", std::to_string(number) + " after " + std::to_string(previous) +
                           "; the rows must hold elements 1 to 107 in order");
  record.atomicNumber = static_cast<std::int16_t>(number);
  record.symbol = text(row, "symbol", 2, true);
  if (record.symbol.substr(0, expected.size()) != expected ||
      record.symbol.find_first_not_of(' ', expected.size()) != std::string::npos)
    row.fail("symbol", quoted(row["symbol"]) + ", but the chart has " + quoted(expected) + " for " + std::to_string(number));
  record.name = text(row, "name", 14, true);
  record.atomicWeight = real(row, "weight", 0.5, 1000);
  readShells(row, record);
  readOxidation(row, record);
  record.meltingPoint = int16(row, "melting", 0);
  record.boilingPoint = int16(row, "boiling", 0);
  record.density = real(row, "density", 0, 100);
  record.electronegativity = real(row, "electronegativity", 0, 10);
  record.ionizationPotential = real(row, "ionization", 0, 100);
  record.specificHeat = real(row, "specific_heat", 0, 100);
  record.yearDiscovered = int16(row, "year");
  // The background window is as wide as its year line, which must cover the sources line.
  if (record.yearDiscovered != 0 && record.yearDiscovered > -100 && record.yearDiscovered < 100)
    row.fail("year", std::to_string(record.yearDiscovered) + " has fewer than three digits; 0 stands for antiquity");
  record.discoverer = text(row, "discoverer", 16, false);
  record.commonSources = text(row, "sources", 24, false);
  record.description = text(row, "description", 24, false);
  return record;
}

void readIsotope(Row& row, std::map<int, ElementRecord*>& byNumber, std::map<int, std::array<std::size_t, 2>>& counts) {
  const int number = static_cast<int>(integer(row, "number", 1, chart::elementCount));
  row.element = std::to_string(number) + " " + std::string(chart::symbolList()[static_cast<std::size_t>(number)]);
  const auto found = byNumber.find(number);
  if (found == byNumber.end()) row.fail("number", "no row of element " + std::to_string(number) + " in the elements table");
  auto& record = *found->second;

  const auto kind = row["kind"];
  const bool stable = kind == "stable";
  if (!stable && kind != "unstable") row.fail("kind", quoted(kind) + " is neither stable nor unstable");
  auto& count = counts[number][stable ? 0 : 1];
  const std::size_t most = stable ? chart::stableIsotopes : chart::unstableIsotopes;
  if (++count > most)
    row.fail("kind", "more than " + std::to_string(most) + " " + std::string(kind) + " isotopes");

  chart::Isotope isotope;
  isotope.massNumber = int16(row, "mass_number", 1);
  if (isotope.massNumber < number) row.fail("mass_number", std::to_string(isotope.massNumber) + " is below the atomic number");
  isotope.abundance = real(row, "abundance", 0, 100);
  isotope.isotopeMass = real(row, "mass", 0, 1000);
  isotope.spin = real(row, "spin", -1, 100);
  if (isotope.spin < 0 && isotope.spin != -1) row.fail("spin", quoted(row["spin"]) + ": a spin is -1 (no data) or not negative");

  if (stable) {
    if (!row["half_life"].empty()) row.fail("half_life", "a stable isotope has none");
    if (!row["decay_mode"].empty()) row.fail("decay_mode", "a stable isotope has none");
    record.stableIsotope[count] = isotope;
  } else {
    auto& entry = record.unstableIsotope[count];
    static_cast<chart::Isotope&>(entry) = isotope;
    entry.halfLife = text(row, "half_life", 10, false);
    entry.decayMode = text(row, "decay_mode", 8, false);
  }
}

}  // namespace

std::string utf8ToCp437(std::string_view text) {
  static const std::map<char32_t, char> upper = [] {
    std::map<char32_t, char> table;
    for (int code = 0x80; code <= 0xFF; ++code)
      table.emplace(console::cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<char>(code));
    // Code page 437 draws these Greek letters with the same glyphs.
    table.emplace(U'\u03B2', static_cast<char>(0xE1));  // beta as sharp s
    table.emplace(U'\u03BC', static_cast<char>(0xE6));  // mu as micro sign
    return table;
  }();
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) throw std::invalid_argument("broken UTF-8 at byte " + std::to_string(i + 1));
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw std::invalid_argument("broken UTF-8 at byte " + std::to_string(i + 1));
      code = code << 6 | (next & 0x3F);
    }
    i += length;
    if (code >= 0x20 && code < 0x7F) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    const auto found = upper.find(code);
    if (code < 0x80 || found == upper.end()) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      throw std::invalid_argument(std::string("character ") + hex + " has no code page 437 form");
    }
    out.push_back(found->second);
  }
  return out;
}

std::vector<ElementRecord> packTables(const TableTexts& tables, bool complete) {
  auto elements = readTable(tables.elements, tables.elementsName,
                            {"number", "name", "symbol", "weight", "shells", "oxidation", "melting", "boiling", "density",
                             "electronegativity", "ionization", "specific_heat", "year", "discoverer", "sources",
                             "description"});
  auto isotopes = readTable(tables.isotopes, tables.isotopesName,
                            {"number", "kind", "mass_number", "abundance", "mass", "spin", "half_life", "decay_mode"});
  for (auto* table : {&elements, &isotopes})
    for (auto& row : table->rows) row.columns = &table->columns;
  std::vector<ElementRecord> records;
  records.reserve(elements.rows.size());
  int previous = 0;
  for (auto& row : elements.rows) {
    records.push_back(readElement(row, previous, complete));
    previous = records.back().atomicNumber;
  }
  if (complete && records.size() != chart::elementCount)
    throw TableError(tables.elementsName + ": " + std::to_string(records.size()) + " elements, expected 1 to 107");

  std::map<int, ElementRecord*> byNumber;
  for (auto& record : records) byNumber.emplace(record.atomicNumber, &record);
  std::map<int, std::array<std::size_t, 2>> counts;
  for (auto& row : isotopes.rows) readIsotope(row, byNumber, counts);
  return records;
}

}  // namespace tools
