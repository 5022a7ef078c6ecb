// dendra in a real terminal: what its screens show where and in which colours, the state
// files it keeps, and how it gives the terminal back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tmux_session.h"

namespace e2e {
namespace {

// The 256-colour palette entry (cube or grey ramp) nearest to each PC colour 0 to 15, which
// is how the device shows them in a 256-colour terminal.
constexpr std::array<int, 16> paletteEntry = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
Colour pc(int colour) { return Colour::indexed(paletteEntry[static_cast<std::size_t>(colour)]); }

constexpr int blue = 1, red = 4, white = 7, brightWhite = 15;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The lines of a file whose every line ends in CR LF; nullopt when one does not.
std::optional<std::vector<std::string>> crlfLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string repeated(std::string_view glyph, int times) {
  std::string line;
  for (int i = 0; i < times; ++i) line += glyph;
  return line;
}

int glyphCount(std::string_view utf8) {
  int count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

constexpr std::array<const char*, 5> historyFiles = {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"};

// A colour-test question as the quiz asks it.
struct Question {
  int row;
  std::string_view sentence;
  std::string_view rightAnswer;
};
constexpr Question questions[] = {
    {11, "Blue by itself gives ", "blue"},        {12, "Red by itself gives ", "red"},
    {13, "Yellow by itself gives ", "yellow"},    {14, "Blue plus red gives ", "violet"},
    {15, "Blue plus yellow gives ", "green"},     {16, "Red plus yellow gives ", "orange"},
    {17, "Blue plus red plus yellow gives ", "brown"},
};
constexpr std::string_view testWords[] = {"blue", "red", "yellow", "violet", "green", "orange", "brown"};

class Dendra : public ::testing::Test {
 protected:
  TmuxSession& session() { return *session_; }
  const std::filesystem::path& folder() { return session_->folder(); }

  // A session whose folder can be filled before start().
  void prepare(SessionOptions options = {}) { session_ = std::make_unique<TmuxSession>(std::move(options)); }
  void start(const std::vector<std::string>& arguments = {}) { session_->start(DENDRA_BINARY, arguments); }

  void startAtVersionScreen(const std::vector<std::string>& arguments = {}) {
    if (!session_) prepare();
    start(arguments);
    ASSERT_TRUE(session().waitForText("Version 1.0")) << session().dump();
  }
  void startAtMainMenu(const std::vector<std::string>& arguments = {}) {
    ASSERT_NO_FATAL_FAILURE(startAtVersionScreen(arguments));
    session().sendKeys({"Enter"});
    ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  }
  // Dismisses the screen that shows `shown` with a key; the menu must stand again.
  void backToMenu(std::string_view shown) {
    session().sendKeys({"Space"});
    ASSERT_TRUE(session().waitForTextGone(shown)) << session().dump();
    ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  }
  std::string file(std::string_view name) { return readFile(folder() / name); }
  // Waits until `text` stands at (row, column); for texts that other screens hold elsewhere.
  bool waitForTextAt(int row, int column, std::string_view text) {
    return session().waitUntil([&](const PaneCapture& pane) {
      return pane.text(row, column, column + glyphCount(text) - 1) == text;
    });
  }

  // Every cell of `text` at (row, column), in foreground on background.
  static void expectText(const PaneCapture& pane, int row, int column, std::string_view text, int foreground,
                         int background, bool blink = false) {
    SCOPED_TRACE(std::string(text));
    const int length = glyphCount(text);
    EXPECT_EQ(pane.text(row, column, column + length - 1), text) << pane.text();
    for (int i = 0; i < length; ++i) {
      const Cell& cell = pane.at(row, column + i);
      EXPECT_EQ(cell.foreground, pc(foreground)) << "column " << column + i << ": " << describe(cell.foreground);
      EXPECT_EQ(cell.background, pc(background)) << "column " << column + i << ": " << describe(cell.background);
      EXPECT_EQ(cell.blink, blink) << "column " << column + i;
    }
  }

  // The quiz as it must stand for any weights: each sentence finished with one test word
  // and a full stop, a red tick exactly where the word is right, and the ticks as the score.
  // Returns the answers.
  static std::vector<std::string> readQuiz(const PaneCapture& pane) {
    std::vector<std::string> answers;
    int ticks = 0;
    for (const Question& q : questions) {
      SCOPED_TRACE(std::string(q.sentence));
      const int end = 22 + static_cast<int>(q.sentence.size());
      EXPECT_EQ(pane.text(q.row, 22, end - 1), q.sentence);
      std::string answer;
      for (std::string_view word : testWords) {
        if (pane.text(q.row, end, end + static_cast<int>(word.size())) == std::string(word) + ".") answer = word;
      }
      EXPECT_FALSE(answer.empty()) << pane.text(q.row);
      answers.push_back(answer);
      const bool right = answer == q.rightAnswer;
      ticks += right;
      EXPECT_EQ(pane.at(q.row, 20).glyph, right ? "√" : " ");
      if (right) {
        EXPECT_EQ(pane.at(q.row, 20).foreground, pc(red));
        EXPECT_EQ(pane.at(q.row, 20).background, pc(white));
      }
      EXPECT_EQ(pane.at(q.row, 22).foreground, pc(0));
      EXPECT_EQ(pane.at(q.row, 22).background, pc(white));
    }
    expectText(pane, 7, 34, "SCORE =  " + std::to_string(ticks) + " / 7", brightWhite, red);
    expectText(pane, 21, 35, "HOW AM I DOING?", brightWhite, red, true);
    EXPECT_EQ(pane.text(9, 18, 18) + pane.text(9, 64, 64) + pane.text(19, 18, 18) + pane.text(19, 64, 64), "┌┐└┘");
    return answers;
  }

  void expectTerminalGivenBack() {
    const TerminalModes modes = session().modes();
    EXPECT_FALSE(modes.alternateScreen);
    EXPECT_TRUE(modes.cursorVisible);
  }

  std::unique_ptr<TmuxSession> session_;
  std::filesystem::path first_;  // a folder that outlives the sessions
};

TEST_F(Dendra, FirstStartCreatesTheStateFilesAndShowsTheVersionScreen) {
  ASSERT_NO_FATAL_FAILURE(startAtVersionScreen());
  const PaneCapture pane = session().capture();
  expectText(pane, 9, 36, "Version 1.0", brightWhite, red);
  expectText(pane, 7, 38, "DENDRA", brightWhite, red);
  EXPECT_EQ(pane.text(5, 18, 63), "╔" + repeated("═", 44) + "╗");
  EXPECT_EQ(pane.at(19, 18).glyph, "╚");
  EXPECT_EQ(pane.at(19, 63).glyph, "╝");
  EXPECT_EQ(pane.at(12, 18).glyph, "║");
  EXPECT_EQ(pane.at(12, 63).glyph, "║");
  EXPECT_EQ(pane.text(11, 28, 53), repeated("─", 26));
  // The box on an all-blue screen.
  for (const auto& [row, column] : {std::pair{1, 1}, std::pair{12, 17}, std::pair{12, 64}, std::pair{25, 80}}) {
    EXPECT_EQ(pane.at(row, column).background, pc(blue)) << row << "," << column;
  }
  EXPECT_EQ(pane.at(12, 30).background, pc(red));
  EXPECT_FALSE(session().modes().cursorVisible);

  EXPECT_EQ(file("STATUS"), "0,0,0,0,0,0,0\r\n");
  const auto weights = crlfLines(file("WEIGHTS"));
  ASSERT_TRUE(weights.has_value()) << "a line of WEIGHTS does not end in CR LF";
  ASSERT_EQ(weights->size(), 62u);
  for (const std::string& line : *weights) {
    SCOPED_TRACE(line);
    char* end = nullptr;
    const double weight = std::strtod(line.c_str(), &end);
    EXPECT_EQ(*end, '\0');
    EXPECT_GE(weight, -1.0);
    EXPECT_LT(weight, 1.0);
    EXPECT_FALSE(line.starts_with("0.") || line.starts_with("-0.") || line.find(' ') != std::string::npos);
  }
  for (const char* name : historyFiles) {
    EXPECT_TRUE(std::filesystem::exists(folder() / name)) << name;
    EXPECT_EQ(file(name), "") << name;
  }
}

TEST_F(Dendra, MenuAndPagesInTheirPlacesThenExitGivesTheTerminalBack) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  PaneCapture pane = session().capture();
  struct Text {
    int row, column;
    std::string_view text;
  };
  const Text menu[] = {
      {7, 26, "MAIN MENU - PRESS INDICATED KEY"},
      {12, 8, "[1]  GETTING STARTED"},      {12, 47, "[6]  SAVE TRAINED WEIGHTS"},
      {14, 8, "[2]  TRAIN NETWORK"},        {14, 47, "[7]  LOAD TRAINED WEIGHTS"},
      {16, 8, "[3]  TEST NETWORK"},         {16, 47, "[8]  LOAD STANDARD WEIGHTS"},
      {18, 8, "[4]  NUMERICAL ANALYSIS"},   {18, 47, "[9]  RANDOMIZE WEIGHTS"},
      {20, 8, "[5]  GRAPHICAL ANALYSIS"},   {20, 47, "[X]  EXIT PROGRAM"},
  };
  for (const Text& t : menu) expectText(pane, t.row, t.column, t.text, brightWhite, red);
  // Title band in bright white on blue over rows 1 to 4, its notice from column 5.
  expectText(pane, 1, 38, "DENDRA", brightWhite, blue);
  EXPECT_NE(pane.at(3, 5).glyph, " ");
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(pane.at(row, 1).background, pc(blue)) << "row " << row;
  // Frame, divider on row 9 and the column divider in column 40.
  const std::pair<std::pair<int, int>, const char*> frame[] = {
      {{5, 1}, "╔"},  {{5, 80}, "╗"},  {{23, 1}, "╚"}, {{23, 80}, "╝"}, {{9, 1}, "╠"},  {{9, 80}, "╣"},
      {{9, 40}, "╦"}, {{23, 40}, "╩"}, {{15, 40}, "║"}, {{7, 1}, "║"},  {{7, 80}, "║"}, {{9, 39}, "═"},
      {{9, 41}, "═"}, {{23, 39}, "═"}, {{5, 40}, "═"}, {{7, 60}, " "},
  };
  for (const auto& [at, glyph] : frame) {
    EXPECT_EQ(pane.at(at.first, at.second).glyph, glyph) << at.first << "," << at.second;
    EXPECT_EQ(pane.at(at.first, at.second).background, pc(red)) << at.first << "," << at.second;
  }
  EXPECT_EQ(pane.at(24, 1).background, pc(blue));
  EXPECT_EQ(pane.at(25, 80).background, pc(blue));

  session().sendKeys({"1"});
  struct Page {
    int titleColumn;
    std::string_view title;
    std::string_view firstLine;  // row 11, from column 8
  };
  const Page pages[] = {
      {35, "INTRODUCTION", "CONGRATULATIONS!!!   You are the proud  parent  of  a baby  neural"},
      {36, "WHO CARES?", "The  neural  network  is  the  fundamental  building block of true"},
      {33, "USING THIS PROGRAM", "The most important step in understanding what neural networks  are"},
      {30, "LEARNING THE ALGORITHM", "Once you believe that neural networks actually learn,  the rest is"},
  };
  for (const Page& page : pages) {
    ASSERT_TRUE(session().waitForText(page.title)) << session().dump();
    pane = session().capture();
    expectText(pane, 7, page.titleColumn, page.title, brightWhite, red);
    expectText(pane, 11, 8, page.firstLine, brightWhite, red);
    EXPECT_EQ(pane.text(11, 1, 7), "║      ");
    EXPECT_EQ(pane.at(9, 1).glyph + pane.at(9, 80).glyph, "╠╣");
    EXPECT_EQ(pane.at(24, 1).background, pc(blue));
    session().sendKeys({"Space"});
    ASSERT_TRUE(session().waitForTextGone(page.title)) << session().dump();
  }
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();

  session().sendKeys({"x"});
  ASSERT_TRUE(session().waitForText("is a product of")) << session().dump();
  pane = session().capture();
  expectText(pane, 9, 34, "is a product of", brightWhite, red);
  expectText(pane, 7, 38, "DENDRA", brightWhite, red);
  EXPECT_EQ(pane.at(5, 18).glyph + pane.at(5, 63).glyph + pane.at(19, 18).glyph + pane.at(19, 63).glyph, "╔╗╚╝");
  EXPECT_FALSE(session().exited());
  session().sendKeys({"Enter"});
  EXPECT_EQ(session().waitForExit(), 0) << session().dump();
  expectTerminalGivenBack();
}

TEST_F(Dendra, SignalsGiveTheTerminalBack) {
  for (const int signal : {SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(signal == SIGHUP ? "SIGHUP" : "SIGSEGV");
    session_.reset();
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
    ASSERT_TRUE(session().modes().alternateScreen);
    session().signalProgram(signal);
    EXPECT_EQ(session().waitForExit(), 128 + signal) << session().dump();
    expectTerminalGivenBack();
    EXPECT_EQ(session().display("#{keypad_cursor_flag}"), "0");
  }
}

TEST_F(Dendra, SmallTerminalShowsTheNeededSizeAndTheMenuReturnsCentred) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().resize(60, 20);
  ASSERT_TRUE(session().waitForText("Terminal too small: 60 x 20")) << session().dump();
  EXPECT_TRUE(session().capture().contains("Make it at least 80 x 25"));

  session().resize(100, 30);
  // The repaint reaches the pane in pieces: wait for its last cell too.
  ASSERT_TRUE(session().waitUntil([](const PaneCapture& shown) {
    return shown.contains("MAIN MENU - PRESS INDICATED KEY") && shown.at(30, 100).background == pc(blue);
  })) << session().dump();
  const PaneCapture pane = session().capture();
  // 80 x 25 in 100 x 30: 10 columns and 2 rows before it.
  expectText(pane, 9, 36, "MAIN MENU - PRESS INDICATED KEY", brightWhite, red);
  EXPECT_EQ(pane.at(7, 11).glyph, "╔");
  EXPECT_EQ(pane.at(25, 90).glyph, "╝");
  EXPECT_EQ(pane.at(11, 50).glyph, "╦");
  EXPECT_FALSE(pane.contains("too small"));
  // The surround in the border colour, blue.
  EXPECT_EQ(pane.at(1, 1).background, pc(blue));
  EXPECT_EQ(pane.at(15, 10).background, pc(blue));
  EXPECT_EQ(pane.at(30, 100).background, pc(blue));
  EXPECT_EQ(pane.at(15, 91).background, pc(blue));
  // The menu still answers.
  session().sendKeys({"x"});
  EXPECT_TRUE(session().waitForText("is a product of")) << session().dump();
}

TEST_F(Dendra, StatusTooShortShowsUnexpectedConditionThenTheMenu) {
  prepare();
  writeFile(folder() / "STATUS", "1,2,3\r\n");
  std::string weights;
  for (int i = 0; i < 62; ++i) weights += ".5\r\n";
  writeFile(folder() / "WEIGHTS", weights);
  for (const char* name : historyFiles) writeFile(folder() / name, "");
  start();
  ASSERT_TRUE(session().waitForText("UNEXPECTED CONDITION")) << session().dump();
  const PaneCapture pane = session().capture();
  expectText(pane, 12, 31, "UNEXPECTED CONDITION", brightWhite, red);
  expectText(pane, 14, 31, "OPERATION TERMINATED", brightWhite, red);
  EXPECT_EQ(pane.at(9, 18).glyph + pane.at(9, 64).glyph + pane.at(17, 18).glyph + pane.at(17, 64).glyph, "╔╗╚╝");
  expectText(pane, 1, 38, "DENDRA", brightWhite, blue);
  EXPECT_FALSE(pane.contains("Version 1.0"));
  ASSERT_NO_FATAL_FAILURE(backToMenu("OPERATION TERMINATED"));
  // The files are kept as they were, not reset.
  EXPECT_EQ(file("STATUS"), "1,2,3\r\n");
  EXPECT_EQ(file("WEIGHTS"), weights);
}

TEST_F(Dendra, RunAtTheCycleLimitShowsTheTrainingGridUnderTheLimitNotice) {
  prepare();
  const std::string status = "8,32001,0,7,0,.01,5\r\n";
  writeFile(folder() / "STATUS", status);
  std::string weights;
  for (int i = 0; i < 62; ++i) weights += "-.25\r\n";
  writeFile(folder() / "WEIGHTS", weights);
  for (const char* name : historyFiles) writeFile(folder() / name, "");
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());

  session().sendKeys({"2"});
  ASSERT_TRUE(session().waitForText("TRAINING TERMINATED")) << session().dump();
  const PaneCapture pane = session().capture();
  expectText(pane, 12, 25, "TRAINING CYCLES LIMITED TO 32000", brightWhite, red);
  expectText(pane, 14, 32, "TRAINING TERMINATED", brightWhite, red);
  EXPECT_EQ(pane.at(9, 18).glyph + pane.at(9, 64).glyph + pane.at(17, 18).glyph + pane.at(17, 64).glyph, "╔╗╚╝");
  // The grid and labels around the box, bright white on black.
  struct Label {
    int row, column;
    std::string_view text;
  };
  const Label labels[] = {
      {6, 9, "INPUT NEURONS"}, {6, 37, "OUTPUT NEURONS"}, {6, 59, "TARGET PATTERN"}, {8, 4, "BLUE"},
      {8, 52, "BLUE"},         {10, 5, "RED"},            {12, 2, "YELLOW"},         {14, 5, "input pattern"},
      {15, 4, "training cycle"}, {16, 4, "network output"}, {17, 3, "true this cycle"}, {18, 3, "true last cycle"},
      {18, 52, "ORANGE"},      {19, 4, " average error"}, {20, 7, "truth cycle"},    {20, 52, "BROWN"},
      {22, 24, "PRESS ANY KEY TO RETURN TO MAIN MENU"},
  };
  for (const Label& label : labels) expectText(pane, label.row, label.column, label.text, brightWhite, 0);
  EXPECT_EQ(pane.text(5, 1, 1) + pane.text(5, 8, 8) + pane.text(5, 29, 29) + pane.text(5, 80, 80), "╒╤╤╕");
  EXPECT_EQ(pane.text(7, 1, 1) + pane.text(7, 8, 8) + pane.text(7, 80, 80), "╞╪╡");
  EXPECT_EQ(pane.text(13, 1, 9), "╞══════╧═");
  EXPECT_EQ(pane.text(20, 19, 19) + pane.text(21, 58, 58) + pane.text(23, 1, 1) + pane.text(23, 80, 80), "■╧╘╛");
  expectText(pane, 1, 38, "DENDRA", brightWhite, blue);

  // The notice stands while the state is saved, and keys typed then are discarded: the
  // key that dismisses it is one typed once the save is done.
  for (int attempt = 0; attempt < 20 && session().capture().contains("TRAINING TERMINATED"); ++attempt) {
    session().sendKeys({"Space"});
    session().waitForTextGone("TRAINING TERMINATED", 250ms);
  }
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  // Saved as loaded; no pattern presented, nothing recorded.
  EXPECT_EQ(file("STATUS"), status);
  EXPECT_EQ(file("WEIGHTS"), weights);
  for (const char* name : historyFiles) EXPECT_EQ(file(name), "") << name;
}

TEST_F(Dendra, KeyTypedWithTheTrainKeyTrainsOnePatternWhichTheQuizLeavesAlone) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  const std::string startWeights = file("WEIGHTS");
  // The second key is waiting before the first pattern's poll: one pattern, then the end.
  session().sendText("2q");
  ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) { return file("STATUS") != "0,0,0,0,0,0,0\r\n"; }))
      << session().dump();
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  const std::string status = file("STATUS");
  EXPECT_TRUE(status.starts_with("1,1,0,0,") || status.starts_with("1,1,1,0,")) << status;
  EXPECT_TRUE(status.ends_with(",0,0\r\n")) << status;  // no average yet, no truth cycle
  EXPECT_NE(file("WEIGHTS"), startWeights);
  // Pattern 1 of cycle 1 records one sample per channel, the error sample 0.
  for (const char* name : historyFiles) {
    const auto lines = crlfLines(file(name));
    ASSERT_TRUE(lines.has_value()) << name;
    EXPECT_EQ(lines->size(), 1u) << name;
  }
  EXPECT_EQ(file("ERRFUNC"), "0\r\n");

  session().sendKeys({"3"});
  ASSERT_TRUE(session().waitForText("HOW AM I DOING?")) << session().dump();
  const std::vector<std::string> first = readQuiz(session().capture());
  ASSERT_NO_FATAL_FAILURE(backToMenu("HOW AM I DOING?"));
  // The quiz changes nothing: asked again, it answers the same.
  session().sendKeys({"3"});
  ASSERT_TRUE(session().waitForText("HOW AM I DOING?")) << session().dump();
  EXPECT_EQ(readQuiz(session().capture()), first);
  ASSERT_NO_FATAL_FAILURE(backToMenu("HOW AM I DOING?"));
  EXPECT_EQ(file("STATUS"), status);
}

