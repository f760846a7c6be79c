// Direct writes into the console's cells: absolute text, the status line, attribute
// rectangles, window-clipped runs. No cursor output rules and no terminal here.
#include "screen/toolkit.h"

#include <utility>

#include "screen/colours.h"
#include "screen/console.h"

namespace screen {
namespace {

// Absolute writers do not clip to the window, but a caller that breaks their limits
// must still never write outside the cell array.
void storeCell(int index, uint8_t ch, uint8_t attr) {
  if (index < 0 || index >= cellCount) return;
  console().cells[index] = Cell{ch, attr};
}

// Places a run of n cells at window-relative (x, y) and returns the absolute start and
// the cut length; false when nothing may be written.
bool clipRun(int x, int y, int n, int& col, int& row, int& len) {
  // Narrowing to a byte turns -1 into 255, which the range test refuses together with 0; positions
  // 1 to 127 pass.
  const uint8_t bx = uint8_t(x), by = uint8_t(y);
  if (bx < 1 || bx >= 128 || by < 1 || by >= 128) return false;
  const Rect& w = console().currentWindow;
  col = w.left + bx - 1;
  row = w.top + by - 1;
  if (col > w.right || row > w.bottom || n <= 0) return false;
  // Only the tail is cut: in a window spanning columns 10 to 20, x = 9 starts at column 18, so a
  // run of 5 keeps 3 cells.
  len = n < w.right - col + 1 ? n : w.right - col + 1;
  return true;
}

// The cursor's first and last scan lines, as a PC video adapter takes them; a start line
// with this bit set hides the cursor.
constexpr uint8_t cursorOff = 0x20;

void setCursorShape(uint8_t start, uint8_t end) {
  ConsoleState& s = console();
  s.cursorStart = start;
  s.cursorEnd = end;
  s.cursorVisible = (start & cursorOff) == 0;
}

bool videoSegmentIsMonochrome() { return console().monochrome; }

} // namespace

void putText(int x, int y, std::string_view text, int fg, int bg) {
  const uint8_t cellAttr = uint8_t(fg + 16 * bg);
  // Cells are numbered straight through the grid, so text running past column 80 goes on at column
  // 1 of the next row; storeCell drops what falls beyond the last cell.
  const int start = cellIndex(x, y);
  for (std::size_t k = 0; k < text.size(); ++k)
    storeCell(start + int(k), uint8_t(text[k]), cellAttr);
}

// Each '~' switches between black and red and takes up no column. "~Esc~ Quit" puts a red Esc in
// columns 1 to 3 and the Q, at index 6 with two marks hidden, in column 5. The red is more than
// decoration: statusKeyAt finds key names by it.
void showStatus(std::string_view text) {
  Colour colour = black;
  int hidden = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      colour = colour == black ? red : black;
      ++hidden;
      continue;
    }
    const int column = int(i) + 1 - hidden;
    if (column <= screenWidth) putText(column, 25, text.substr(i, 1), colour, lightGrey);
  }
  // Blanks the rest of the row so that a longer earlier status leaves nothing behind.
  for (int column = int(text.size()) - hidden + 1; column <= screenWidth; ++column)
    putText(column, 25, " ", black, lightGrey);
}

