// Line input: one line typed at the cursor inside the current window, echoed through the
// console's output rules. Only the console layer and the cursor shape are touched here.
#include "screen/line_input.h"

#include "screen/console.h"
#include "screen/toolkit.h"

namespace screen {
namespace {

constexpr std::size_t longestText = 255;

struct Entry {
  std::string text;
  uint8_t startColumn = 1;
  uint8_t maxLength = 0;
  bool untouched = true;
};

// Columns past a byte would wrap into the window; like any column past its edge they
// leave the cursor where it is.
void moveToColumn(int column) {
  if (column <= 255) moveCursor(column, cursorRow());
}

// Home empties the line; the initial text counts as typed over only once a key edits it.
void clearEntry(Entry& e) {
  moveToColumn(e.startColumn);
  eraseToLineEnd();
  e.text.clear();
}

void backspace(Entry& e) {
  if (e.text.empty()) return;
  e.text.pop_back();
  moveToColumn(e.startColumn + int(e.text.size()));
  eraseToLineEnd();
  e.untouched = false;
}

void typeCharacter(Entry& e, char c) {
  if (e.untouched) {
    // The first key replaces the whole initial text, whatever the maximum.
    clearEntry(e);
    e.text.assign(1, c);
    writeText(c);
    e.untouched = false;
    return;
  }
  if (e.text.size() >= e.maxLength) return;
  e.text.push_back(c);
  writeText(c);
}

// A click outside the entry's box cancels it as Esc does; inside it, nothing happens. A
// key named on the status line is that key.
void answerMouse() {
  const MouseReport& m = lastMouse();
  if (!isLeftClick(m)) return;
  KeyPress named;
  if (m.y == screenHeight && statusKeyAt(m.x, named))
    pushKey(named);
  else if (!clickIn(m, console().currentWindow, 1))
    pushKey(charKey(keyEsc));
}

} // namespace

void readLine(std::string& result, std::string_view initial, uint8_t maxLength) {
  Entry e;
  e.text = upperText(initial.substr(0, longestText));
  e.maxLength = maxLength;
  showCursor();
  e.startColumn = cursorColumn();
  writeText(e.text);
  eraseToLineEnd();
  for (;;) {
    const uint8_t key = getKey();
    if (key == 0) {
      const uint8_t scanCode = getKey();
      if (scanCode == scan::home) clearEntry(e);
      if (scanCode == scan::mouse) answerMouse();
      continue;
    }
    moveToColumn(e.startColumn + int(e.text.size()));
    if (key == keyEsc || key == keyEnter) {
      result = key == keyEsc ? escapeResult : e.text;
      hideCursor();
      return;
    }
    if (key == keyBackspace)
      backspace(e);
    else
      typeCharacter(e, char(key));
  }
}

} // namespace screen
