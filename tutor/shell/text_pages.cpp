#include "tutor/shell/text_pages.h"

#include <span>
#include <string>

#include "tutor/screen_base/frame.h"

namespace tutor {

namespace {

constexpr std::string_view introductionBody[] = {
    "       CONGRATULATIONS!!!   You are the proud  parent  of  a baby  neural",
    "       network.  This cute little tyke is thrilled  to be here and  wants",
    "       to  start  learning things right away.    So what shall you  teach",
    "       him?   Well, what's the first thing that any  young artist  learns",
    "       as  soon  as he is old  enough to grab a crayon and scrawl  busily",
    "       on the kitchen wall?   That's it!   You'll  teach your  ragamuffin",
    "       the rainbow  that lies  in the primary colors.   Watch  his little",
    "       neurons  struggle  dauntlessly  as  slowly but surely  he  masters",
    "       this first of many lessons to come!  Quiz him occasionally  to see",
    "       how  much  he  has  learned.   And don't forget to praise  him for",
    "       working so hard!",
};

constexpr std::string_view whoCaresBody[] = {
    "       The  neural  network  is  the  fundamental  building block of true",
    "       machine   intelligence,   and  will  someday  allow  computers  to",
    "       understand  human speech and recognize visual images.  The purpose",
    "       of this program is  to  demonstrate  on  an intuitively satisfying",
    "       level the ability of a simple neural network to learn to recognize",
    "       patterns, and to illustrate the underlying mathematical  algorithm",
    "       in a manner which can be easily understood, or at least memorized,",
    "       by non-mathematicians.  While the task of learning the results  of",
    "       the  primary  color  combinations  appears to be trivial, its true",
    "       significance is that neural networks  can  detect  patterns  which",
    "       may or may not be obvious in many different kinds of data.        ",
    // 73 blanks: erases nothing but the red panel on row 22.
    "                                                                         ",
};

constexpr std::string_view usingBody[] = {
    "       The most important step in understanding what neural networks  are",
    "       and  how they work is to convince yourself by personal observation",
    "       that they actually learn.  You can accomplish  this  by  exploring",
    "       the  menu  selections  of this program.  Randomize the weights and",
    "       test the network to see how much it knows.  Train  it  for  a  few",
    "       cycles  and test it again.  Then train it for a few hundred cycles",
    "       and test it once more.  Interrupt the  training  periodically  and",
    "       view  the  numerical and graphical analysis screens to observe the",
    "       changes  occurring  within  the  network.  Load  and  observe  the",
    "       standard weights.  See how good a set of weights you can obtain by",
    "       training the network for extended periods of time.                ",
};

constexpr std::string_view algorithmBody[] = {
    "       Once you believe that neural networks actually learn,  the rest is",
    "       relatively easy.  The mathematics of the algorithm is consolidated",
    "       into numerical analysis screens 4 through 7.   Most of the math is",
    "       simple multiplication and addition.    Screens 4 and 5 utilize the",
    "       same exact equation.  The only slightly sophisticated mathematical",
    "       concept is the exponential function in screens 4 and 5.  You don't",
    "       have  to  know  what an  exponential function is, just familiarize",
    "       yourself with the graph of the transfer function  in  the  manual.",
    "       Each of the numerical analysis screens has a corresponding diagram",
    "       in the manual which illustrates where the numbers are coming from.",
    "       When you understand screens 4 through 7, you will be an expert!",
};

struct Page {
  std::string_view title;
  int titleColumn;
  std::span<const std::string_view> body;
};

constexpr Page pages[introductionPageCount] = {
    {"INTRODUCTION", 35, introductionBody},
    {"WHO CARES?", 36, whoCaresBody},
    {"USING THIS PROGRAM", 33, usingBody},
    {"LEARNING THE ALGORITHM", 30, algorithmBody},
};

std::string repeated(char character, int count) { return std::string(static_cast<std::size_t>(count), character); }

int productNameColumn() { return (80 - static_cast<int>(productName.size())) / 2 + 1; }

// The start column that centres `text` on column 41.
int centredColumn(std::string_view text) { return 41 - (static_cast<int>(text.size()) - 1) / 2; }

// A red box in a double-line frame over rows 5 to 19, columns 18 to 63.
void drawNameBox(console::Console& console, bool paintBlue) {
  if (paintBlue) {
    console.setColours(15, 1, 1);
    // The line ends on rows 24 and 25 scroll only blank blue rows.
    for (int row = 1; row <= 25; ++row) {
      console.moveCursor(row, 1);
      console.printText(repeated(' ', 80), console::Ending::lineEnd);
    }
  }
  console.setColours(15, 4);
  for (int row = 5; row <= 19; ++row) {
    console.moveCursor(row, 18);
    console.printText(repeated(' ', 46), console::Ending::lineEnd);
  }
  console.moveCursor(5, 18);
  console.printText(box::topLeft + repeated(box::horizontal, 44) + box::topRight, console::Ending::lineEnd);
  for (int row = 6; row <= 18; ++row) {
    console.moveCursor(row, 18);
    console.printText(std::string(1, box::vertical), console::Ending::lineEnd);
    console.moveCursor(row, 63);
    console.printText(std::string(1, box::vertical), console::Ending::lineEnd);
  }
  console.moveCursor(19, 18);
  console.printText(box::bottomLeft + repeated(box::horizontal, 44) + box::bottomRight, console::Ending::lineEnd);
}

void printCentredLines(console::Console& console, int firstRow, std::span<const std::string_view> lines) {
  int row = firstRow;
  for (std::string_view line : lines) {
    printAt(console, row, centredColumn(line), line);
    row += 2;
  }
}

}  // namespace

void showIntroductionPage(console::Console& console, int page) {
  const Page& shown = pages[page - 1];
  console.setColours(15, 1, 1);
  drawTitle(console);
  console.setColours(15, 4, 1);
  clearPanel(console);
  console.moveCursor(7, shown.titleColumn);
  console.printText(shown.title, console::Ending::lineEnd);
  console.moveCursor(11);
  for (std::string_view line : shown.body) console.printText(line, console::Ending::lineEnd);
  drawPanelFrame(console);
  drawPanelDivider(console, 9);
  console.flushKeys();
  console.waitAnyKey();
}

void showVersionScreen(console::Console& console) {
  console.clearScreen();
  drawNameBox(console, true);
  console.moveCursor(11, 28);
  console.printText(repeated(box::thinHorizontal, 26));
  printAt(console, 7, productNameColumn(), productName);
  printAt(console, 9, 36, "Version 1.0");
  printCentredLines(console, 13, versionNotice);
  console.flushKeys();
  console.waitAnyKey();
}

void showClosingScreen(console::Console& console) {
  console.setColours(15, 1, 1);
  console.clearScreen();
  drawNameBox(console, false);
  printAt(console, 7, productNameColumn(), productName);
  printAt(console, 9, 34, "is a product of");
  printCentredLines(console, 11, makerLines);
  console.moveCursor(23, 1);
  console.waitAnyKey();
  console.setColours(15, 0, 0);
  console.clearScreen();
  console.present();
}

}  // namespace tutor
