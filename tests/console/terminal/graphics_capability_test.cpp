// What the terminal says about graphics, picked out of its input, and the way chosen.

#include "console/terminal/graphics_capability.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace console {
namespace {

TEST(ReplyScanner, TakesTheAnswersAndLeavesTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string typed;
    bool answered, sixel;
    PixelSize cell, limit;
  };
  const Case cases[] = {
      {"xterm as a VT340", {"\x1b[?63;1;2;4;6;9;15;16;22;28c"}, "", true, true, {}, {}},
      {"tmux", {"\x1b[?1;2c"}, "", true, false, {}, {}},
      {"the Linux console", {"\x1b[?6c"}, "", true, false, {}, {}},
      {"4 as the terminal's class lists nothing", {"\x1b[?4c"}, "", true, false, {}, {}},
      {"keys around the answer", {"a\x1b[?64;4cb"}, "ab", true, true, {}, {}},
      {"an answer in pieces", {"\x1b", "[?6", "4;4", "c"}, "", true, true, {}, {}},
      {"cell size and attributes", {"\x1b[6;20;10t\x1b[?62;4c"}, "", true, true, {10, 20}, {}},
      {"largest image", {"\x1b[?2;0;1000;800S"}, "", false, false, {}, {1000, 800}},
      {"largest image refused", {"\x1b[?2;3;0S"}, "", false, false, {}, {}},
      {"arrow and F1 stay keys", {"\x1b[A\x1bOP"}, "\x1b[A\x1bOP", false, false, {}, {}},
      {"a cursor report nobody asked for is a key", {"\x1b[1;2R"}, "\x1b[1;2R", false, false, {}, {}},
      {"secondary attributes are no answer of ours", {"\x1b[>41;379;0c"}, "\x1b[>41;379;0c", false, false, {}, {}},
  };
  for (const Case& c : cases) {
    ReplyScanner scanner;
    for (const std::string& chunk : c.chunks) scanner.feed(chunk);
    EXPECT_EQ(scanner.takeTyped(true), c.typed) << c.name;
    EXPECT_EQ(scanner.report().answered, c.answered) << c.name;
    EXPECT_EQ(scanner.report().listsSixel, c.sixel) << c.name;
    EXPECT_EQ(scanner.report().cell, c.cell) << c.name;
    EXPECT_EQ(scanner.report().sixelLimit, c.limit) << c.name;
  }
}

TEST(ReplyScanner, HoldsAnUnfinishedSequenceUntilTheEnd) {
  ReplyScanner scanner;
  scanner.feed("x\x1b[");
  EXPECT_EQ(scanner.takeTyped(false), "x");
  scanner.feed("B");
  EXPECT_EQ(scanner.takeTyped(false), "\x1b[B");
  scanner.feed("\x1b");
  EXPECT_EQ(scanner.takeTyped(false), "");
  EXPECT_EQ(scanner.takeTyped(true), "\x1b");  // a lone Esc typed at the very end
}

TEST(ReplyScanner, TakesTheCursorReportOnlyWhenAskedFor) {
  ReplyScanner scanner;
  scanner.expectCursorReports(2);
  scanner.feed("\x1b[?2;0;800;480S\x1b[3;2R\x1b[24;2R\x1b[1;5R");
  EXPECT_EQ(scanner.cursorRows(), (std::vector<int>{3, 24}));
  EXPECT_EQ(scanner.report().sixelLimit, (PixelSize{800, 480}));
  EXPECT_EQ(scanner.takeTyped(true), "\x1b[1;5R");  // the third one is Ctrl+F3
}

TEST(GraphicsChoice, FollowsTheChainUnlessForced) {
  struct Case {
    const char* name;
    GraphicsMode requested;
    GraphicsFacts facts;
    GraphicsMode chosen;
  };
  const GraphicsFacts xterm{true, true, false, false, BlockSet::quadrants};
  const GraphicsFacts vt340{true, true, false, true, BlockSet::quadrants};
  const GraphicsFacts vt340Latin1{true, false, false, true, BlockSet::quadrants};
  const GraphicsFacts latin1{true, false, false, false, BlockSet::quadrants};
  const GraphicsFacts linuxConsole{true, true, true, false, BlockSet::halves};
  const GraphicsFacts linuxNoBlocks{true, true, true, false, BlockSet::none};
  const GraphicsFacts monochrome{false, true, false, true, BlockSet::quadrants};
  const Case cases[] = {
      {"sixel terminal", GraphicsMode::automatic, vt340, GraphicsMode::sixel},
      {"sixel needs no UTF-8", GraphicsMode::automatic, vt340Latin1, GraphicsMode::sixel},
      {"UTF-8 terminal", GraphicsMode::automatic, xterm, GraphicsMode::braille},
      {"Linux console", GraphicsMode::automatic, linuxConsole, GraphicsMode::blocks},
      {"Linux console font without blocks", GraphicsMode::automatic, linuxNoBlocks, GraphicsMode::none},
      {"not UTF-8, no sixel", GraphicsMode::automatic, latin1, GraphicsMode::none},
      {"monochrome", GraphicsMode::automatic, monochrome, GraphicsMode::none},
      {"monochrome, forced", GraphicsMode::sixel, monochrome, GraphicsMode::none},
      {"sixel forced", GraphicsMode::sixel, xterm, GraphicsMode::sixel},
      {"braille forced on a sixel terminal", GraphicsMode::braille, vt340, GraphicsMode::braille},
      {"braille forced without UTF-8", GraphicsMode::braille, latin1, GraphicsMode::none},
      {"blocks forced", GraphicsMode::blocks, xterm, GraphicsMode::blocks},
      {"blocks forced without UTF-8", GraphicsMode::blocks, vt340Latin1, GraphicsMode::none},
      {"none forced", GraphicsMode::none, vt340, GraphicsMode::none},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseGraphics(c.requested, c.facts), c.chosen) << c.name;
}

TEST(GraphicsChoice, ModeNamesGoBothWays) {
  for (GraphicsMode mode : {GraphicsMode::automatic, GraphicsMode::sixel, GraphicsMode::braille, GraphicsMode::blocks,
                            GraphicsMode::none}) {
    EXPECT_EQ(graphicsModeNamed(graphicsModeName(mode)), mode);
  }
  EXPECT_EQ(graphicsModeNamed("auto"), GraphicsMode::automatic);
  EXPECT_EQ(graphicsModeNamed("Sixel"), std::nullopt);
  EXPECT_EQ(graphicsModeNamed(""), std::nullopt);
}

TEST(GraphicsChoice, BlockSetIsWhatTheFontHas) {
  const auto setOf = [](std::set<char32_t> font) { return blockSetOf([&font](char32_t c) { return font.contains(c); }); };
  // Debian's usual console fonts have the full block and shades only.
  EXPECT_EQ(setOf({U'\u2588', U'\u2591', U'\u2592'}), BlockSet::whole);
  // The kernel's own font: code page 437's blocks.
  EXPECT_EQ(setOf({U'\u2580', U'\u2584', U'\u2588', U'\u258C', U'\u2590'}), BlockSet::halves);
  std::set<char32_t> all{U'\u2580', U'\u2584', U'\u2588', U'\u258C', U'\u2590'};
  for (char32_t c = U'\u2596'; c <= U'\u259F'; ++c) all.insert(c);
  EXPECT_EQ(setOf(all), BlockSet::quadrants);
  EXPECT_EQ(setOf({U'\u2580', U'\u2584'}), BlockSet::none);
}

}  // namespace
}  // namespace console
