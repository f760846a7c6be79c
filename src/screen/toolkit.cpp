// Direct writes into the console's cells: absolute text, the status line, attribute
// rectangles, window-clipped runs. No cursor output rules and no terminal here.
#include "screen/toolkit.h"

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
  const uint8_t bx = uint8_t(x), by = uint8_t(y);
  if (bx < 1 || bx >= 128 || by < 1 || by >= 128) return false;
  const Rect& w = console().currentWindow;
  col = w.left + bx - 1;
  row = w.top + by - 1;
  if (col > w.right || row > w.bottom || n <= 0) return false;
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
  const int start = cellIndex(x, y);
  for (std::size_t k = 0; k < text.size(); ++k)
    storeCell(start + int(k), uint8_t(text[k]), cellAttr);
}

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
  for (int column = int(text.size()) - hidden + 1; column <= screenWidth; ++column)
    putText(column, 25, " ", black, lightGrey);
}

void paintAttr(int x1, int y1, int x2, int y2, int fg, int bg) {
  const uint8_t f = uint8_t(fg), b = uint8_t(bg);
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
  const int x = (width - int(text.size())) / 2 + 1;
  if (x < 1) return;
  fastWrite(x, cursorRow(), text, console().currentAttr);
}

void clearWindow(uint8_t attr) {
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
  if (videoSegmentIsMonochrome())
    setCursorShape(12, 13);
  else
    setCursorShape(6, 7);
}

} // namespace screen
