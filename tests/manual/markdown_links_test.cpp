#include "tools/manual/markdown_links.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace manual {
namespace {

namespace fs = std::filesystem;

TEST(MarkdownLinks, HeadingAnchorsAsTheForgeMakesThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"The rule, named exactly", "the-rule-named-exactly"},
      {"Lesson 1: what a neuron computes", "lesson-1-what-a-neuron-computes"},
      {"The printed report F5", "the-printed-report-f5"},
      {"F1: units", "f1-units"},
      {"Cycle limit, and going on after it", "cycle-limit-and-going-on-after-it"},
      {"kemtab's data_set (2)", "kemtabs-data_set-2"},
  };
  for (const auto& [heading, anchor] : cases) EXPECT_EQ(headingAnchor(heading), anchor) << heading;
}

class MarkdownPages : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "markdown-links-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path folder_;
};

TEST_F(MarkdownPages, FindsMissingFilesAndAnchorsOnly) {
  write("b.md", "# B\n\n## A heading, with punctuation!\n\n## Twice\n\n## Twice\n\n```\n## not a heading\n```\n");
  write("figures/x.svg", "<svg/>");
  const fs::path a = write("guide/a.md",
                           "# Local\n\n[fine](../b.md), [fine](../b.md#a-heading-with-punctuation) and "
                           "[fine](../b.md#twice-1) and [here](#local) and ![a picture](../figures/x.svg \"title\").\n"
                           "[gone](../missing.md) and [no such heading](../b.md#not-a-heading) and "
                           "[the web](https://example.org/x.md).\n"
                           "```\n[in code](nowhere.md)\n```\n");
  const std::vector<std::string> broken = brokenLinks(a);
  ASSERT_EQ(broken.size(), 2u) << (broken.empty() ? "" : broken.front());
  EXPECT_NE(broken[0].find("../missing.md leads nowhere"), std::string::npos) << broken[0];
  EXPECT_NE(broken[1].find("../b.md#not-a-heading names no heading"), std::string::npos) << broken[1];
}

TEST_F(MarkdownPages, PagesUnderAFolderAreFoundOnceThroughLinkedFolders) {
  write("manual/a.md", "# A\n");
  write("manual/deeper/b.md", "# B\n");
  write("manual/c.txt", "not a page");
  fs::create_directory_symlink("manual", folder_ / "again");
  EXPECT_EQ(markdownPages(folder_), (std::vector<fs::path>{folder_ / "manual/a.md", folder_ / "manual/deeper/b.md"}));
  EXPECT_EQ(markdownPages(folder_ / "manual/a.md"), std::vector<fs::path>{folder_ / "manual/a.md"});
}

}  // namespace
}  // namespace manual
