#include "tools/manual/generated_text.h"

#include <stdexcept>

namespace manual {

std::string fillBlocks(const std::string& document, const Blocks& blocks, const std::string& documentName) {
  static const std::string open = "<!-- generated: ";
  static const std::string close = "<!-- end generated -->";
  std::string result;
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = document.find(open, at);
    if (start == std::string::npos) break;
    const std::size_t nameEnd = document.find(" -->", start);
    if (nameEnd == std::string::npos) throw std::runtime_error(documentName + ": unfinished block marker");
    const std::string name = document.substr(start + open.size(), nameEnd - start - open.size());
    const std::size_t end = document.find(close, nameEnd);
    if (end == std::string::npos) throw std::runtime_error(documentName + ": block " + name + " is not closed");
    const auto block = blocks.find(name);
    if (block == blocks.end()) throw std::runtime_error(documentName + ": no generated block named " + name);
    result += document.substr(at, nameEnd + 4 - at);
    result += "\n" + block->second;
    if (!block->second.empty() && block->second.back() != '\n') result += "\n";
    result += close;
    at = end + close.size();
  }
  result += document.substr(at);
  return result;
}

Blocks blocksIn(const std::string& document) {
  static const std::string open = "<!-- generated: ";
  static const std::string close = "<!-- end generated -->";
  Blocks blocks;
  for (std::size_t start = document.find(open); start != std::string::npos; start = document.find(open, start + 1)) {
    const std::size_t nameEnd = document.find(" -->", start);
    const std::size_t end = document.find(close, nameEnd);
    if (nameEnd == std::string::npos || end == std::string::npos) break;
    const std::size_t content = nameEnd + 5;  // after the marker's line end
    blocks[document.substr(start + open.size(), nameEnd - start - open.size())] =
        content <= end ? document.substr(content, end - content) : std::string();
  }
  return blocks;
}

}  // namespace manual
