// Reading the cell array back in tests: rows as code page 437 bytes, and attributes; and
// a busy screen to draw over, on which any cell a dialog fails to give back shows.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"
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

// Fills every live cell so that neighbours differ: letters a to z in turn, and attributes
// that repeat only every 251 cells, so no row or column is like the next.
void busyScreen();
// The same letters, every cell in one attribute.
void busyScreen(uint8_t attr);

// The cells outside r (its edges inside) that differ between the two screens, each as
// "x,y " in reading order; empty when there are none.
std::string changedOutside(const screen::TextScreen& before, const screen::TextScreen& after,
                           const screen::Rect& r);

} // namespace testsupport