TEST_F(Dendra, StandardWeightsAnswerEveryColourAndSaveToAWeightFile) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().sendKeys({"8"});
  ASSERT_TRUE(session().waitForText("STANDARD WEIGHTS LOADED AND")) << session().dump();
  PaneCapture pane = session().capture();
  expectText(pane, 12, 27, "STANDARD WEIGHTS LOADED AND", brightWhite, red);
  expectText(pane, 14, 27, "  GRAPHICS FILES CLEARED", brightWhite, red);
  ASSERT_NO_FATAL_FAILURE(backToMenu("STANDARD WEIGHTS LOADED AND"));
  const auto weights = crlfLines(file("WEIGHTS"));
  ASSERT_TRUE(weights.has_value());
  ASSERT_EQ(weights->size(), 62u);
  EXPECT_EQ((*weights)[0], "-.2792767");
  EXPECT_EQ((*weights)[20], "4.462227");
  EXPECT_EQ((*weights)[61], "-1.141041");
  EXPECT_EQ(file("STATUS"), "0,0,0,0,0,0,0\r\n");
  for (const char* name : historyFiles) EXPECT_EQ(file(name), "") << name;

  // The standard weights name every colour right, each by a wide margin.
  session().sendKeys({"3"});
  ASSERT_TRUE(session().waitForText("HOW AM I DOING?")) << session().dump();
  pane = session().capture();
  const std::vector<std::string> answers = readQuiz(pane);
  for (std::size_t i = 0; i < std::size(questions); ++i) EXPECT_EQ(answers[i], questions[i].rightAnswer);
  expectText(pane, 7, 34, "SCORE =  7 / 7", brightWhite, red);
  ASSERT_NO_FATAL_FAILURE(backToMenu("HOW AM I DOING?"));

  // Saved to file 3: the same 62 lines as WEIGHTS; nothing else changes.
  session().sendKeys({"6"});
  ASSERT_TRUE(session().waitForText("SAVE WHICH FILE (1 - 9)?")) << session().dump();
  expectText(session().capture(), 13, 30, "SAVE WHICH FILE (1 - 9)?", brightWhite, red);
  session().sendKeys({"3"});
  ASSERT_TRUE(session().waitForText("HAS BEEN SAVED")) << session().dump();
  expectText(session().capture(), 13, 26, "     FILE 3 HAS BEEN SAVED   ", brightWhite, red);
  EXPECT_EQ(file("WEIGHTS3"), file("WEIGHTS"));
  EXPECT_EQ(file("STATUS"), "0,0,0,0,0,0,0\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder() / "WEIGHTS0"));
  ASSERT_NO_FATAL_FAILURE(backToMenu("HAS BEEN SAVED"));
}

