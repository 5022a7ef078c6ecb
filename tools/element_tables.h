#pragma once
// The readable element tables (elements.tsv, isotopes.tsv) turned into element records,
// every value checked against the record's field widths, ranges and list rules.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chart/element_record.h"

namespace tools {

// A bad table, a bad row or a bad value; the message names the file, line, element,
// field and problem.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-8 to code page 437; throws std::invalid_argument naming a character that code
// page 437 lacks, a control character or a broken UTF-8 sequence.
std::string utf8ToCp437(std::string_view text);

struct TableTexts {
  std::string_view elements;
  std::string_view isotopes;
  std::string elementsName = "elements.tsv";
  std::string isotopesName = "isotopes.tsv";
};

// The records of the elements in the tables, in atomic-number order. With `complete`,
// the tables must hold elements 1 to 107, one row each, in order; without it any rising
// selection of them will do (for small test tables).
std::vector<chart::ElementRecord> packTables(const TableTexts& tables, bool complete);

}  // namespace tools
