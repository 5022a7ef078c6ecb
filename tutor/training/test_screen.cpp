#include "tutor/training/test_screen.h"

#include <string>
#include <string_view>

#include "tutor/model/network.h"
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
  printAt(console, 9, 18, "\xDA" + std::string(45, '\xC4') + "\xBF");
  for (int row = 10; row <= 18; ++row) {
    printAt(console, row, 18, "\xB3");
    printAt(console, row, 64, "\xB3");
  }
  printAt(console, 19, 18, "\xC0" + std::string(45, '\xC4') + "\xD9");
}

}  // namespace

int quizAnswer(const Network& n, float blue, float red, float yellow) {
  const Vector<inputCount> quizInput = {0, blue, red, yellow, 1};
  Vector<middleCount - 1> quizMiddleSum{};
  Vector<middleCount> quizMiddleTransfer{};
  Vector<outputCount> quizOutputSum{};
  Vector<outputCount> quizOutputTransfer{};

  for (int m = 1; m <= middleCount - 1; ++m) {
    quizMiddleSum[m] = 0;
    for (int i = 1; i <= inputCount; ++i) {
      const double previous = static_cast<double>(n.inputLayerWeight[i][m]) - n.inputLayerChange[i][m];
      quizMiddleSum[m] = storeSingle(previous * quizInput[i] + quizMiddleSum[m], "quiz middleSum");
    }
    quizMiddleTransfer[m] = transfer(quizMiddleSum[m]);
  }
  quizMiddleTransfer[middleCount] = 1;

  for (int o = 1; o <= outputCount; ++o) {
    quizOutputSum[o] = 0;
    for (int m = 1; m <= middleCount; ++m) {
      const double previous = static_cast<double>(n.outputLayerWeight[m][o]) - n.outputLayerChange[m][o];
      quizOutputSum[o] = storeSingle(previous * quizMiddleTransfer[m] + quizOutputSum[o], "quiz outputSum");
    }
    quizOutputTransfer[o] = transfer(quizOutputSum[o]);
  }
  return winningOutput(quizOutputTransfer);
}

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
}

}  // namespace tutor