TEST_F(Dendra, NumericalAnalysisOpensAfterOnePatternAndShowsItsTransferValues) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().sendKeys({"4"});
  ASSERT_TRUE(session().waitForText("NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL")) << session().dump();
  PaneCapture pane = session().capture();
  expectText(pane, 12, 22, "NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL", brightWhite, red);
  expectText(pane, 14, 22, "NETWORK TRAINED ON AT LEAST ONE PATTERN", brightWhite, red);
  EXPECT_EQ(pane.at(9, 18).glyph + pane.at(9, 64).glyph + pane.at(17, 18).glyph + pane.at(17, 64).glyph, "╔╗╚╝");
  // The menu's panel has turned blue around the box; the title stays.
  for (const auto& [row, column] : {std::pair{5, 1}, std::pair{12, 17}, std::pair{23, 80}}) {
    EXPECT_EQ(pane.at(row, column).glyph, " ") << row << "," << column;
    EXPECT_EQ(pane.at(row, column).background, pc(blue)) << row << "," << column;
  }
  expectText(pane, 1, 38, "DENDRA", brightWhite, blue);
  ASSERT_NO_FATAL_FAILURE(backToMenu("NUMERICAL ANALYSIS IS UNAVAILABLE UNTIL"));

  // One pattern is training enough.
  session().sendText("2q");
  ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) { return file("STATUS") != "0,0,0,0,0,0,0\r\n"; }))
      << session().dump();
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  session().sendKeys({"4"});
  ASSERT_TRUE(session().waitForText("NUMERICAL ANALYSIS OF NETWORK")) << session().dump();
  pane = session().capture();
  struct Text {
    int row, column;
    std::string_view text;
  };
  const Text menu[] = {
      {6, 26, "NUMERICAL ANALYSIS OF NETWORK"},
      {9, 17, "[1] TRANSFER VALUES OF NEURONS"},
      {11, 17, "[2] CONNECTION WEIGHTS BETWEEN NEURONS"},
      {13, 17, "[3] CHANGES IN CONNECTION WEIGHTS"},
      {15, 17, "[4] CALCULATION OF MIDDLE NEURON TRANSFER VALUES"},
      {17, 17, "[5] CALCULATION OF OUTPUT NEURON TRANSFER VALUES"},
      {19, 17, "[6] CALCULATION OF OUTPUT LAYER WEIGHT CHANGES"},
      {21, 17, "[7] CALCULATION OF INTPUT LAYER WEIGHT CHANGES"},
  };
  for (const Text& t : menu) expectText(pane, t.row, t.column, t.text, brightWhite, red);
  EXPECT_EQ(pane.text(7, 1, 2) + pane.text(7, 79, 80), "╠══╣");
  EXPECT_EQ(pane.at(23, 1).glyph + pane.at(23, 80).glyph, "╚╝");

  session().sendKeys({"1"});
  // The menu holds the same words further right, in its fourth line.
  ASSERT_TRUE(waitForTextAt(6, 30, "NEURON TRANSFER VALUES")) << session().dump();
  pane = session().capture();
  const Text table[] = {
      {6, 30, "NEURON TRANSFER VALUES"}, {8, 5, "INPUT"}, {8, 18, "VALUE "}, {8, 31, "MIDDLE"},
      {8, 44, "VALUE "}, {8, 57, "OUTPUT"}, {8, 70, "VALUE"},
      // Pattern 1 is blue alone; the bias input and the bias middle neuron are always 1.
      {10, 6, "(1)"}, {10, 18, "1.0000"}, {11, 18, "0.0000"}, {12, 18, "0.0000"}, {13, 6, "(4)"}, {13, 18, "1.0000"},
      {15, 32, "(6)"}, {15, 44, "1.0000"}, {16, 58, "(7)"},
  };
  for (const Text& t : table) expectText(pane, t.row, t.column, t.text, brightWhite, red);
  EXPECT_EQ(pane.text(5, 1, 1) + pane.text(5, 79, 79), "╔╗");
  EXPECT_EQ(pane.text(7, 14, 14) + pane.text(9, 40, 40) + pane.text(16, 66, 66) + pane.text(17, 53, 53), "╦╬║╩");
  EXPECT_EQ(pane.text(17, 1, 1) + pane.text(17, 79, 79), "╚╝");
  EXPECT_EQ(pane.text(14, 15, 26), repeated(" ", 12));  // no fifth input
  // Column 80 is left to the title's blue.
  for (int row = 5; row <= 17; ++row) {
    EXPECT_EQ(pane.at(row, 80).glyph, " ") << "row " << row;
    EXPECT_EQ(pane.at(row, 80).background, pc(blue)) << "row " << row;
  }
  const std::string seventhOutput = pane.text(16, 70, 75);
  EXPECT_TRUE(seventhOutput.starts_with("0.") || seventhOutput == "1.0000") << seventhOutput;
  session().sendKeys({"Space"});
  ASSERT_TRUE(waitForTextAt(6, 26, "NUMERICAL ANALYSIS OF NETWORK")) << session().dump();

  // The output calculation reaches the value the table showed, from the weights before
  // the learning step.
  session().sendKeys({"5"});
  ASSERT_TRUE(session().waitForText("Which neuron (1 - 7)?")) << session().dump();
  session().sendKeys({"7"});
  ASSERT_TRUE(session().waitForText("OUTPUT NEURON (7) TRANSFER VALUE")) << session().dump();
  pane = session().capture();
  expectText(pane, 22, 38, "=  " + seventhOutput, brightWhite, red);
  expectText(pane, 13, 8, "(6)      │   1.00000000     x", brightWhite, red);
  session().sendKeys({"Space"});
  ASSERT_TRUE(session().waitForTextGone("OUTPUT NEURON (7) TRANSFER VALUE")) << session().dump();
  ASSERT_TRUE(session().waitForText("NUMERICAL ANALYSIS OF NETWORK")) << session().dump();

  session().sendKeys({"Escape"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  EXPECT_FALSE(session().capture().contains("NUMERICAL ANALYSIS OF NETWORK"));
}

// Nine cycles trained, a weight history of nine values for graph 2, the others empty.
void writeGraphFolder(const std::filesystem::path& folder) {
  writeFile(folder / "STATUS", "7,9,0,0,0,0,0\r\n");
  std::string weights;
  for (int i = 0; i < 62; ++i) weights += ".5\r\n";
  writeFile(folder / "WEIGHTS", weights);
  for (const char* name : historyFiles) writeFile(folder / name, "");
  writeFile(folder / "GRAPHS1", "1\r\n1.1\r\n1.2\r\n1.3\r\n1.4\r\n1.5\r\n1.6\r\n1.7\r\n1.8\r\n");
}

TEST_F(Dendra, WeightHistoryGraphDrawsItsScaleFrameAndPointsInBraille) {
  prepare();
  writeGraphFolder(folder());
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  const std::string notice = session().capture().text(3, 5, 76);

  session().sendKeys({"5"});
  ASSERT_TRUE(session().waitForText("GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA")) << session().dump();
  PaneCapture pane = session().capture();
  expectText(pane, 7, 17, "GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA", brightWhite, red);
  expectText(pane, 14, 17, "[2] VIEW GRAPH OF INPUT LAYER WEIGHT (1,1)", brightWhite, red);
  EXPECT_EQ(pane.at(9, 1).glyph + pane.at(9, 80).glyph, "╠╣");

  session().sendKeys({"2"});
  ASSERT_TRUE(session().waitForText("MAXIMUM = ")) << session().dump();
  pane = session().capture();
  expectText(pane, 4, 3, "MAXIMUM = +1.8000", brightWhite, 0);
  expectText(pane, 4, 55, "INPUT LAYER WEIGHT (1,1)", brightWhite, 0);
  EXPECT_EQ(pane.text(4, 20, 54), repeated(" ", 35));
  // The frame's bottom line runs along pixel row 199 between row 25's texts; a text shows
  // whole, its blanks as blanks (not as fragments of the line between its words).
  EXPECT_EQ(pane.text(25), "⣇⣀MINIMUM = +1.0000" + repeated("⣀", 46) + "CYCLES =    9⣀⣸");
  // The frame on the pane's edge, the rule on pixel row 21 (text row 3), the notice on row 2.
  EXPECT_EQ(pane.text(1), "⡏" + repeated("⠉", 78) + "⢹");
  EXPECT_EQ(pane.text(3), "⡧" + repeated("⠤", 78) + "⢼");
  EXPECT_EQ(pane.text(2, 1, 4) + pane.text(2, 80, 80), "⡇   ⢸");
  EXPECT_EQ(pane.text(2, 5, 76), notice);
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(pane.at(row, 1).glyph + pane.at(row, 80).glyph, "⡇⢸") << "row " << row;
  }
  // Nine points from (74, 185) to (629, 35), each a single dot of its cell.
  struct Dot {
    int row, column;
    const char* glyph;
  };
  const Dot dots[] = {
      {24, 10, "⠁"}, {21, 19, "⡀"}, {19, 27, "⠐"}, {17, 36, "⠁"}, {14, 45, "⡀"},
      {12, 53, "⠐"}, {10, 62, "⠁"}, {7, 71, "⡀"},  {5, 79, "⠐"},
  };
  for (int row = 5; row <= 24; ++row) {
    for (int column = 2; column <= 79; ++column) {
      std::string wanted = " ";
      for (const Dot& dot : dots) {
        if (dot.row == row && dot.column == column) wanted = dot.glyph;
      }
      EXPECT_EQ(pane.at(row, column).glyph, wanted) << row << "," << column;
    }
  }

  session().sendKeys({"Space"});
  ASSERT_TRUE(session().waitForTextGone("MAXIMUM = ")) << session().dump();
  ASSERT_TRUE(session().waitForText("GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA")) << session().dump();
  session().sendKeys({"Escape"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
}

// Esc and a digit typed in one go (or pasted) are two keys, not an F-key that the menu
// ignores: the Esc leaves the analysis menu.
TEST_F(Dendra, EscapeFollowedAtOnceByADigitIsStillEscape) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().sendText("2q");  // the analysis opens after one pattern
  ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) { return file("STATUS") != "0,0,0,0,0,0,0\r\n"; }))
      << session().dump();
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  session().sendKeys({"4"});
  ASSERT_TRUE(session().waitForText("NUMERICAL ANALYSIS OF NETWORK")) << session().dump();
  session().sendText("\x1b" "8");
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
}

