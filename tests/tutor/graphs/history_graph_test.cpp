#include "tutor/graphs/history_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/scripted_device.h"
#include "support/working_folder.h"
#include "support/shell_fixture.h"
#include "tutor/graphs/graph_menu.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/screen_base/frame.h"

namespace tutor::testing {
namespace {

using console::GraphicsScreen;
using console::Key;
using Point = std::pair<int, int>;

constexpr char escape = 27;

class GraphTest : public WorkingFolderTest {
 protected:
  void SetUp() override {
    WorkingFolderTest::SetUp();
    device.watch(&console.screen());
  }

  static void writeLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    write(name, text);
  }

  // A key typed while the graph is drawn, which must be discarded, then the key that
  // closes the graph.
  void show(int graph) {
    device.type("q").keyAfterPolls(Key::ordinary(' '), 1);
    showHistoryGraph(tutor, graph);
    EXPECT_EQ(device.keysLeft(), 0u);
  }

  const GraphicsScreen& shown() const { return device.lastGraphics(); }

  std::string cells(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) {
      const auto character = shown().text(row, c);
      text += character ? static_cast<char>(*character) : '?';
    }
    return text;
  }

  // Lit pixels between the rule under the top band and text row 25, off the frame's sides.
  std::vector<Point> plotted() const {
    std::vector<Point> points;
    for (int x = 1; x <= 638; ++x) {
      for (int y = 22; y <= 191; ++y) {
        if (shown().pixel(x, y)) points.emplace_back(x, y);
      }
    }
    return points;
  }

  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

TEST_F(GraphTest, ThreeNumbersGiveThreePointsAcrossTheWholeWidth) {
  writeLines("GRAPHS1", {"1", "2", "3"});
  show(2);

  EXPECT_EQ(plotted(), (std::vector<Point>{{213, 185}, {421, 110}, {629, 35}}));
  EXPECT_EQ(cells(25, 3, 10), "MINIMUM = ");
  EXPECT_EQ(cells(25, 13, 7), "+1.0000");
  EXPECT_EQ(cells(25, 66, 9), "CYCLES = ");
  EXPECT_EQ(cells(25, 75, 4), "   3");
  EXPECT_EQ(cells(4, 3, 10), "MAXIMUM = ");
  EXPECT_EQ(cells(4, 13, 7), "+3.0000");
  EXPECT_EQ(cells(4, 55, 24), "INPUT LAYER WEIGHT (1,1)");
  EXPECT_EQ(cells(2, 5, static_cast<int>(titleNotice.size())), std::string(titleNotice));
  EXPECT_EQ(shown().text(4, 54), std::nullopt);
  EXPECT_EQ(shown().text(4, 79), std::nullopt);

  // The frame and the rule under the top band, where no text stands.
  for (Point p : {Point{0, 0}, {639, 0}, {0, 199}, {639, 199}, {320, 199}, {0, 100}, {639, 100}, {1, 21}, {638, 21}}) {
    EXPECT_TRUE(shown().pixel(p.first, p.second)) << p.first << "," << p.second;
  }
  EXPECT_FALSE(shown().pixel(320, 20));
  EXPECT_FALSE(shown().pixel(320, 22));

  // Back on a blank text screen.
  EXPECT_FALSE(console.graphicsShowing());
  EXPECT_FALSE(device.showingGraphics());
  EXPECT_TRUE(ShellFixture::blankOver(console.screen(), 1, 1, 25, 80));
}

TEST_F(GraphTest, PleaseWaitStandsInTheBoxWhileTheFileIsRead) {
  writeLines("GRAPHS4", {".5", ".6", ".7"});
  show(5);
  bool seen = false;
  for (const console::TextScreen& screen : device.presented()) {
    if (screen.text(13, 35, 48) != "PLEASE WAIT...") continue;
    seen = true;
    EXPECT_EQ(screen.attribute(13, 35), console::makeAttribute(15, 4, true));
    EXPECT_EQ(screen.character(9, 18), box::code(box::topLeft));
    EXPECT_EQ(screen.text(1, 38, 43), "DENDRA");
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(cells(4, 62, 17), "OUTPUT NEURON (1)");
}

TEST_F(GraphTest, AverageErrorLeavesOutItsPlaceholderZero) {
  writeLines("ERRFUNC", {"0", ".46", ".42", ".38", ".34", ".3", ".26", ".22", ".18"});
  show(1);
  // x = k * 624 / 9 + 5 for k = 2 to 9; y = 185 - (v - .18) / .28 * 150.
  EXPECT_EQ(plotted(), (std::vector<Point>{{144, 35}, {213, 56}, {282, 78}, {352, 99}, {421, 121}, {490, 142},
                                           {560, 164}, {629, 185}}));
  EXPECT_EQ(cells(4, 13, 7), "+0.4600");
  EXPECT_EQ(cells(25, 13, 7), "+0.1800");
  EXPECT_EQ(cells(25, 75, 4), "   9");
  EXPECT_EQ(cells(4, 65, 14), " AVERAGE ERROR");
}

TEST_F(GraphTest, AverageErrorZerosCountInTheScaleButAreNotPlotted) {
  writeLines("ERRFUNC", {"0", ".4", "0", ".2"});
  show(1);
  // min 0, max .4: k = 2 at (317, 35), k = 4 at (629, 110).
  EXPECT_EQ(plotted(), (std::vector<Point>{{317, 35}, {629, 110}}));
  EXPECT_EQ(cells(25, 13, 7), "+0.0000");
}

TEST_F(GraphTest, WeightHistoryRunsFromMinimumToMaximum) {
  writeLines("GRAPHS1", {"1", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8"});
  show(2);
  const std::vector<Point> points = plotted();
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front(), (Point{74, 185}));
  EXPECT_EQ(points[4], (Point{352, 110}));
  EXPECT_EQ(points.back(), (Point{629, 35}));
  const int xs[] = {74, 144, 213, 282, 352, 421, 490, 560, 629};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].first, xs[i]);
    if (i > 0) {
      EXPECT_LT(points[i].second, points[i - 1].second);
    }
  }
  EXPECT_EQ(cells(25, 13, 7), "+1.0000");
  EXPECT_EQ(cells(4, 13, 7), "+1.8000");
}

