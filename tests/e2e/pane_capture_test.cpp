#include "pane_capture.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(PaneCapture, PenCarriesAcrossRowsUntilReset) {
  // Row 1: "ab" in colour 19 on 16, then "c" bold blink; row 2 inherits bold blink and the
  // colours, then a reset.
  const auto pane = parseCapture("\x1b[38;5;19m\x1b[48;5;16mab\x1b[1m\x1b[5mc\nd\x1b[0me", 2, 4);
  EXPECT_EQ(pane.at(1, 1).foreground, Colour::indexed(19));
  EXPECT_EQ(pane.at(1, 2).background, Colour::indexed(16));
  EXPECT_FALSE(pane.at(1, 2).bold);
  EXPECT_TRUE(pane.at(1, 3).bold);
  EXPECT_TRUE(pane.at(1, 3).blink);
  EXPECT_TRUE(pane.at(2, 1).blink);
  EXPECT_EQ(pane.at(2, 1).foreground, Colour::indexed(19));
  EXPECT_FALSE(pane.at(2, 2).blink);
  EXPECT_EQ(pane.at(2, 2).foreground, Colour{});
  // Never written: a default blank.
  EXPECT_EQ(pane.at(1, 4).glyph, " ");
  EXPECT_EQ(pane.at(2, 3).background, Colour{});
}

TEST(PaneCapture, ReadsEveryColourForm) {
  struct Case {
    const char* sgr;
    Colour foreground;
    Colour background;
  };
  const Case cases[] = {
      {"31;44", Colour::indexed(1), Colour::indexed(4)},
      {"91;104", Colour::indexed(9), Colour::indexed(12)},
      {"38;5;231;48;5;0", Colour::indexed(231), Colour::indexed(0)},
      {"38;2;255;0;16", Colour{Colour::Kind::rgb, 0xFF0010}, Colour{}},
      {"31;39;44;49", Colour{}, Colour{}},
  };
  for (const Case& c : cases) {
    const auto pane = parseCapture(std::string("\x1b[") + c.sgr + "mx", 1, 1);
    EXPECT_EQ(pane.at(1, 1).foreground, c.foreground) << c.sgr;
    EXPECT_EQ(pane.at(1, 1).background, c.background) << c.sgr;
  }
}

TEST(PaneCapture, CountsGlyphsNotBytes) {
  const auto pane = parseCapture("\xe2\x95\x94\xe2\x95\x90 ok\nx", 2, 6);
  EXPECT_EQ(pane.at(1, 1).glyph, "\xe2\x95\x94");
  EXPECT_EQ(pane.at(1, 4).glyph, "o");
  EXPECT_EQ(pane.text(1, 1, 2), "\xe2\x95\x94\xe2\x95\x90");
  ASSERT_TRUE(pane.find("ok").has_value());
  EXPECT_EQ(*pane.find("ok"), (std::pair{1, 4}));
  EXPECT_EQ(*pane.find("x"), (std::pair{2, 1}));
  EXPECT_FALSE(pane.contains("ko"));
  EXPECT_EQ(pane.text(), "\xe2\x95\x94\xe2\x95\x90 ok \nx     ");
}

TEST(PaneCapture, IgnoresWhatLiesOutsideThePane) {
  const auto pane = parseCapture("abcdef\nghi\njkl\n", 2, 3);
  EXPECT_EQ(pane.text(1), "abc");
  EXPECT_EQ(pane.text(2), "ghi");
  EXPECT_THROW(pane.at(3, 1), std::out_of_range);
}

}  // namespace
}  // namespace e2e
