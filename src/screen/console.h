// The console layer: current window, cursor, current attribute, text output with
// wrapping and scrolling inside the window, and key reading through the backend.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/backend.h"
#include "screen/text_screen.h"

namespace screen {

struct Rect {
  uint8_t left = 1, top = 1, right = screenWidth, bottom = screenHeight;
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
};

ConsoleState& console();
// Back to the state at program start: blank grey-on-black screen, whole-screen window,
// cursor at (1, 1), no backend attached.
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
uint8_t getKey();
bool keyWaiting();
// Shows the screen as it stands; getKey and keyWaiting do this themselves.
void presentScreen();

} // namespace screen