TEST_F(GraphTest, MaximumBeyondTheMaskOverflowsExceptOnTheWideOutputWeight) {
  struct Case {
    int graph;
    const char* file;
    const char* maximum;
  };
  for (const Case& c : {Case{2, "GRAPHS1", "%+10.0000"}, Case{4, "GRAPHS3", "+10.0000"}}) {
    writeLines(c.file, {"1", "10", "2"});
    show(c.graph);
    EXPECT_EQ(cells(4, 13, static_cast<int>(std::string(c.maximum).size())), c.maximum) << c.graph;
    EXPECT_EQ(shown().text(4, 13 + static_cast<int>(std::string(c.maximum).size())), std::nullopt) << c.graph;
  }
}

TEST_F(GraphTest, FlatHistoryLiesOnTheMiddleLine) {
  writeLines("GRAPHS2", {".5", ".5", ".5", ".5"});
  show(3);
  EXPECT_EQ(plotted(), (std::vector<Point>{{161, 110}, {317, 110}, {473, 110}, {629, 110}}));
  EXPECT_EQ(cells(25, 13, 7), "+0.5000");
  EXPECT_EQ(cells(4, 13, 7), "+0.5000");
}

TEST_F(GraphTest, FewerThanThreeNumbersShowTheEmptyNotice) {
  struct Case {
    int graph;
    const char* file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{2, "GRAPHS1", {}}, {2, "GRAPHS1", {"1"}}, {2, "GRAPHS1", {"1", "2"}}, {1, "ERRFUNC", {"0", ".5"}}};
  for (const Case& c : cases) {
    writeLines(c.file, c.lines);
    device.type(" ");  // not discarded: it closes the notice
    showHistoryGraph(tutor, c.graph);
    EXPECT_EQ(device.keysLeft(), 0u);
    EXPECT_EQ(device.graphicsPresented(), 0) << c.lines.size();
    EXPECT_TRUE(ShellFixture::textOn(console.screen(), 13, 29, "GRAPHICS FILES ARE EMPTY."));
    EXPECT_EQ(console.screen().attribute(13, 29), whiteOnRed);
    EXPECT_EQ(console.screen().character(17, 64), box::code(box::bottomRight));
  }
}

TEST_F(GraphTest, MissingOrUnreadableFileIsAnUnexpectedCondition) {
  write("GRAPHS3", "1\r\n2\r\nseven\r\n");
  for (int graph : {3, 4}) {
    tutor.armErrorTrap(ErrorRoute::DivisionByZero);
    EXPECT_THROW(showHistoryGraph(tutor, graph), console::Failure) << graph;
    EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
    EXPECT_EQ(device.graphicsPresented(), 0);
  }
}

TEST_F(GraphTest, NoGraphicsShowsTheAdapterAbsentScreen) {
  writeLines("GRAPHS1", {"1", "2", "3"});
  device.setGraphics(false);
  try {
    showHistoryGraph(tutor, 2);
    FAIL() << "the graph was drawn without graphics";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(tutor.errorTrap, ErrorRoute::NoColorGraphics);
    device.type(" ");
    EXPECT_THROW(recover(tutor, failure), GoToMainMenu);
  }
  EXPECT_TRUE(ShellFixture::textOn(console.screen(), 12, 26, "COLOR GRAPHICS ADAPTER ABSENT"));
  EXPECT_TRUE(ShellFixture::textOn(console.screen(), 14, 31, "OPERATION TERMINATED"));
}

