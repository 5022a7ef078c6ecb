// pack_elements ELEMENTS.tsv ISOTOPES.tsv OUT.dat: packs the element tables into the
// record file, refusing the first bad value with a message that names it.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "chart/element_file.h"
#include "console/failure.h"
#include "tools/element_tables.h"
#include "tools/file_output.h"

namespace {

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pack_elements ELEMENTS.tsv ISOTOPES.tsv OUT.dat\n";
    return 2;
  }
  try {
    const std::string elements = readWhole(argv[1]);
    const std::string isotopes = readWhole(argv[2]);
    const auto records = tools::packTables({elements, isotopes, argv[1], argv[2]}, true);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records.size() * chart::recordLength);
    for (const auto& record : records) {
      const auto encoded = chart::encodeElementRecord(record);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    tools::writeFileAtomically(argv[3], bytes);
  } catch (const std::exception& problem) {
    std::cerr << "pack_elements: " << problem.what() << "\n";
    return 1;
  }
  return 0;
}
