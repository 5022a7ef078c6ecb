// The start-up yardstick: about the least a full-screen ncurses program does before its
// first screen (locale, newterm, colours, 25 rows of coloured box-drawing glyphs, one
// refresh), then it waits for a key.

#include <curses.h>

#include <clocale>
#include <cstdio>

int main() {
  std::setlocale(LC_ALL, "");
  SCREEN* screen = ::newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  ::set_term(screen);
  ::cbreak();
  ::noecho();
  ::keypad(stdscr, TRUE);
  ::curs_set(0);
  ::start_color();
  for (short pair = 1; pair < 8; ++pair) ::init_pair(pair, static_cast<short>(COLOR_WHITE - pair % 7), COLOR_BLUE);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const wchar_t glyph[2] = {column % 10 == 0 ? L'\u2551' : L'\u2550', L'\0'};
      cchar_t cell;
      ::setcchar(&cell, glyph, A_NORMAL, static_cast<short>(1 + (row + column / 10) % 7), nullptr);
      ::mvwadd_wch(stdscr, row, column, &cell);
    }
  }
  ::wrefresh(stdscr);
  ::wgetch(stdscr);
  ::endwin();
  ::delscreen(screen);
  return 0;
}
