// draw_chart OUT.bsv: draws the chart picture and writes it as a screen image.

#include <iostream>

#include "chart/screen_image.h"
#include "tools/chart_picture.h"
#include "tools/file_output.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: draw_chart OUT.bsv\n";
    return 2;
  }
  try {
    tools::writeFileAtomically(argv[1], chart::screenImageBytes(tools::drawChartPicture()));
  } catch (const std::exception& problem) {
    std::cerr << "draw_chart: " << problem.what() << "\n";
    return 1;
  }
  return 0;
}