// Names match by exact case except for single letters, where "Alt-x" equals "Alt-X". On false,
// `key` is left as it was.
bool keyNamed(std::string_view name, KeyPress& key) {
  // Scan codes run on from left to right within a keyboard row, so a row's first code plus the
  // letter's index is enough: X is at index 1 of the third row, 44 + 1 = 45, which is scan::altX.
  static constexpr std::string_view altRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint8_t altRowScan[] = {16, 30, 44};
  const auto letterOf = [](std::string_view s) -> int {
    return s.size() == 1 && upperKey(uint8_t(s[0])) >= 'A' && upperKey(uint8_t(s[0])) <= 'Z'
               ? upperKey(uint8_t(s[0]))
               : 0;
  };
  // Gives 1 to 10, or 0 for anything else, which the callers below use as "no match": "F10" gives
  // 10, "F11" and "F0" give 0.
  const auto functionNumber = [](std::string_view s) -> int {
    if (s.size() < 2 || s.size() > 3 || s[0] != 'F') return 0;
    int n = 0;
    for (char c : s.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 10 ? n : 0;
  };
  static constexpr std::pair<std::string_view, uint8_t> moves[] = {
      {"Ins", scan::insert}, {"Del", scan::del},   {"Home", scan::home},
      {"End", scan::end},    {"PgUp", scan::pgUp}, {"PgDn", scan::pgDn}};
  for (const auto& [moveName, code] : moves)
    if (name == moveName) {
      key = scanKey(code);
      return true;
    }
  if (name == "Esc")
    key = charKey(keyEsc);
  else if (name == "Enter")
    key = charKey(keyEnter);
  else if (const int n = functionNumber(name))
    key = scanKey(uint8_t(scan::f1 + n - 1));
  else if (name.starts_with("Shift-") && functionNumber(name.substr(6)))
    key = scanKey(uint8_t(84 + functionNumber(name.substr(6)) - 1));
  else if (name.starts_with("Ctrl-") && letterOf(name.substr(5)))
    key = charKey(uint8_t(letterOf(name.substr(5)) - 'A' + 1));
  else if (name.starts_with("Alt-") && letterOf(name.substr(4))) {
    const char letter = char(letterOf(name.substr(4)));
    for (int row = 0; row < 3; ++row)
      if (const std::size_t i = altRows[row].find(letter); i != std::string_view::npos)
        key = scanKey(uint8_t(altRowScan[row] + i));
  } else if (letterOf(name))
    key = charKey(uint8_t(letterOf(name)));
  else
    return false;
  return true;
}

// Works from the cells alone, so it answers for whatever row 25 shows at that moment. With "~Esc~
// Quit  ~F1~ Help", a click on the u in column 6 walks left over the single blank to the red c and
// reads "Esc"; a click on either blank in columns 9 and 10 finds nothing.
bool statusKeyAt(int x, KeyPress& key) {
  if (x < 1 || x > screenWidth) return false;
  const auto cell = [](int column) { return console().cells[cellIndex(column, screenHeight)]; };
  const auto highlighted = [&](int column) { return (cell(column).attr & foregroundBits) == red; };
  // Back from x to the start of the name the entry belongs to.
  const auto blank = [&](int column) {
    return column >= 1 && column <= screenWidth && cell(column).ch == ' ';
  };
  int start = x;
  // One blank may separate a name from its description, but two end the entry. The test to the
  // right is needed only at x itself, for a click on the first blank of a pair.
  for (; start >= 1 && !highlighted(start); --start)
    if (blank(start) && (blank(start - 1) || (start == x && blank(start + 1)))) return false;
  // The walk ran off the left edge without meeting a red cell, so the text there has no key name
  // before it.
  if (start < 1) return false;
  while (start > 1 && highlighted(start - 1)) --start;
  std::string name;
  for (int column = start; column <= screenWidth && highlighted(column); ++column)
    name.push_back(char(cell(column).ch));
  return keyNamed(name, key);
}

// Changes attributes and leaves characters alone. A colour above 128 as a byte, such as -1, means
// "keep what the cell has" for that half; the foreground is tested first.
void paintAttr(int x1, int y1, int x2, int y2, int fg, int bg) {
  const uint8_t f = uint8_t(fg), b = uint8_t(bg);
  // The rectangle is cut to the screen here because the loop indexes the cells directly, without
  // storeCell's bounds check.
  if (x1 < 1) x1 = 1;
  if (y1 < 1) y1 = 1;
  if (x2 > screenWidth) x2 = screenWidth;
  if (y2 > screenHeight) y2 = screenHeight;
  if (x1 > x2 || y1 > y2) return;
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) {
      Cell& cell = console().cells[cellIndex(x, y)];
      if (f > 128)
        cell.attr = uint8_t((cell.attr & foregroundBits) + 16 * b);
      else if (b > 128)
        cell.attr = uint8_t(f + (cell.attr & (blinkBit | backgroundBits)));
      else
        cell.attr = uint8_t(f + 16 * b);
    }
  }
}

// Takes window-relative coordinates, unlike putText, and moves no cursor. What does not fit at the
// right edge is dropped, not wrapped.
void fastWrite(int x, int y, std::string_view text, uint8_t attr) {
  int col, row, len;
  if (!clipRun(x, y, int(text.size()), col, row, len)) return;
  for (int k = 0; k < len; ++k) storeCell(cellIndex(col + k, row), uint8_t(text[k]), attr);
}

void fastRepeat(int x, int y, int count, uint8_t ch, uint8_t attr) {
  int col, row, len;
  if (!clipRun(x, y, count, col, row, len)) return;
  for (int k = 0; k < len; ++k) storeCell(cellIndex(col + k, row), ch, attr);
}

void writeCentered(std::string_view text) {
  const Rect& w = console().currentWindow;
  const int width = w.right - w.left + 1;
  // Five characters in a 20-column window start at (20 - 5) / 2 + 1 = 8, leaving the odd blank on
  // the right. Text two or more characters too wide gives x below 1 and is not written.
  const int x = (width - int(text.size())) / 2 + 1;
  if (x < 1) return;
  fastWrite(x, cursorRow(), text, console().currentAttr);
}

void clearWindow(uint8_t attr) {
  // The attribute stays current after the call, so later writes that use currentAttr, such as
  // writeCentered, match the cleared background.
  console().currentAttr = attr;
  eraseWindow();
}

uint8_t upperKey(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

std::string upperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(upperKey(uint8_t(c)));
  return out;
}

void hideCursor() { setCursorShape(cursorOff, cursorOff); }

void showCursor() {
  // Both shapes are two scan lines high; 12 and 13 are the last lines of a 14-line cell.
  if (videoSegmentIsMonochrome())
    setCursorShape(12, 13);
  else
    setCursorShape(6, 7);
}

} // namespace screen