// "PLEASE WAIT..." stands only while the files are read and written, too briefly for the
// pane to be caught showing it; the bytes the terminal received must hold it all the same,
// before the notice that follows it.
TEST_F(Dendra, PleaseWaitReachesTheTerminalWhileWeightFilesAreWritten) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  const std::filesystem::path output = folder().parent_path() / "terminal-output";
  session().recordOutput(output);
  struct Case {
    std::vector<std::string> keys;
    std::string_view done;
  };
  const Case cases[] = {
      {{"8"}, "STANDARD WEIGHTS LOADED AND"},
      {{"9"}, "WEIGHTS RANDOMIZED AND"},
      {{"6", "3"}, "HAS BEEN SAVED"},
      {{"7", "3"}, "TRAINED WEIGHTS FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front());
    const std::size_t from = file("../terminal-output").size();
    for (const std::string& key : c.keys) session().sendKeys({key});
    ASSERT_TRUE(session().waitForText(c.done)) << session().dump();
    ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) {
      return readFile(output).find(c.done, from) != std::string::npos;
    })) << "the recorded output never caught up";
    const std::string sent = readFile(output);
    const std::size_t notice = sent.find("PLEASE WAIT...", from);
    ASSERT_NE(notice, std::string::npos) << ::testing::PrintToString(sent.substr(from));
    EXPECT_LT(notice, sent.find(c.done, from));
    ASSERT_NO_FATAL_FAILURE(backToMenu(c.done));
  }
}

