#include "tutor/training/test_screen.h"

#include <string>
#include <string_view>

#include "tutor/model/patterns.h"
#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

struct Question {
  int row;
  std::string_view sentence;
  float blue, red, yellow;
  int rightAnswer;  // output neuron
};

constexpr Question questions[] = {
    {11, "Blue by itself gives ", 1, 0, 0, 1},
    {12, "Red by itself gives ", 0, 1, 0, 2},
    {13, "Yellow by itself gives ", 0, 0, 1, 3},
    {14, "Blue plus red gives ", 1, 1, 0, 4},
    {15, "Blue plus yellow gives ", 1, 0, 1, 5},
    {16, "Red plus yellow gives ", 0, 1, 1, 6},
    {17, "Blue plus red plus yellow gives ", 1, 1, 1, 7},
};

void drawQuizBox(console::Console& console) {
  console.setColours(15, 4, 1);
  clearPanel(console);
  drawPanelFrame(console);
  console.setColours(0, 7, 1);
  for (int row = 9; row <= 18; ++row) printAt(console, row, 19, std::string(45, ' '));
  printAt(console, 9, 18, box::thinTopLeft + std::string(45, box::thinHorizontal) + box::thinTopRight);
  for (int row = 10; row <= 18; ++row) {
    printAt(console, row, 18, box::thinVertical);
    printAt(console, row, 64, box::thinVertical);
  }
  printAt(console, 19, 18, box::thinBottomLeft + std::string(45, box::thinHorizontal) + box::thinBottomRight);
}

}  // namespace

void testScreen(Tutor& tutor) {
  console::Console& console = tutor.console;
  drawQuizBox(console);

  float score = 0;
  for (const Question& q : questions) {
    printAt(console, q.row, 22, q.sentence);
    const int answer = quizAnswer(tutor.network, q.blue, q.red, q.yellow);
    console.printText(outputNeurons[answer].testWord);
    console.printText(".");
    if (answer == q.rightAnswer) {
      score = storeSingle(static_cast<double>(score) + 1, "score");
      console.setColours(4, 7, 1);
      printAt(console, q.row, 20, "\xFB");
      console.setColours(0, 7);
    }
  }

  console.setColours(15, 4, 1);
  printAt(console, 7, 34, "SCORE = ");
  console.printNumber(score);
  console.printText("/ 7");

  console.setColours(31, 4, 1);
  printAt(console, 21, 35, "HOW AM I DOING?");

  console.flushKeys();
  console.waitAnyKey();
  returnToMainMenu();
}

}  // namespace tutor
