#include "console/printer/print_document.h"

#include <cstdint>

#include "console/cp437.h"

namespace console {

std::string printableUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\t' || code == '\n' || code == '\f' || code == '\r') {
      text.push_back(c);
    } else {
      text += unicodeToUtf8(cp437ToUnicode(code));
    }
  }
  return text;
}

std::vector<PrintedPage> printedPages(std::string_view text, int pageLength) {
  std::vector<PrintedPage> pages(1);
  std::string line;
  const auto endLine = [&] {
    if (static_cast<int>(pages.back().size()) == pageLength) pages.emplace_back();
    pages.back().push_back(line);
    line.clear();
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
      endLine();
    } else if (c == '\n') {
      endLine();
    } else if (c == '\f') {
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) endLine();
  // The line end that follows the last form feed leaves an empty line on a sheet that
  // nothing else was printed on.
  if (pages.back().empty() || (pages.back().size() == 1 && pages.back().front().empty())) pages.pop_back();
  return pages;
}

}  // namespace console
