#include "tools/manual/figure_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/manual/diagrams.h"
#include "tools/manual/svg.h"

namespace manual {
namespace {

std::string figure(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">\n" + body + "</svg>\n";
}

TEST(FigureLayout, TextBoxesFollowAnchorSizeLengthAndTurn) {
  const std::vector<TextBox> boxes = textBoxes(figure(
      "<text x=\"100\" y=\"50\" font-size=\"10\">abcd</text>\n"
      "<text x=\"100\" y=\"50\" font-size=\"10\" text-anchor=\"end\">x &amp; y</text>\n"
      "<text x=\"100\" y=\"80\" font-size=\"20\" text-anchor=\"middle\">\u00D7\u00B2</text>\n"
      "<text x=\"10\" y=\"100\" textLength=\"35\">wide</text>\n"
      "<text x=\"20\" y=\"150\" font-size=\"10\" transform=\"rotate(-90 20 150)\">up</text>\n"));
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].left, 100);
  EXPECT_NEAR(boxes[0].right, 100 + 4 * 6.2, 1e-9);
  EXPECT_NEAR(boxes[0].top, 50 - 7.6, 1e-9);
  EXPECT_NEAR(boxes[0].bottom, 50 + 2.4, 1e-9);
  EXPECT_EQ(boxes[1].text, "x & y");  // five characters, not nine
  EXPECT_NEAR(boxes[1].left, 100 - 5 * 6.2, 1e-9);
  EXPECT_EQ(boxes[1].right, 100);
  EXPECT_NEAR(boxes[2].right - boxes[2].left, 2 * 12.4, 1e-9);  // two characters of UTF-8
  EXPECT_NEAR(boxes[2].left, 100 - 12.4, 1e-9);
  EXPECT_EQ(boxes[3].right - boxes[3].left, 35);
  EXPECT_EQ(boxes[3].top, 100 - 16 * 0.76);  // the default size of a screen's style
  // Turned a quarter back: upright, from the anchor upwards.
  EXPECT_NEAR(boxes[4].left, 20 - 7.6, 1e-9);
  EXPECT_NEAR(boxes[4].right, 20 + 2.4, 1e-9);
  EXPECT_NEAR(boxes[4].top, 150 - 2 * 6.2, 1e-9);
  EXPECT_EQ(boxes[4].bottom, 150);
}

TEST(FigureLayout, FindsTextsThatMeetAndTextsAcrossACurve) {
  const struct {
    const char* name;
    std::string body;
    std::size_t faults;
  } cases[] = {
      {"a label drawn over the key",
       "<text x=\"60\" y=\"30\" font-size=\"14\">transfer value = 1 / (1 + 1 / EXP(sum))</text>\n"
       "<text x=\"390\" y=\"34\" font-size=\"13\" text-anchor=\"end\">output neuron 1: sum +3.8231</text>\n",
       1},
      {"two lines of a key", "<text x=\"60\" y=\"30\" font-size=\"14\">first</text>\n"
                             "<text x=\"60\" y=\"52\" font-size=\"14\">second</text>\n",
       0},
      {"words of a screen row, side by side",
       "<text x=\"12\" y=\"27\" textLength=\"40\">MAIN</text>\n<text x=\"62\" y=\"27\" textLength=\"40\">MENU</text>\n"
       "<text x=\"102\" y=\"27\" textLength=\"10\">-</text>\n",
       0},
      {"a label across the curve",
       "<polyline fill=\"none\" points=\"0,200 100,100 200,0\"/>\n"
       "<text x=\"80\" y=\"125\" font-size=\"13\">middle neuron 1</text>\n",
       1},
      {"a letter beside the curve", "<polyline fill=\"none\" points=\"0,200 100,100 200,0\"/>\n"
                                    "<text x=\"110\" y=\"120\" font-size=\"14\">A</text>\n",
       0},
      {"a text between two points of a flat curve", "<polyline points=\"0,50 400,50\"/>\n"
                                                    "<text x=\"100\" y=\"55\" font-size=\"12\">on it</text>\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> faults = layoutFaults(figure(c.body));
    EXPECT_EQ(faults.size(), c.faults) << (faults.empty() ? std::string() : faults.front());
  }
}

// The transfer curve with the worked example's two points, where a long label once ran
// over the key and across the dashed curve.
TEST(FigureLayout, TheTransferCurveKeepsItsTextsApart) {
  const std::string curve = transferCurve({{0.1427, "middle neuron 1: sum +0.1427, value 0.5356"},
                                           {3.8231, "output neuron 1: sum +3.8231, value 0.9786"},
                                           {-4.5, "a third mark far to the left, value 0.0110"}},
                                          "the transfer function");
  const std::vector<std::string> faults = layoutFaults(curve);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
}  // namespace manual
