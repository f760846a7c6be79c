// The yardstick for start-up time and peak memory: the least an ncursesw program does
// (initscr, one refresh, endwin), plus one key read so the bench can read its memory
// while it is still running, as it does for the editor.
#include <clocale>

#define NCURSES_WIDECHAR 1
#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  mvaddstr(0, 0, "ready");
  refresh();
  getch();
  endwin();
  return 0;
}
