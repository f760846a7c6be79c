// The curses yardstick for the screen updates: draws, with ncursesw, the screens the
// bench saw vantor draw (its terminal model's cells after each update), one screen a key,
// so that each update's bytes and writes can stand beside vantor's. Every cell is given
// to curses each time (as a program that redraws its window would), and curses sends
// what differs from what it last refreshed, in its own way.
//
//   curses-screens SCREENS
// SCREENS: for each screen a line "screen VISIBLE ROW COL" and then 25 x 80 lines
// "CODEPOINT FG BG ATTRS" (FG, BG a colour of 256, -1 the terminal's own; ATTRS bits
// 1 bold, 2 dim, 4 underline, 8 blink, 16 reverse). The first is drawn at start, the next
// at each key; a key after the last ends the program.
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <map>
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

constexpr int rows = 25, cols = 80;

struct Cell {
  wchar_t ch = L' ';
  int fg = -1, bg = -1, attrs = 0;
};

struct Screen {
  bool visible = false;
  int row = 0, col = 0;
  std::vector<Cell> cells;
};

bool readScreens(const char* path, std::vector<Screen>& out) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  for (;;) {
    Screen s;
    int visible = 0;
    if (std::fscanf(f, " screen %d %d %d", &visible, &s.row, &s.col) != 3) break;
    s.visible = visible != 0;
    s.cells.resize(rows * cols);
    for (Cell& c : s.cells) {
      long code = 0;
      if (std::fscanf(f, "%ld %d %d %d", &code, &c.fg, &c.bg, &c.attrs) != 4) {
        std::fclose(f);
        return false;
      }
      c.ch = wchar_t(code);
    }
    out.push_back(std::move(s));
  }
  std::fclose(f);
  return !out.empty();
}

// One colour pair for each pair of colours, made as they are first needed.
short pairFor(int fg, int bg) {
  static std::map<std::pair<int, int>, short> pairs;
  const auto found = pairs.find({fg, bg});
  if (found != pairs.end()) return found->second;
  const short n = short(pairs.size() + 1);
  if (n >= COLOR_PAIRS) return 0;
  init_pair(n, short(fg), short(bg));
  pairs[{fg, bg}] = n;
  return n;
}

void draw(const Screen& s) {
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const Cell& c = s.cells[std::size_t(y * cols + x)];
      attr_t a = A_NORMAL;
      if (c.attrs & 1) a |= A_BOLD;
      if (c.attrs & 2) a |= A_DIM;
      if (c.attrs & 4) a |= A_UNDERLINE;
      if (c.attrs & 8) a |= A_BLINK;
      if (c.attrs & 16) a |= A_REVERSE;
      const wchar_t text[2] = {c.ch, 0};
      cchar_t cc;
      setcchar(&cc, text, a, pairFor(c.fg, c.bg), nullptr);
      // The last cell through insert, so that the screen does not scroll.
      if (y == rows - 1 && x == cols - 1)
        mvins_wch(y, x, &cc);
      else
        mvadd_wch(y, x, &cc);
    }
  curs_set(s.visible ? 1 : 0);
  move(s.row, s.col);
  refresh();
}

} // namespace

int main(int argc, char** argv) {
  std::vector<Screen> screens;
  if (argc != 2 || !readScreens(argv[1], screens)) {
    std::fprintf(stderr, "usage: curses-screens SCREENS\n");
    return 2;
  }
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  use_default_colors();
  for (const Screen& s : screens) {
    draw(s);
    getch();
  }
  endwin();
  return 0;
}
