#include "tools/manual/markdown_links.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace manual {
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The anchors of a page's headings; a repeated heading gets -1, -2, ... as on the forge.
std::set<std::string> anchorsOf(const std::string& text) {
  std::set<std::string> anchors;
  std::istringstream lines(text);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) fenced = !fenced;
    if (fenced || !line.starts_with("#")) continue;
    const std::size_t start = line.find_first_not_of('#');
    if (start == std::string::npos || line[start] != ' ') continue;
    const std::string anchor = headingAnchor(line.substr(start + 1));
    std::string unique = anchor;
    for (int n = 1; anchors.count(unique) != 0; ++n) unique = anchor + "-" + std::to_string(n);
    anchors.insert(unique);
  }
  return anchors;
}

bool hasScheme(const std::string& target) {
  const std::size_t colon = target.find(':');
  return colon != std::string::npos && colon > 0 &&
         std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](unsigned char c) { return std::isalpha(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

std::string headingAnchor(const std::string& heading) {
  std::string anchor;
  for (std::size_t i = 0; i < heading.size(); ++i) {
    const auto c = static_cast<unsigned char>(heading[i]);
    if (c >= 0x80) {
      anchor += static_cast<char>(c);  // letters beyond ASCII stay as they are
    } else if (std::isalnum(c) || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::vector<std::string> brokenLinks(const fs::path& page) {
  std::vector<std::string> broken;
  const std::string text = readText(page);
  bool fenced = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) fenced = !fenced;
    if (fenced) continue;
    for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const std::size_t end = line.find(')', at + 2);
      if (end == std::string::npos) break;
      std::string target = line.substr(at + 2, end - at - 2);
      if (const std::size_t blank = target.find(' '); blank != std::string::npos) target.resize(blank);  // a title
      if (target.empty() || hasScheme(target)) continue;
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path linked = file.empty() ? page : page.parent_path() / file;
      if (!fs::exists(linked)) {
        broken.push_back(page.string() + ": " + target + " leads nowhere");
        continue;
      }
      if (hash == std::string::npos) continue;
      if (linked.extension() != ".md" || anchorsOf(readText(linked)).count(target.substr(hash + 1)) == 0) {
        broken.push_back(page.string() + ": " + target + " names no heading");
      }
    }
  }
  return broken;
}

std::vector<fs::path> markdownPages(const fs::path& path) {
  std::vector<fs::path> pages;
  if (fs::is_regular_file(path)) {
    if (path.extension() == ".md") pages.push_back(path);
    return pages;
  }
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

}  // namespace manual
