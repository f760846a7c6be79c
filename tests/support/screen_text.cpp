/*
 * Turns screen cells into strings and values that tests can compare, and fills the live console
 * with a known pattern. Coordinates are 1-based and go through screen::cellIndex, while busyScreen
 * writes by plain index.
 */
#include "screen_text.h"

#include "vt/cp437.h"
#include "screen/console.h"

namespace testsupport {

std::string rowText(const screen::TextScreen& s, int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out.push_back(char(s[screen::cellIndex(x, y)].ch));
  return out;
}

std::string rowUtf8(const screen::TextScreen& s, int y, int x1, int x2) {
  return vt::utf8FromCp437(rowText(s, y, x1, x2));
}

std::string screenDump(const screen::TextScreen& s) {
  std::string out;
  for (int y = 1; y <= 25; ++y) out += rowUtf8(s, y) + "\n";
  return out;
}

uint8_t attrAt(const screen::TextScreen& s, int x, int y) { return s[screen::cellIndex(x, y)].attr; }
uint8_t charAt(const screen::TextScreen& s, int x, int y) { return s[screen::cellIndex(x, y)].ch; }

const screen::TextScreen& liveScreen() { return screen::console().cells; }

void busyScreen() {
  // 26 and 251 share no factor, so a letter and attribute pair comes back only after 6526 cells,
  // more than the 2000 of an 80 by 25 screen.
  for (int i = 0; i < screen::cellCount; ++i)
    screen::console().cells[i] = screen::Cell{uint8_t('a' + i % 26), uint8_t(i % 251)};
}

void busyScreen(uint8_t attr) {
  busyScreen();
  for (screen::Cell& cell : screen::console().cells) cell.attr = attr;
}

std::string changedOutside(const screen::TextScreen& before, const screen::TextScreen& after,
                           const screen::Rect& r) {
  std::string changed;
  for (int y = 1; y <= screen::screenHeight; ++y)
    for (int x = 1; x <= screen::screenWidth; ++x) {
      // With left 10 and right 20, column 20 is skipped and column 21 is compared.
      const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
      const int i = screen::cellIndex(x, y);
      if (!inside && before[i] != after[i])
        changed += std::to_string(x) + "," + std::to_string(y) + " ";
    }
  return changed;
}

} // namespace testsupport
