#include "screen_text.h"

#include <map>

#include "screen/console.h"

namespace testsupport {
namespace {

const std::map<uint8_t, const char*> glyphs = {
    {0x00, " "}, {0x12, "↕"}, {0x18, "↑"}, {0x19, "↓"}, {0xB3, "│"}, {0xB4, "┤"}, {0xBA, "║"},
    {0xBB, "╗"}, {0xBC, "╝"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC1, "┴"}, {0xC2, "┬"}, {0xC3, "├"},
    {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD9, "┘"}, {0xDA, "┌"}};

} // namespace

std::string rowText(const screen::TextScreen& s, int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out.push_back(char(s[screen::cellIndex(x, y)].ch));
  return out;
}

std::string rowUtf8(const screen::TextScreen& s, int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) {
    const uint8_t c = s[screen::cellIndex(x, y)].ch;
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
    } else {
      const auto it = glyphs.find(c);
      out += it != glyphs.end() ? it->second : "?";
    }
  }
  return out;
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
