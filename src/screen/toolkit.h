// Direct cell operations over the console's screen: absolute writes, the status line,
// attribute painting, clipped runs, centred lines, the cursor shape and upper-casing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/text_screen.h"

namespace screen {

void putText(int x, int y, std::string_view text, int fg, int bg);
void showStatus(std::string_view text);
// The key whose name showStatus highlighted in the entry under column x of the status line
// as it now stands: an entry runs from its key name to a double blank or the next name.
// False where no entry lies, or its name is no key keyNamed knows.
bool statusKeyAt(int x, KeyPress& key);
// The key a name such as the status line and the help show stands for: "Esc", "Enter",
// "F1".."F10", "Shift-F1".."Shift-F10", "Alt-" or "Ctrl-" and a letter, a letter alone,
// "Ins", "Del", "Home", "End", "PgUp", "PgDn".
bool keyNamed(std::string_view name, KeyPress& key);
void paintAttr(int x1, int y1, int x2, int y2, int fg, int bg);
void fastWrite(int x, int y, std::string_view text, uint8_t attr);
void fastRepeat(int x, int y, int count, uint8_t ch, uint8_t attr);
void writeCentered(std::string_view text);
void clearWindow(uint8_t attr);
// Upper case for a to z only: code page 437's other letters stay as they are.
uint8_t upperKey(uint8_t c);
std::string upperText(std::string_view text);
void hideCursor();
// The underline cursor of the display: low in the cell on a monochrome one.
void showCursor();

} // namespace screen
