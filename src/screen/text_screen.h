// The 80 x 25 cell grid that is the whole display, and the key model the rest of the
// program reads. Cells only: nothing here knows about terminals.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/colours.h"

namespace screen {

constexpr int screenWidth = 80;
constexpr int screenHeight = 25;
constexpr int cellCount = screenWidth * screenHeight;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = plainAttr;
  bool operator==(const Cell&) const = default;
};

using TextScreen = std::array<Cell, cellCount>;

// Absolute, 1-based coordinates.
inline int cellIndex(int x, int y) { return (y - 1) * screenWidth + (x - 1); }

// The cursor as the display should show it.
struct Cursor {
  int x = 1; // absolute column 1..80
  int y = 1; // absolute row 1..25
  bool visible = true;
  bool monochromeShape = false; // underline at the bottom of a 14-line cell
};

// A mouse report: a button pressed or let go, or a wheel notch, at a cell of the 80 x 25
// screen (absolute, 1-based; 0 and 0 when it lies outside the screen).
struct MouseReport {
  enum class Button : uint8_t { left, middle, right, wheelUp, wheelDown, other };
  Button button = Button::left;
  bool release = false;
  uint8_t modifiers = 0; // Shift 1 | Alt 2 | Ctrl 4, as the terminal reports them
  int x = 0, y = 0;
  // The second press of a double click: the first one has already done what a click
  // does, so only a screen that waits for it (a pick list) acts on this one.
  bool doubled = false;
  bool operator==(const MouseReport&) const = default;
};

// A key press: a character code 1..255, or (ch == 0) an extended key's scan code. A mouse
// report arrives as the extended key scan::mouse, the report beside it.
struct KeyPress {
  uint8_t ch = 0;
  uint8_t scan = 0;
  MouseReport mouse{};
  bool operator==(const KeyPress&) const = default;
};

inline KeyPress charKey(uint8_t c) { return KeyPress{c, 0}; }
inline KeyPress scanKey(uint8_t s) { return KeyPress{0, s}; }

// Character codes the program acts on.
constexpr uint8_t keyBackspace = 8, keyEnter = 13, keyEsc = 27;

// Scan codes the program acts on.
namespace scan {
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f5 = 63, f10 = 68, shiftF10 = 93;
constexpr uint8_t home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79, down = 80,
                  pgDn = 81, insert = 82, del = 83;
constexpr uint8_t ctrlPgDn = 118, ctrlPgUp = 132;
constexpr uint8_t altQ = 16, altR = 19, altA = 30, altG = 34, altX = 45, altV = 47;
// No key has it: a mouse report, read with screen::lastMouse().
constexpr uint8_t mouse = 255;
} // namespace scan

inline KeyPress mouseKey(MouseReport report) { return KeyPress{0, scan::mouse, report}; }
inline bool isMouse(const KeyPress& key) { return key.ch == 0 && key.scan == scan::mouse; }

} // namespace screen