// A terminal that is too small for the moment is no missing graphics adapter: the graph
// waits behind the size notice and shows once the terminal grows.
TEST_F(Dendra, GraphAskedForWhileTheTerminalIsTooSmallShowsOnceItGrows) {
  prepare();
  writeGraphFolder(folder());
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().sendKeys({"5"});
  ASSERT_TRUE(session().waitForText("GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA")) << session().dump();
  session().resize(60, 20);
  ASSERT_TRUE(session().waitForText("Terminal too small: 60 x 20")) << session().dump();
  session().sendKeys({"2"});
  session().resize(80, 25);
  ASSERT_TRUE(session().waitForText("MAXIMUM = +1.8000")) << session().dump();
  EXPECT_FALSE(session().capture().contains("ADAPTER ABSENT"));
  EXPECT_EQ(session().capture().text(1), "⡏" + repeated("⠉", 78) + "⢹");
}

TEST_F(Dendra, GraphicsNoneMeansNoGraphicsAdapter) {
  prepare();
  writeGraphFolder(folder());
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu({"--graphics=none"}));
  session().sendKeys({"5"});
  ASSERT_TRUE(session().waitForText("GRAPHICAL ANALYSIS OF NETWORK TRAINING DATA")) << session().dump();
  session().sendKeys({"2"});
  ASSERT_TRUE(session().waitForText("COLOR GRAPHICS ADAPTER ABSENT")) << session().dump();
}

