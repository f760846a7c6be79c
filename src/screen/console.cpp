// The console layer's state and its cursor-driven output. Owns the cell array; knows
// nothing of terminals, which it reaches only through the attached Backend.
#include "screen/console.h"

#include <chrono>
#include <string>

#include "screen/colours.h"

namespace screen {
namespace {

// The single console behind every function here. console() hands out a reference to it, so other
// code can alter any field directly. Cursor coordinates are kept absolute; only moveCursor,
// cursorColumn and cursorRow translate to and from window-relative ones.
ConsoleState state;

// How long keyWaiting lets the backend wait for input: short enough for the title
// screen to animate, long enough that polling costs next to nothing.
constexpr int keyPollMs = 16;

int windowWidth() { return state.currentWindow.right - state.currentWindow.left + 1; }
int windowHeight() { return state.currentWindow.bottom - state.currentWindow.top + 1; }

void scrollWindow() {
  const Rect& w = state.currentWindow;
  // Top to bottom, so each row is read before it is overwritten. A one-row window skips this loop
  // and is just blanked.
  for (int y = w.top; y < w.bottom; ++y)
    for (int x = w.left; x <= w.right; ++x)
      state.cells[cellIndex(x, y)] = state.cells[cellIndex(x, y + 1)];
  for (int x = w.left; x <= w.right; ++x)
    state.cells[cellIndex(x, w.bottom)] = Cell{' ', state.currentAttr};
}

// Moves the cursor down one row; on the window's bottom row the window scrolls instead.
void lineFeed() {
  if (state.cursorY == state.currentWindow.bottom)
    scrollWindow();
  else if (state.cursorY < screenHeight)
    ++state.cursorY;
}

void putChar(uint8_t c) {
  switch (c) {
  case 13:
    state.cursorX = state.currentWindow.left;
    return;
  case 10:
    lineFeed();
    return;
  case 8:
    if (state.cursorX > state.currentWindow.left) --state.cursorX;
    return;
  case 7:
    if (state.backend) state.backend->beep();
    return;
  default:
    break;
  }
  // A cursor off the screen draws nothing but still advances below; without the test the index
  // could leave the cell array.
  if (state.cursorX >= 1 && state.cursorX <= screenWidth && state.cursorY >= 1 &&
      state.cursorY <= screenHeight)
    state.cells[cellIndex(state.cursorX, state.cursorY)] = Cell{c, state.currentAttr};
  ++state.cursorX;
  // Wrapping happens at once, not at the next character: in the full 80 x 25 window, writing at
  // (80, 25) scrolls immediately and the new character ends up on row 24.
  if (state.cursorX > state.currentWindow.right) {
    state.cursorX = state.currentWindow.left;
    lineFeed();
  }
}

int64_t nowMs() {
  if (state.clock) return state.clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// True when the next key is already there and the screen was shown less than
// burstFrameMs ago: the key is handled first, and the screen shown once the burst is
// over. The keys are read as ever, one by one and in order; only the frames between go.
bool keysAhead() {
  if (!state.backend || !state.shownOnce || !state.backend->looksAhead()) return false;
  if (nowMs() - state.shownAtMs >= burstFrameMs) return false;
  return state.backend->keyReady(0);
}

} // namespace

ConsoleState& console() { return state; }

void resetConsole() { state = ConsoleState{}; }

void attachBackend(Backend* backend) {
  state.backend = backend;
  state.monochrome = backend && backend->monochrome();
}

void setWindow(int left, int top, int right, int bottom) {
  // Narrowed to bytes before the range test, so 257 counts as 1. A rejected rectangle leaves
  // window and cursor as they were.
  const uint8_t l = uint8_t(left), t = uint8_t(top), r = uint8_t(right), b = uint8_t(bottom);
  if (l < 1 || l > r || r > screenWidth || t < 1 || t > b || b > screenHeight) return;
  state.currentWindow = Rect{l, t, r, b};
  state.cursorX = l;
  state.cursorY = t;
}

void eraseWindow() {
  const Rect& w = state.currentWindow;
  for (int y = w.top; y <= w.bottom; ++y)
    for (int x = w.left; x <= w.right; ++x)
      state.cells[cellIndex(x, y)] = Cell{' ', state.currentAttr};
  state.cursorX = w.left;
  state.cursorY = w.top;
}

void eraseToLineEnd() {
  if (state.cursorY < 1 || state.cursorY > screenHeight) return;
  for (int x = state.cursorX; x <= state.currentWindow.right; ++x)
    if (x >= 1) state.cells[cellIndex(x, state.cursorY)] = Cell{' ', state.currentAttr};
}

void moveCursor(int x, int y) {
  const uint8_t bx = uint8_t(x), by = uint8_t(y);
  if (bx < 1 || bx > windowWidth() || by < 1 || by > windowHeight()) return;
  // With the window's left edge at 11, x = 3 gives absolute column 13. A position outside the
  // window is ignored, not clamped.
  state.cursorX = state.currentWindow.left + bx - 1;
  state.cursorY = state.currentWindow.top + by - 1;
}

uint8_t cursorColumn() { return uint8_t(state.cursorX - state.currentWindow.left + 1); }
uint8_t cursorRow() { return uint8_t(state.cursorY - state.currentWindow.top + 1); }

void setForeground(int colour) {
  const uint8_t c = uint8_t(colour);
  // Values above 15 ask for blinking: 20 (0x14) becomes 0x84, blinking red. Values up to 15 clear
  // an earlier blink, since only the background bits survive below.
  const uint8_t fg = c > white ? (c & foregroundBits) | blinkBit : c;
  state.currentAttr = uint8_t((state.currentAttr & backgroundBits) | fg);
}

void setBackground(int colour) {
  // Only eight backgrounds exist, so white (15) wraps to light grey (7). Blink and foreground are
  // kept.
  const uint8_t bg = uint8_t(colour) % 8;
  state.currentAttr = uint8_t((state.currentAttr & (blinkBit | foregroundBits)) | (bg << 4));
}

void writeText(std::string_view text) {
  for (char c : text) putChar(uint8_t(c));
}

void writeText(char c) { putChar(uint8_t(c)); }

void writeNumber(int32_t value) { writeText(std::to_string(value)); }

void writeLine(std::string_view text) {
  writeText(text);
  putChar(13);
  putChar(10);
}

void presentScreen() {
  if (!state.backend) return;
  Cursor cursor{state.cursorX, state.cursorY, state.cursorVisible, state.monochrome};
  state.backend->present(state.cells, cursor);
  state.shownAtMs = nowMs();
  state.shownOnce = true;
}

uint8_t getKey() {
  if (state.pendingScan) {
    state.pendingScan = false;
    return state.pendingScanCode;
  }
  KeyPress key;
  if (state.hasHeldKey) {
    key = state.heldKey;
    state.hasHeldKey = false;
  } else {
    if (!state.backend) return keyEsc;
    const bool shown = !keysAhead();
    if (shown) presentScreen();
    key = state.backend->waitKey();
    // The screen was up to date for as long as the wait lasted: a burst that comes now
    // counts its frames from here.
    if (shown) state.shownAtMs = nowMs();
  }
  if (isMouse(key)) {
    const MouseReport& m = key.mouse;
    if (m.button == MouseReport::Button::right && !m.release) return keyEsc;
    state.lastMouse = m;
  }
  if (key.ch != 0) return key.ch;
  state.pendingScan = true;
  state.pendingScanCode = key.scan;
  return 0;
}

const MouseReport& lastMouse() { return state.lastMouse; }

void pushKey(KeyPress key) {
  // There is one slot, so a second push replaces the first. A pending scan code still goes out
  // before the held key.
  state.heldKey = key;
  state.hasHeldKey = true;
}

bool takeWaitingMouse(MouseReport& report) {
  // A half-delivered key must be finished first, and a held key comes before whatever the backend
  // has waiting, which keeps input in order.
  if (state.pendingScan || !state.backend) return false;
  if (!state.hasHeldKey) return state.backend->takeWaitingMouse(report);
  if (!isMouse(state.heldKey)) return false;
  state.hasHeldKey = false;
  report = state.heldKey.mouse;
  return true;
}

bool isClosingClick(const MouseReport& report) {
  using Button = MouseReport::Button;
  const bool button = report.button == Button::left || report.button == Button::middle ||
                      report.button == Button::right;
  return button && !report.release && !report.doubled;
}

void waitKeyOrClick() {
  // The second getKey runs only after a 0 and fetches the scan code; lastMouse() is then the
  // report just read. A right press arrives as Esc and ends the loop at the first test.
  while (getKey() == 0 && getKey() == scan::mouse && !isClosingClick(lastMouse())) {}
}

bool isLeftClick(const MouseReport& report) {
  return report.button == MouseReport::Button::left && !report.release && !report.doubled &&
         report.x > 0;
}

bool clickIn(const MouseReport& report, const Rect& area, int margin) {
  // Needed because a margin can lower the bound to 0: with left = 1 and margin = 1, x = 0 would
  // otherwise pass.
  if (report.x < 1 || report.y < 1) return false; // beyond the 80 x 25 screen
  return report.x >= area.left - margin && report.x <= area.right + margin &&
         report.y >= area.top - margin && report.y <= area.bottom + margin;
}

std::string screenText(std::string_view systemText) {
  return state.backend ? state.backend->screenText(systemText) : plainScreenText(systemText);
}

bool keyWaiting() {
  if (state.pendingScan || state.hasHeldKey) return true;
  if (!state.backend) return true;
  if (keysAhead()) return true;
  presentScreen();
  const bool ready = state.backend->keyReady(keyPollMs);
  state.shownAtMs = nowMs();
  return ready;
}

} // namespace screen