class GraphMenuTest : public GraphTest {};

TEST_F(GraphMenuTest, FewerThanFiveCyclesShowTheUnavailableNotice) {
  console.setColours(15, 1, 1);
  drawTitle(console);
  tutor.counters.trainingCycle = 4;
  tutor.armErrorTrap(ErrorRoute::DivisionByZero);
  device.type(" ");
  EXPECT_THROW(graphMenu(tutor), GoToMainMenu);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
  EXPECT_EQ(device.keysLeft(), 0u);
  const console::TextScreen& screen = console.screen();
  EXPECT_TRUE(ShellFixture::textOn(screen, 12, 23, "GRAPHICAL FUNCTIONS UNAVAILABLE UNTIL"));
  EXPECT_TRUE(ShellFixture::textOn(screen, 14, 23, " AFTER AT LEAST FIVE TRAINING CYCLES"));
  EXPECT_TRUE(ShellFixture::attributeOver(screen, 9, 18, 17, 64, whiteOnRed));
  EXPECT_TRUE(ShellFixture::attributeOver(screen, 5, 1, 8, 80, whiteOnBlue));
  EXPECT_TRUE(ShellFixture::blankOver(screen, 5, 1, 8, 80));
  EXPECT_TRUE(ShellFixture::textOn(screen, 1, 38, "DENDRA"));
}

TEST_F(GraphMenuTest, FiveCyclesShowTheMenuAndEscapeLeavesIt) {
  tutor.counters.trainingCycle = 5;
  device.type("5").keyAfterPolls(Key::ordinary('7'), 1).keyAfterPolls(Key::extended(59), 1).keyAfterPolls(
      Key::ordinary(escape), 1);
  EXPECT_THROW(graphMenu(tutor), GoToMainMenu);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(device.graphicsPresented(), 0) << "a typed-ahead 5 was acted on";
  const console::TextScreen& screen = console.screen();
  const struct {
    int row;
    const char* text;
  } texts[] = {{7, "GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA"},
               {12, "[1] VIEW GRAPH OF AVERAGE ERROR"},
               {14, "[2] VIEW GRAPH OF INPUT LAYER WEIGHT (1,1)"},
               {16, "[3] VIEW GRAPH OF MIDDLE NEURON (1) TRANSFER VALUE"},
               {18, "[4] VIEW GRAPH OF OUTPUT LAYER WEIGHT (1,1)"},
               {20, "[5] VIEW GRAPH OF OUTPUT NEURON (1) TRANSFER VALUE"}};
  for (const auto& t : texts) EXPECT_TRUE(ShellFixture::textOn(screen, t.row, 17, t.text));
  EXPECT_EQ(screen.character(9, 1), box::code(box::teeRight));
  EXPECT_EQ(screen.character(9, 80), box::code(box::teeLeft));
  EXPECT_EQ(screen.character(23, 40), box::code(box::horizontal));
  EXPECT_TRUE(ShellFixture::attributeOver(screen, 5, 1, 23, 80, whiteOnRed));
  EXPECT_TRUE(ShellFixture::attributeOver(screen, 1, 1, 4, 80, whiteOnBlue));
}

TEST_F(GraphMenuTest, AGraphReturnsToTheMenuAndItsClosingKeyGoesNoFurther) {
  tutor.counters.trainingCycle = 5;
  writeLines("GRAPHS1", {"1", "2", "3"});
  // "3" closes the graph; passed on, it would open graph 3, whose file is missing.
  device.keyAfterPolls(Key::ordinary('2'), 1)
      .keyAfterPolls(Key::ordinary('3'), 1)
      .keyAfterPolls(Key::ordinary(escape), 1);
  EXPECT_THROW(graphMenu(tutor), GoToMainMenu);
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(device.graphicsPresented(), 2);  // entered blank, then drawn whole
  EXPECT_EQ(shown().text(25, 78), std::optional<std::uint8_t>('3'));
  EXPECT_TRUE(ShellFixture::textOn(console.screen(), 7, 17, "GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA"));
}

TEST_F(GraphMenuTest, AMissingHistoryFileIsAnUnexpectedCondition) {
  tutor.counters.trainingCycle = 5;
  device.keyAfterPolls(Key::ordinary('1'), 1);
  EXPECT_THROW(graphMenu(tutor), console::Failure);
  EXPECT_EQ(tutor.errorTrap, ErrorRoute::UnexpectedCondition);
}

}  // namespace
}  // namespace tutor::testing