// The patterns a fresh state has been through, from the STATUS that a run saved.
int patternsTrained(const std::string& status) {
  const int patternNumber = std::stoi(status);
  const int trainingCycle = std::stoi(status.substr(status.find(',') + 1));
  return 7 * (trainingCycle - 1) + patternNumber;
}

// However long it runs, a paced run trains no more than its pace allows: counted from
// before the train key to after the state was saved, so a slow machine only helps.
TEST_F(Dendra, PacedRunTrainsNoMorePatternsThanThePaceAllows) {
  constexpr int pace = 20;
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu({"--pace", std::to_string(pace)}));
  const auto start = std::chrono::steady_clock::now();
  session().sendKeys({"2"});
  // The second cycle on the screen: at least eight patterns trained.
  ASSERT_TRUE(waitForTextAt(15, 20, " 2 ")) << session().dump();
  session().sendKeys({"q"});
  ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) { return file("STATUS") != "0,0,0,0,0,0,0\r\n"; }))
      << session().dump();
  const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - start;
  const int trained = patternsTrained(file("STATUS"));
  EXPECT_GE(trained, 8) << file("STATUS");
  EXPECT_LE(trained, pace * ran.count() + 1) << file("STATUS") << " after " << ran.count() << " s";
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
}

// A key while a paced run waits for its next pattern ends the run with the pattern on the
// screen, saved as any key's ending saves it.
TEST_F(Dendra, KeyDuringAPacedRunStopsItAndSaves) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu({"--pace", "1"}));
  session().sendKeys({"2"});
  ASSERT_TRUE(waitForTextAt(14, 20, " 2 ")) << session().dump();  // a second to the third
  session().sendKeys({"q"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  const std::string status = file("STATUS");
  EXPECT_TRUE(status.starts_with("2,1,")) << status;
  for (const char* name : historyFiles) {
    const auto lines = crlfLines(file(name));
    ASSERT_TRUE(lines.has_value()) << name;
    EXPECT_EQ(lines->size(), 1u) << name;  // cycle 1's sample, closed and complete
  }
}

// --stop-at ends a paced run by itself after the last pattern of that cycle, saved as a key
// there would save it; a run begun beyond it ends after one pattern.
TEST_F(Dendra, StopAtEndsAPacedRunAfterThatCycle) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu({"--pace", "100", "--stop-at", "3"}));
  session().sendKeys({"8"});
  ASSERT_TRUE(session().waitForText("STANDARD WEIGHTS LOADED AND")) << session().dump();
  ASSERT_NO_FATAL_FAILURE(backToMenu("STANDARD WEIGHTS LOADED AND"));
  session().sendKeys({"2"});
  // The standard weights get all seven right in cycle 1: the run's end tells of WEIGHTS0.
  ASSERT_TRUE(session().waitForText("WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0")) << session().dump();
  ASSERT_NO_FATAL_FAILURE(backToMenu("WEIGHTS SAVED AT TRUTH CYCLE IN FILE 0"));
  const std::string status = file("STATUS");
  EXPECT_EQ(status.substr(0, 8), "7,3,0,7,") << status;
  EXPECT_TRUE(status.ends_with(",1\r\n")) << status;
  for (const char* name : historyFiles) {
    const auto lines = crlfLines(file(name));
    ASSERT_TRUE(lines.has_value()) << name;
    EXPECT_EQ(lines->size(), 3u) << name;
  }
  // One pattern is over too soon to catch its screen: the saved state tells.
  session().sendKeys({"2"});
  for (int wait = 0; wait < 100 && !file("STATUS").starts_with("1,4,"); ++wait) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(file("STATUS").starts_with("1,4,")) << file("STATUS");
  EXPECT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
}

