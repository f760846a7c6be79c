// The window stack: each node owns a copy of the cells under its rectangle and the
// console state around the push, so that a pop gives back exactly what was there.
#include "screen/window.h"

#include <vector>

#include "screen/colours.h"
#include "screen/console.h"
#include "screen/toolkit.h"

namespace screen {
namespace {

constexpr std::size_t maxTitle = 63;

// Copies the current window row by row, so the caller must set the window first. restoreRect has
// to walk in the same order, since the buffer holds no coordinates.
void saveRect(std::vector<Cell>& buffer) {
  const Rect& w = console().currentWindow;
  buffer.clear();
  buffer.reserve(std::size_t(w.right - w.left + 1) * (w.bottom - w.top + 1));
  for (int y = w.top; y <= w.bottom; ++y)
    for (int x = w.left; x <= w.right; ++x) buffer.push_back(console().cells[cellIndex(x, y)]);
}

void restoreRect(const std::vector<Cell>& buffer) {
  const Rect& w = console().currentWindow;
  std::size_t k = 0;
  for (int y = w.top; y <= w.bottom; ++y)
    for (int x = w.left; x <= w.right && k < buffer.size(); ++x)
      console().cells[cellIndex(x, y)] = buffer[k++];
}

void saveWindowState(WindowState& state) {
  const Rect& w = console().currentWindow;
  state = WindowState{w.left, w.top, w.right, w.bottom, cursorColumn(), cursorRow(),
                      console().currentAttr};
}

void restoreWindowState(const WindowState& state) {
  // The window goes back before the cursor, whose saved position is relative to it.
  console().currentWindow = Rect{state.left, state.top, state.right, state.bottom};
  moveCursor(state.cursorX, state.cursorY);
  console().currentAttr = state.attr;
}

std::vector<SavedWindow>& windowStack() { return console().windowStack; }

} // namespace

// The outer state must be taken before setWindow replaces it. The inner state records the full
// pushed rectangle, because drawFrame or openBox may shrink the current window before the pop.
void pushWindow(int x1, int y1, int x2, int y2) {
  SavedWindow node;
  saveWindowState(node.outer);
  setWindow(x1, y1, x2, y2);
  saveWindowState(node.inner);
  saveRect(node.cells);
  windowStack().push_back(std::move(node));
}

void popWindow() {
  if (windowStack().empty()) return;
  SavedWindow& node = windowStack().back();
  // Returns to the rectangle as pushed, so restoreRect covers the same cells that were saved; only
  // then does the outer window come back. `node` refers into the stack, so pop_back has to be
  // last.
  restoreWindowState(node.inner);
  restoreRect(node.cells);
  restoreWindowState(node.outer);
  windowStack().pop_back();
}

void drawFrame(std::string_view title, const FrameSet& frame, uint8_t titleAttr,
               uint8_t frameAttr) {
  Rect& w = console().currentWindow;
  const int width = w.right - w.left + 1;
  const int height = w.bottom - w.top + 1;
  if (title.size() > maxTitle) title = title.substr(0, maxTitle);
  // The eight frame characters run top left, top, top right, left side, right side, bottom left,
  // bottom, bottom right.
  fastRepeat(1, 1, 1, frame[0], frameAttr);
  fastRepeat(2, 1, width - 2, frame[1], frameAttr);
  fastRepeat(width, 1, 1, frame[2], frameAttr);
  if (int(title.size()) > width - 2) title = title.substr(0, std::size_t(width > 2 ? width - 2 : 0));
  if (!title.empty()) fastWrite((width - int(title.size())) / 2 + 1, 1, title, titleAttr);
  for (int i = 2; i <= height - 1; ++i) {
    fastRepeat(1, i, 1, frame[3], frameAttr);
    fastRepeat(width, i, 1, frame[4], frameAttr);
  }
  fastRepeat(1, height, 1, frame[5], frameAttr);
  fastRepeat(2, height, width - 2, frame[6], frameAttr);
  fastRepeat(width, height, 1, frame[7], frameAttr);
  // A window too small for a frame keeps its size rather than turning inside out.
  if (width >= 3 && height >= 3) {
    // The current window becomes the interior, so later output cannot touch the border. This comes
    // last because the frame calls above count from the outer corner.
    ++w.left;
    ++w.top;
    --w.right;
    --w.bottom;
  }
}

void openBox(int x1, int y1, int x2, int y2, std::string_view title, const FrameSet& frame,
             uint8_t titleAttr, uint8_t frameAttr, int shadow) {
  const int right = x2 + shadow > screenWidth ? screenWidth : x2 + shadow;
  int bottom = y2 + shadow > screenHeight ? screenHeight : y2 + shadow;
  // The pushed area takes in the shadow, cut at the screen edge, so one popWindow restores the
  // cells under both.
  pushWindow(x1, y1, right, bottom);
  if (shadow == 1) paintAttr(x1 + 1, y1 + 1, right, bottom, darkGrey, black);
  if (shadow >= 2) {
    // The deeper shadow stops one row above `bottom`. For y2 = 24 and shadow 2, `bottom` is cut to
    // 25; raising it to 26 lets the paint still reach row 25.
    if (bottom == screenHeight) bottom = screenHeight + 1;
    paintAttr(x1 + shadow, y1 + shadow - 1, right, bottom - 1, darkGrey, black);
  }
  // Narrows the window to the box itself so that the frame leaves the shadow outside; the stack
  // node keeps the larger area.
  if (shadow >= 1) setWindow(x1, y1, x2, y2);
  // Two zero attributes ask for no frame, and the window then keeps its full size.
  if (titleAttr + frameAttr > 0) drawFrame(title, frame, titleAttr, frameAttr);
}

void openDialog(int x1, int y1, int x2, int y2, std::string_view title, int shadow,
                const BoxLook& look) {
  openBox(x1, y1, x2, y2, title, *look.frame, look.titleAttr, look.frameAttr, shadow);
  // Clearing after the frame is drawn fills the interior only, and leaves `look.fill` as the
  // current attribute for the dialog's text.
  clearWindow(look.fill);
}

std::size_t windowDepth() { return windowStack().size(); }

// Forgets the saved windows without putting their cells or state back on the screen.
void resetWindows() { windowStack().clear(); }

} // namespace screen
