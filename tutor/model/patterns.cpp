#include "tutor/model/patterns.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tutor {

namespace {

// All words of the pattern lines in order, blanks around each removed.
std::vector<std::string_view> patternWords() {
  std::vector<std::string_view> words;
  for (std::string_view line : patternLines) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      std::string_view word = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
      while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
      while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
      words.push_back(word);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  return words;
}

}  // namespace

void buildPatternTables(Patterns& patterns) {
  const std::vector<std::string_view> words = patternWords();
  std::size_t next = 0;
  auto read = [&]() -> std::string_view { return next < words.size() ? words[next++] : std::string_view{}; };

  for (int p = 1; p <= patternCount; ++p) {
    for (int n = 0; n < 6; ++n) {
      const std::string_view word = read();
      if (word == "OUTPUT") break;
      for (int i = 1; i <= 3; ++i) {
        if (word == inputNeurons[i].dataWord) patterns.inputPattern[p][i] = 1;
      }
    }
    const std::string_view target = read();
    for (int o = 1; o <= outputCount; ++o) {
      if (target == outputNeurons[o].dataWord) patterns.targetPattern[p][o] = 1;
    }
  }
}

}  // namespace tutor
