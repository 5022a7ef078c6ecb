#include "tools/manual/generated_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace manual {
namespace {

TEST(GeneratedText, ReplacesEachBlockAndKeepsTheTextAround) {
  const Blocks blocks = {{"one", "first\n"}, {"two", "second"}};
  const std::string document =
      "Intro.\n<!-- generated: one -->\nstale text\n<!-- end generated -->\nMiddle.\n"
      "<!-- generated: two -->\n<!-- end generated -->\nEnd.\n";
  const std::string filled = fillBlocks(document, blocks, "doc");
  EXPECT_EQ(filled,
            "Intro.\n<!-- generated: one -->\nfirst\n<!-- end generated -->\nMiddle.\n"
            "<!-- generated: two -->\nsecond\n<!-- end generated -->\nEnd.\n");
  // Filling again changes nothing, so a check after a write passes.
  EXPECT_EQ(fillBlocks(filled, blocks, "doc"), filled);
}

// What a block holds is read back as it was written, so a kept passage fills in unchanged.
TEST(GeneratedText, BlocksAreReadBackAsWritten) {
  const Blocks blocks = {{"one", "first\n| a | b |\n"}, {"two", "second\n"}, {"empty", ""}};
  const std::string document = "A.\n<!-- generated: one -->\n<!-- end generated -->\n"
                               "<!-- generated: two -->\nold\n<!-- end generated -->\n"
                               "<!-- generated: empty -->\n<!-- end generated -->\n";
  const std::string filled = fillBlocks(document, blocks, "doc");
  EXPECT_EQ(blocksIn(filled), blocks);
  EXPECT_EQ(fillBlocks(filled, blocksIn(filled), "doc"), filled);
}

TEST(GeneratedText, RefusesUnknownAndUnclosedBlocks) {
  const Blocks blocks = {{"one", "x"}};
  EXPECT_THROW(fillBlocks("<!-- generated: other -->\n<!-- end generated -->\n", blocks, "doc"), std::runtime_error);
  EXPECT_THROW(fillBlocks("<!-- generated: one -->\nno end\n", blocks, "doc"), std::runtime_error);
  EXPECT_EQ(fillBlocks("no blocks at all\n", blocks, "doc"), "no blocks at all\n");
}

}  // namespace
}  // namespace manual
