// The pick list: a white-on-black bar over short texts in the current window and a scroll
// mark in the frame edge below it. It keeps nothing between calls: the caller's positions
// and the cells are all its state. It never reads an item beyond the count it is given.
#include "screen/pick_list.h"

#include <algorithm>
#include <iterator>

#include "screen/colours.h"
#include "screen/console.h"
#include "screen/toolkit.h"

namespace screen {
namespace {

constexpr Colour barForeground = white, barBackground = black;
constexpr uint8_t downArrow = 25, upDownArrow = 18, upArrow = 24;
constexpr uint8_t lastControlKey = keyEsc;

// One call's view of the list. `rows` is the number of lines the positions move over:
// the window height, or the item count when a caller hands a window taller than its list.
struct List {
  std::span<const std::string> items; // exactly the items that may be read
  uint8_t capacity;
  int count;
  int rows;
  Rect window;
  int16_t& selected;
  int16_t& top;
  const EndingKeys& ending;
  bool pageRedraw = false;
  int clickedItem = 0; // the entry the last click put the bar on, while the bar stays there
  int lastVisible() const { return top + rows - 1; }
  int lineOf(int item) const { return window.top + item - top; }
};

void drawItem(const List& list, int item) {
  const std::string& text = list.items[std::size_t(item - 1)];
  const std::string_view shown = std::string_view(text).substr(0, list.capacity);
  fastWrite(2, item - list.top + 1, shown, console().currentAttr);
}

void drawPage(const List& list) {
  eraseWindow();
  for (int item = list.top; item <= list.lastVisible(); ++item) drawItem(list, item);
}

// Redraws the selected line from window column 2, so a shorter new text leaves nothing of
// the old one behind. Column 1 belongs to the bar alone.
void drawSelectedLine(const List& list) {
  if (list.window.right - list.window.left < 1) return;
  moveCursor(2, list.selected - list.top + 1);
  eraseToLineEnd();
  drawItem(list, list.selected);
}

// Gives the selected line back the window's text attribute, characters untouched. Stored
// directly rather than through paintAttr, so a blinking text attribute comes back too.
void unmark(const List& list) {
  const int y = list.lineOf(list.selected);
  for (int x = list.window.left; x <= list.window.right; ++x)
    console().cells[cellIndex(x, y)].attr = console().currentAttr;
}

void highlight(const List& list) {
  if (list.count == 0) return;
  const int y = list.lineOf(list.selected);
  paintAttr(list.window.left, y, list.window.right, y, barForeground, barBackground);
}

// The character byte of the cell under the window's bottom-right corner says whether
// entries lie above or below the page; a full list leaves the frame's own edge there.
void drawScrollMark(const List& list) {
  const int y = list.window.bottom + 1;
  if (y > screenHeight) return;
  const bool wholeList = list.top == 1 && list.lastVisible() >= list.count;
  if (wholeList) return;
  uint8_t mark = downArrow;
  if (list.top > 1) mark = list.lastVisible() < list.count ? upDownArrow : upArrow;
  console().cells[cellIndex(list.window.right, y)].ch = mark;
}

void moveUp(List& l) {
  if (l.selected == 1) return;
  unmark(l);
  if (l.selected == l.top) {
    --l.top;
    l.pageRedraw = true;
  }
  --l.selected;
}

void moveDown(List& l) {
  if (l.selected == l.count) return;
  unmark(l);
  if (l.selected == l.lastVisible()) {
    ++l.top;
    l.pageRedraw = true;
  }
  ++l.selected;
}

void moveHome(List& l) {
  if (l.selected == l.top) return;
  unmark(l);
  l.selected = l.top;
}

void moveEnd(List& l) {
  if (l.selected == l.lastVisible()) return;
  unmark(l);
  l.selected = int16_t(l.lastVisible());
}

void pageUp(List& l) {
  if (l.selected == 1) return;
  if (l.top == 1) {
    unmark(l);
    l.selected = 1;
    return;
  }
  l.top = int16_t(std::max(1, l.top - l.rows));
  l.selected = int16_t(std::max(1, l.selected - l.rows));
  l.pageRedraw = true;
}

void pageDown(List& l) {
  if (l.selected == l.count) return;
  if (l.lastVisible() == l.count) {
    unmark(l);
    l.selected = int16_t(l.count);
    return;
  }
  l.top = int16_t(std::min(l.top + l.rows, l.count - l.rows + 1));
  l.selected = int16_t(std::min(l.selected + l.rows, l.count));
  l.pageRedraw = true;
}

void firstItem(List& l) {
  if (l.selected == 1) return;
  if (l.top == 1) {
    unmark(l);
  } else {
    l.top = 1;
    l.pageRedraw = true;
  }
  l.selected = 1;
}

void lastItem(List& l) {
  if (l.selected == l.count) return;
  if (l.top == l.count - l.rows + 1) {
    unmark(l);
  } else {
    l.top = int16_t(l.count - l.rows + 1);
    l.pageRedraw = true;
  }
  l.selected = int16_t(l.count);
}

struct MoveKey {
  uint8_t scanCode;
  void (*action)(List&);
};

constexpr MoveKey moveKeys[] = {
    {scan::up, moveUp},         {scan::down, moveDown},         {scan::home, moveHome},
    {scan::end, moveEnd},       {scan::pgUp, pageUp},           {scan::pgDn, pageDown},
    {scan::ctrlPgUp, firstItem}, {scan::ctrlPgDn, lastItem}};

bool isFunctionKey(uint8_t s) { return s >= scan::f1 && s <= scan::f10; }

// A click on an entry puts the bar there, and a second click on it (or the second press of
// a double click) chooses it; a click outside the box leaves as Esc does; a wheel notch
// moves the bar one line. Returns the key that ends the call, or 0. The second press of a
// double click whose first press was not in this list (it opened the list) does nothing.
uint16_t answerMouse(List& list) {
  using Button = MouseReport::Button;
  const MouseReport& m = lastMouse();
  if (m.release) return 0;
  if (m.button == Button::wheelUp || m.button == Button::wheelDown) {
    if (list.count == 0) return 0;
    (m.button == Button::wheelUp ? moveUp : moveDown)(list);
    list.clickedItem = 0;
    return 0;
  }
  const int clicked = list.top + (m.y - list.window.top);
  const bool onArmedBar = list.clickedItem != 0 && clicked == list.clickedItem &&
                          clicked == list.selected && clickIn(m, list.window);
  if (m.button == Button::left && m.doubled) return onArmedBar ? keyEnter : 0;
  if (!isLeftClick(m)) return 0;
  if (KeyPress named; m.y == screenHeight && statusKeyAt(m.x, named)) {
    pushKey(named); // the status line's key, read next as if typed
    return 0;
  }
  if (!clickIn(m, list.window, 1)) return keyEsc;
  if (!clickIn(m, list.window) || clicked > list.lastVisible() || clicked > list.count) return 0;
  if (onArmedBar) return keyEnter;
  if (clicked != list.selected) unmark(list);
  list.selected = int16_t(clicked);
  list.clickedItem = clicked;
  return 0;
}

// Reads one key; returns the key that ends the call, or 0 when the call goes on.
uint16_t readKey(List& list) {
  const uint8_t c = getKey();
  if (c != 0) return c <= lastControlKey || list.ending.characters ? c : 0;
  const uint8_t s = getKey();
  list.pageRedraw = false;
  if (s == scan::mouse) {
    const uint16_t key = answerMouse(list);
    if (list.pageRedraw) drawPage(list);
    return key;
  }
  const auto& extra = list.ending.scanCodes;
  if (isFunctionKey(s) || std::find(extra.begin(), extra.end(), s) != extra.end())
    return uint16_t(256 + s);
  if (list.count == 0) return 0;
  list.clickedItem = 0; // a key moves the bar, or could have
  const auto* row = std::find_if(std::begin(moveKeys), std::end(moveKeys),
                                 [s](const MoveKey& k) { return k.scanCode == s; });
  if (row != std::end(moveKeys)) row->action(list);
  if (list.pageRedraw) drawPage(list);
  return 0;
}

// Brings positions a caller got wrong back inside the list and the page, so that nothing
// below reads past the items or paints past the window. True when the page moved.
bool clampPositions(List& list) {
  if (list.count == 0) {
    list.selected = 1;
    list.top = 1;
    return false;
  }
  const int selected = std::clamp<int>(list.selected, 1, list.count);
  const int lowest = std::max(1, selected - list.rows + 1);
  const int highest = std::min(selected, list.count - list.rows + 1);
  const int top = std::clamp<int>(list.top, lowest, highest);
  const bool moved = top != list.top;
  list.selected = int16_t(selected);
  list.top = int16_t(top);
  return moved;
}

} // namespace

void pickFromList(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                  int16_t& selected, int16_t& top, uint16_t& key, Redraw redraw,
                  const EndingKeys& ending) {
  const Rect window = console().currentWindow;
  const int height = window.bottom - window.top + 1;
  const int readable = std::min<int>(count, int(items.size()));
  List list{items.first(std::size_t(readable)), capacity, readable,
            std::min(height, readable), window, selected, top, ending};
  if (clampPositions(list)) redraw = Redraw::page;

  if (redraw == Redraw::page)
    drawPage(list);
  else if (redraw == Redraw::selectedLine && list.count > 0)
    drawSelectedLine(list);
  key = 0;
  while (key == 0) {
    drawScrollMark(list);
    highlight(list);
    key = readKey(list);
  }
}

uint16_t pickEnterOrEsc(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                        int16_t& selected, int16_t& top) {
  uint16_t key = 0;
  Redraw redraw = Redraw::page;
  while (key != keyEnter && key != keyEsc) {
    pickFromList(items, capacity, count, selected, top, key, redraw);
    redraw = Redraw::none;
  }
  return key;
}

} // namespace screen