// Ctrl-C, a termination request or a hang-up while training ends the run as a key would:
// the state saved and the history agreeing with it; then dendra ends as the signal does.
TEST_F(Dendra, EndingSignalDuringTrainingSavesThenEndsAsTheSignal) {
  for (const EndingWay& way : heldEndingWays) {
    SCOPED_TRACE(way.name);
    session_.reset();
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
    session().sendKeys({"2"});
    ASSERT_TRUE(session().waitForText("PRESS ANY KEY TO RETURN TO MAIN MENU")) << session().dump();
    std::this_thread::sleep_for(200ms);
    session().deliver(way);
    EXPECT_EQ(session().waitForExit(), 128 + way.signal) << session().dump();
    expectTerminalGivenBack();
    const std::string status = file("STATUS");
    const int cycle = std::stoi(status.substr(status.find(',') + 1));
    EXPECT_GT(cycle, 0) << status;
    for (const char* name : historyFiles) {
      const auto lines = crlfLines(file(name));
      ASSERT_TRUE(lines.has_value()) << name;
      EXPECT_EQ(static_cast<int>(lines->size()), std::min(cycle, 1000)) << name;
    }
  }
}

// Ctrl-S is a key like any other: it stops the run instead of freezing the terminal.
TEST_F(Dendra, ControlSEndsTrainingAsAnyKey) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  session().sendKeys({"2"});
  ASSERT_TRUE(session().waitForText("PRESS ANY KEY TO RETURN TO MAIN MENU")) << session().dump();
  session().sendKeys({"C-s"});
  // A run that reached its truth cycle says so first.
  ASSERT_TRUE(session().waitUntil([](const PaneCapture& pane) {
    return pane.contains("MAIN MENU - PRESS INDICATED KEY") || pane.contains("WEIGHTS SAVED AT TRUTH CYCLE");
  })) << session().dump();
  if (session().capture().contains("WEIGHTS SAVED AT TRUTH CYCLE")) session().sendKeys({"Space"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  EXPECT_NE(file("STATUS"), "0,0,0,0,0,0,0\r\n");
}

// A second dendra in the folder says who works there and leaves before it takes the
// screen; the first one's lock dies with it, however it ends.
TEST_F(Dendra, SecondInstanceInTheFolderNamesTheFirstAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu());
  const pid_t first = session().programPid();
  const auto second = [&] {
    auto other = std::make_unique<TmuxSession>();
    other->start(DENDRA_BINARY, {"--dir", folder().string()});
    return other;
  };
  auto other = second();
  EXPECT_EQ(other->waitForExit(), 1) << other->dump();
  EXPECT_TRUE(other->capture().contains("dendra: this folder is in use by dendra (process " +
                                        std::to_string(first) + ")"))
      << other->dump();
  EXPECT_FALSE(other->modes().alternateScreen);
  EXPECT_TRUE(session().capture().contains("MAIN MENU - PRESS INDICATED KEY"));

  session().signalProgram(SIGKILL);
  ASSERT_TRUE(session().waitForExit().has_value());
  other = second();
  EXPECT_TRUE(other->waitForText("Version 1.0")) << other->dump();
}

// With its output sent elsewhere dendra cannot draw; the reason reaches the terminal.
TEST_F(Dendra, StopMessagesGoToTheErrorOutput) {
  prepare();
  session().start("sh", {"-c", std::string("exec '") + DENDRA_BINARY + "' > out"});
  EXPECT_EQ(session().waitForExit(), 1) << session().dump();
  EXPECT_TRUE(session().capture().contains("dendra stopped:")) << session().dump();
  EXPECT_EQ(file("out"), "");
}

// kill -9 at moments around the save that ends a run: each next start finds whole files,
// histories that agree with STATUS and no temporary left.
TEST_F(Dendra, KillNineAroundTheSaveLeavesWholeFilesThatAgree) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dendra-kills-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  first_ = pattern;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    prepare();
    ASSERT_NO_FATAL_FAILURE(startAtVersionScreen({"--dir", first_.string()}));
    const auto read = [&](std::string_view name) { return readFile(first_ / name); };
    const std::string status = read("STATUS");
    const auto weights = crlfLines(read("WEIGHTS"));
    ASSERT_TRUE(weights.has_value());
    EXPECT_EQ(weights->size(), 62u);
    const int cycle = std::stoi(status.substr(status.find(',') + 1));
    for (const char* name : historyFiles) {
      const auto lines = crlfLines(read(name));
      ASSERT_TRUE(lines.has_value()) << name;
      EXPECT_EQ(static_cast<int>(lines->size()), std::min(cycle, 1000)) << name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(first_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.starts_with(".dendra-new-") || name == ".dendra-journal") << name;
    }
    session().sendKeys({"Enter"});
    ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
    session().sendKeys({"2"});
    ASSERT_TRUE(session().waitForText("PRESS ANY KEY TO RETURN TO MAIN MENU")) << session().dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + 20 * trial));
    session().sendKeys({"Space"});
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * trial));
    session().signalProgram(SIGKILL);
    EXPECT_EQ(session().waitForExit(), 128 + SIGKILL);
  }
  std::filesystem::remove_all(first_);
}

// X at the main menu, and a key for the closing screen.
void leave(TmuxSession& session) {
  session.sendKeys({"X"});
  ASSERT_TRUE(session.waitForText("is a product of")) << session.dump();
  session.sendKeys({"Space"});
  EXPECT_EQ(session.waitForExit(), 0) << session.dump();
}

bool straceWorks() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

// A trained folder of cycle 20: its history holds the 20 lines STATUS records.
void writeTrainedState(const std::filesystem::path& folder) {
  std::string weights, history;
  for (int k = 0; k < 62; ++k) weights += ".5\r\n";
  for (int k = 0; k < 20; ++k) history += ".25\r\n";
  writeFile(folder / "STATUS", "8,20,0,0,3.5,.5,0\r\n");
  writeFile(folder / "WEIGHTS", weights);
  for (const char* name : historyFiles) writeFile(folder / name, history);
}

// After a training run: every history file holds one line per cycle STATUS records.
void expectHistoryAgreesWithStatus(const std::filesystem::path& folder) {
  const std::string status = readFile(folder / "STATUS");
  const int cycle = std::stoi(status.substr(status.find(',') + 1));
  EXPECT_GT(cycle, 0) << status;
  for (const char* name : historyFiles) {
    const auto lines = crlfLines(readFile(folder / name));
    ASSERT_TRUE(lines.has_value()) << name;
    EXPECT_EQ(static_cast<int>(lines->size()), std::min(cycle, 1000)) << name << " with STATUS " << status;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / ".dendra-journal"));
}

