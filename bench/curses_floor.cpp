// The least a curses program of ours does: start ncursesw, draw one line, wait for a key. The
// footprint benchmark measures lumano against it. Built twice: with the C++ standard library in
// use, as in every program of ours, and without it, the bare floor.
#include <ncursesw/curses.h>

#include <clocale>
#ifdef FLOOR_WITH_STD
#include <string>
#endif

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
#ifdef FLOOR_WITH_STD
  std::string line = "Press a key";
  mvaddstr(0, 0, line.c_str());
#else
  mvaddstr(0, 0, "Press a key");
#endif
  refresh();
  getch();
  endwin();
  return 0;
}
