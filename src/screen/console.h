// The console layer: current window, cursor, current attribute, the saved windows, text
// output with wrapping and scrolling inside the window, and key reading through the backend.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "screen/text_screen.h"

namespace screen {

struct Rect {
  uint8_t left = 1, top = 1, right = screenWidth, bottom = screenHeight;
};

// What a window push saves of the console and its pop gives back: the window, the cursor
// within it (window-relative) and the current attribute.
struct WindowState {
  uint8_t left, top, right, bottom;
  uint8_t cursorX, cursorY;
  uint8_t attr;
};

// One pushed window: the console state before and after the push, and the cells under
// the pushed rectangle.
struct SavedWindow {
  WindowState outer;
  WindowState inner;
  std::vector<Cell> cells;
};

struct ConsoleState {
  TextScreen cells{};
  Rect currentWindow{};
  int cursorX = 1, cursorY = 1; // absolute
  uint8_t currentAttr = plainAttr;
  bool cursorVisible = true;
  uint8_t cursorStart = 6, cursorEnd = 7;
  bool pendingScan = false;
  uint8_t pendingScanCode = 0;
  bool breakCheck = true;
  bool monochrome = false; // videoSegment
  Backend* backend = nullptr;
  std::vector<SavedWindow> windowStack; // innermost last; only window.cpp pushes and pops
  // A key taken from the backend but not given out yet: a screen's translation of a
  // click.
  bool hasHeldKey = false;
  KeyPress heldKey{};
  MouseReport lastMouse{}; // behind the last scan::mouse getKey gave
  // When the screen was last shown, by `clock` (milliseconds): keys that already wait
  // are handled before the screen is shown again, for at most burstFrameMs.
  int64_t shownAtMs = 0;
  bool shownOnce = false;
  int64_t (*clock)() = nullptr; // nullptr: the steady clock
};

// The longest a burst of keys (a held key, a paste, keys queued over a slow link) goes
// without a frame: a held key still shows where it has got to.
constexpr int64_t burstFrameMs = 50;

ConsoleState& console();
// Back to the state at program start: blank grey-on-black screen, whole-screen window,
// cursor at (1, 1), no saved windows, no backend attached.
void resetConsole();
void attachBackend(Backend* backend);

void setWindow(int left, int top, int right, int bottom);
void eraseWindow();
void eraseToLineEnd();
void moveCursor(int x, int y);
uint8_t cursorColumn();
uint8_t cursorRow();
void setForeground(int colour);
void setBackground(int colour);
void writeText(std::string_view text);
void writeText(char c);
void writeNumber(int32_t value);
void writeLine(std::string_view text = {});

// Shows everything written so far, then reads one key: a character code, or 0 with the
// scan code pending for the next call.
// A mouse report comes as 0 and scan::mouse, the report in lastMouse(); the right button
// pressed comes as Esc, which everywhere means "back".
uint8_t getKey();
bool keyWaiting();
const MouseReport& lastMouse();
// Makes `key` the one the next getKey gives: how a screen turns a click into the key it
// stands for, so that the click then does exactly what the key does.
void pushKey(KeyPress key);
// When what waits is a mouse report, takes it into `report` and returns true; a key stays
// for getKey. For the screens that a key closes and then acts on: a click only closes them.
bool takeWaitingMouse(MouseReport& report);
// A left button pressed at a cell; not the second press of a double click, whose first
// press has done what the click does.
bool isLeftClick(const MouseReport& report);
// A press of any button that is not the second of a double click, nor the wheel: what
// closes a screen that any key closes.
bool isClosingClick(const MouseReport& report);
// Reads keys until one that is no mouse report, or a closing click: a screen that any key
// closes waits with it, so that the wheel or the rest of a double click keeps it open.
void waitKeyOrClick();
// Whether the report's cell lies in the rectangle grown by `margin` cells on every side
// (1: a window and its frame).
bool clickIn(const MouseReport& report, const Rect& area, int margin = 0);
// A file name as the system gives it, as code page 437 text through the attached
// backend (Backend::screenText), or the backend's plain ASCII form when none is attached.
std::string screenText(std::string_view systemText);
// Shows the screen as it stands; getKey and keyWaiting do this themselves.
void presentScreen();

} // namespace screen
