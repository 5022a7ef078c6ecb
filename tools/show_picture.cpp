// show_picture FILE.bsv: prints a screen image on a terminal in colour, for looking at it.

#include <cstdio>
#include <iostream>

#include "chart/screen_image.h"
#include "console/cp437.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: show_picture FILE.bsv\n";
    return 2;
  }
  console::TextScreen screen;
  try {
    chart::loadScreenImageFile(argv[1], screen);
  } catch (const std::exception& problem) {
    std::cerr << "show_picture: " << problem.what() << "\n";
    return 1;
  }
  // PC colour numbers to ANSI: blue and red, cyan and brown swap places.
  constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int row = 1; row <= console::TextScreen::rows; ++row) {
    for (int column = 1; column <= console::TextScreen::columns; ++column) {
      const int attribute = screen.attribute(row, column);
      const int foreground = attribute & 15, background = attribute >> 4 & 7;
      std::printf("\x1b[0;%d;%d%sm%s", (foreground > 7 ? 90 : 30) + ansi[foreground & 7], 40 + ansi[background],
                  attribute & 0x80 ? ";5" : "",
                  console::unicodeToUtf8(console::cp437ToUnicode(screen.character(row, column))).c_str());
    }
    std::printf("\x1b[0m\n");
  }
  return 0;
}