// Key 8 with its second rename failing (the first after the journal stands), then a
// training run. The run may never append to a history that the half-made set is still
// to replace: the failed rename is tried again, or dendra stops and its next start
// finishes the set.
TEST_F(Dendra, ARenameFailingAfterTheJournalLosesNoHistory) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  const auto train = [&](const std::filesystem::path& kept) {
    session().sendKeys({"2"});
    ASSERT_TRUE(session().waitForText("PRESS ANY KEY TO RETURN TO MAIN MENU")) << session().dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session().sendKeys({"Space"});
    // The standard weights reach their truth cycle at once, which a key dismisses.
    ASSERT_TRUE(session().waitUntil([](const PaneCapture& pane) {
      return pane.contains("MAIN MENU - PRESS INDICATED KEY") || pane.contains("WEIGHTS SAVED AT TRUTH CYCLE");
    })) << session().dump();
    if (session().capture().contains("WEIGHTS SAVED AT TRUTH CYCLE")) session().sendKeys({"Space"});
    ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
    ASSERT_NO_FATAL_FAILURE(leave(session()));
    expectHistoryAgreesWithStatus(kept);
  };
  // The leak checker of a sanitizer build refuses to run under a tracer.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  SessionOptions traced;
  traced.environment = {{"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"}};
  for (const char* when : {"2", "2+"}) {
    SCOPED_TRACE(when);
    prepare(traced);
    writeTrainedState(folder());
    session().start("strace", {"-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                               std::string("inject=rename:error=EIO:when=") + when, DENDRA_BINARY});
    ASSERT_TRUE(session().waitForText("Version 1.0")) << session().dump();
    session().sendKeys({"Enter"});
    ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
    session().sendKeys({"8"});
    if (std::string_view(when) == "2") {
      // Tried again, the rename goes through.
      ASSERT_TRUE(session().waitForText("STANDARD WEIGHTS LOADED AND")) << session().dump();
      ASSERT_NO_FATAL_FAILURE(backToMenu("STANDARD WEIGHTS LOADED AND"));
    } else {
      EXPECT_EQ(session().waitForExit(), 1) << session().dump();
      EXPECT_TRUE(session().capture().contains("dendra stopped: a save could not be finished")) << session().dump();
      expectTerminalGivenBack();
      // The next start finishes the set before it reads anything.
      const std::filesystem::path kept = folder();
      std::unique_ptr<TmuxSession> first = std::move(session_);
      prepare();
      session().start(DENDRA_BINARY, {"--dir", kept.string()});
      ASSERT_TRUE(session().waitForText("Version 1.0")) << session().dump();
      EXPECT_EQ(readFile(kept / "STATUS"), "0,0,0,0,0,0,0\r\n");
      for (const char* name : historyFiles) EXPECT_EQ(readFile(kept / name), "") << name;
      session().sendKeys({"Enter"});
      ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
      ASSERT_NO_FATAL_FAILURE(train(kept));
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(train(folder()));
  }
}

// A class's shared folder of a trained network, which the user may not write: every screen
// that only reads works, and a key that would write says the folder is read-only.
TEST_F(Dendra, AReadOnlyFolderShowsTheQuizAndSaysWhyItCannotSave) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dendra-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  first_ = pattern;
  prepare();
  ASSERT_NO_FATAL_FAILURE(startAtMainMenu({"--dir", first_.string()}));
  session().sendKeys({"8"});
  ASSERT_TRUE(session().waitForText("STANDARD WEIGHTS LOADED AND")) << session().dump();
  ASSERT_NO_FATAL_FAILURE(backToMenu("STANDARD WEIGHTS LOADED AND"));
  ASSERT_NO_FATAL_FAILURE(leave(session()));
  std::map<std::string, std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(first_))
    saved[entry.path().filename().string()] = readFile(entry.path());

  // Root writes any folder whatever its mode: for root the folder is a read-only mount.
  prepare();
  if (::geteuid() == 0) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace for a read-only folder";
    session().start("unshare", {"-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && cd \"$0\" && exec \"$1\"",
                                first_.string(), DENDRA_BINARY});
  } else {
    std::filesystem::permissions(first_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    start({"--dir", first_.string()});
  }
  ASSERT_TRUE(session().waitForText("Version 1.0")) << session().dump();
  session().sendKeys({"Enter"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();

  session().sendKeys({"3"});
  ASSERT_TRUE(session().waitForText("HOW AM I DOING?")) << session().dump();
  const std::vector<std::string> answers = readQuiz(session().capture());
  for (std::size_t i = 0; i < std::size(questions); ++i) EXPECT_EQ(answers[i], questions[i].rightAnswer);
  ASSERT_NO_FATAL_FAILURE(backToMenu("HOW AM I DOING?"));

  const auto saysReadOnly = [&] {
    ASSERT_TRUE(session().waitForText("THE FOLDER IS READ-ONLY")) << session().dump();
    const PaneCapture pane = session().capture();
    expectText(pane, 12, 31, "UNEXPECTED CONDITION", brightWhite, red);
    expectText(pane, 14, 31, "OPERATION TERMINATED", brightWhite, red);
    expectText(pane, 16, 30, "THE FOLDER IS READ-ONLY", brightWhite, red);
    ASSERT_NO_FATAL_FAILURE(backToMenu("THE FOLDER IS READ-ONLY"));
  };
  session().sendKeys({"6"});
  ASSERT_TRUE(session().waitForText("SAVE WHICH FILE (1 - 9)?")) << session().dump();
  session().sendKeys({"3"});
  ASSERT_NO_FATAL_FAILURE(saysReadOnly());
  session().sendKeys({"2"});
  ASSERT_NO_FATAL_FAILURE(saysReadOnly());
  session().sendKeys({"9"});
  ASSERT_NO_FATAL_FAILURE(saysReadOnly());
  // The analysis opens after the run that could not start, on what it loaded.
  session().sendKeys({"4"});
  ASSERT_TRUE(session().waitForText("NUMERICAL ANALYSIS OF NETWORK")) << session().dump();
  session().sendKeys({"Escape"});
  ASSERT_TRUE(session().waitForText("MAIN MENU - PRESS INDICATED KEY")) << session().dump();
  ASSERT_NO_FATAL_FAILURE(leave(session()));

  std::filesystem::permissions(first_, std::filesystem::perms::owner_all);
  std::map<std::string, std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(first_))
    after[entry.path().filename().string()] = readFile(entry.path());
  EXPECT_EQ(after, saved);
  std::filesystem::remove_all(first_);
}

}  // namespace
}  // namespace e2e
