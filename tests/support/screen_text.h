// Reading the cell array back in tests: rows as code page 437 bytes, and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text_screen.h"

namespace testsupport {

// Characters of row y from column x1 to x2 (absolute, inclusive), as CP437 bytes.
std::string rowText(const screen::TextScreen& s, int y, int x1 = 1, int x2 = 80);
// The same characters in UTF-8, each code shown as the glyph the terminal shows for it
// (the program's own table), for comparisons with box drawing and readable failures.
std::string rowUtf8(const screen::TextScreen& s, int y, int x1 = 1, int x2 = 80);
std::string screenDump(const screen::TextScreen& s);
uint8_t attrAt(const screen::TextScreen& s, int x, int y);
uint8_t charAt(const screen::TextScreen& s, int x, int y);
// The live cells of the console, as the program sees them.
const screen::TextScreen& liveScreen();

} // namespace testsupport
