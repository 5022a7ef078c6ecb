#pragma once
// The links of the manual's Markdown pages: every relative link and picture must lead to a
// file that is there, and every #anchor to a heading of its page, in the source tree and
// wherever the manual is installed.

#include <filesystem>
#include <string>
#include <vector>

namespace manual {

// The anchor a forge gives a heading: lower case, punctuation dropped, blanks as hyphens.
std::string headingAnchor(const std::string& heading);

// One sentence per broken link of the page: a file that is not there, or an anchor that no
// heading of the linked page has. Links to the web (a scheme such as https:) are left alone.
std::vector<std::string> brokenLinks(const std::filesystem::path& page);

// Every .md file at `path`, or under it when it is a folder (symbolic links to folders are
// not followed, so a tree is seen once).
std::vector<std::filesystem::path> markdownPages(const std::filesystem::path& path);

}  // namespace manual
