#include "screen_text.h"

#include "platform/cp437.h"
#include "screen/console.h"

namespace testsupport {

std::string rowText(const screen::TextScreen& s, int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out.push_back(char(s[screen::cellIndex(x, y)].ch));
  return out;
}

std::string rowUtf8(const screen::TextScreen& s, int y, int x1, int x2) {
  return platform::utf8FromCp437(rowText(s, y, x1, x2));
}

std::string screenDump(const screen::TextScreen& s) {
  std::string out;
  for (int y = 1; y <= 25; ++y) out += rowUtf8(s, y) + "\n";
  return out;
}

uint8_t attrAt(const screen::TextScreen& s, int x, int y) { return s[screen::cellIndex(x, y)].attr; }
uint8_t charAt(const screen::TextScreen& s, int x, int y) { return s[screen::cellIndex(x, y)].ch; }

const screen::TextScreen& liveScreen() { return screen::console().cells; }

} // namespace testsupport
