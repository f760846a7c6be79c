// The HELP box. Framed, coloured and shadowed as the information screens are; it differs
// from them in reading its closing key, because a user who leaves help with Esc must
// stay where they were, not be taken out of the sheet as well.
#include "info/help_screen.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace info {
namespace {

constexpr screen::Colour keyColour = screen::red, textColour = screen::black,
                         headingColour = screen::white, background = screen::lightGrey;

// The box with its shadow fills the 80 x 25 screen; the text lies in two columns.
constexpr int boxLeft = 2, boxTop = 1, boxRight = 78, boxBottom = 24;
// Each column: where its keys start, how wide the keys are and the whole line may be.
// A heading starts one column to the left of the keys.
struct Column {
  int x, keyWidth, width;
};
constexpr Column left{4, 15, 37}, right{43, 13, 33};
constexpr int firstRow = 2, closingRow = 23;
static_assert(left.x + left.width < right.x - 1 && right.x + right.width <= boxRight - 1,
              "the columns would touch each other or the frame");

// A line of one column: a heading; keys in red, then what they do; or two of the sheet's
// command letters, each in red before the field it changes.
enum class Kind : uint8_t { blank, heading, keys, letters };
struct Line {
  Kind kind;
  std::string_view first;
  std::string_view second;
};

constexpr Line blank{Kind::blank, "", ""};
constexpr Line heading(std::string_view text) { return {Kind::heading, text, ""}; }
constexpr Line keys(std::string_view k, std::string_view meaning) { return {Kind::keys, k, meaning}; }
constexpr Line letters(std::string_view one, std::string_view two) { return {Kind::letters, one, two}; }

constexpr std::array<Line, 20> leftLines = {{
    heading("Main screen"),
    keys("V, Alt-V", "View/Edit the sheet"),
    keys("R, Alt-R", "Restore all characters"),
    keys("Q, Alt-Q/X", "Quit: Y saves, N not"),
    keys("F2", "Save the roster"),
    keys("Shift-F10", "Title screen"),
    keys("Alt-A, Alt-G", "Author, game version"),
    keys("Ctrl-Z/Ctrl-Y", "Undo, redo a change"),
    keys("F1, F3", "Help, character list"),
    blank,
    heading("Character sheet"),
    keys("PgUp, PgDn", "Previous, next one"),
    letters("N Name", "L Level"),
    letters("R Race", "X Experience"),
    letters("C Class", "H Max hit points"),
    letters("A Attacks", "M Max spell points"),
    letters("B Base AC", "G Gold"),
    letters("S Stats", "P Spell levels"),
    letters("O Objects", "Esc Main screen"),
    keys("Ctrl-Z/Y F1 F2", "Undo/redo, help, save"),
}};

// No blank lines here: the headings stand out in white, and every line is needed.
constexpr std::array<Line, 20> rightLines = {{
    heading("Typing a name or a number"),
    keys("characters", "replace, then add"),
    keys("Backspace", "remove the last one"),
    keys("Home", "clear the line"),
    keys("Enter, Esc", "accept, keep the old"),
    heading("Lists"),
    keys("Up, Down", "move the bar"),
    keys("Home, End", "first, last on view"),
    keys("PgUp, PgDn", "a page up, down"),
    keys("Ctrl-PgUp/Dn", "first, last entry"),
    keys("Enter, Esc", "choose, leave as is"),
    heading("Character list (F3)"),
    keys("Ins, F5, Del", "new, copy, delete"),
    keys("a letter", "next name with it"),
    heading("Objects (O on the sheet)"),
    keys("Enter", "slot, then object"),
    keys("first entry", "empties the slot"),
    keys("Esc", "back to the sheet"),
    heading("Title, author, version"),
    keys("any key", "closes and acts"),
}};

constexpr std::string_view closing = "Any key closes this help";
// Below both columns, above the closing line: what a click does, and how to turn it off.
constexpr std::string_view mouseLine =
    "Mouse: a click is the key under it, right button Esc; off: --no-mouse";
constexpr int mouseRow = closingRow - 1;
static_assert(int(mouseLine.size()) <= boxRight - boxLeft - 5,
              "the mouse line would touch the frame");

template <std::size_t n> constexpr bool fits(const std::array<Line, n>& lines, Column column) {
  const int keyWidth = column.keyWidth, width = column.width;
  for (const Line& line : lines) {
    const int first = int(line.first.size()), second = int(line.second.size());
    switch (line.kind) {
    case Kind::blank: break;
    case Kind::heading:
      if (first + 1 > width) return false; // a heading starts one column further left
      break;
    case Kind::keys:
    case Kind::letters:
      if (first >= keyWidth || keyWidth + second > width) return false;
      if (line.kind == Kind::letters &&
          (line.first.find(' ') == line.first.npos || line.second.find(' ') == line.second.npos))
        return false;
      break;
    }
  }
  return true;
}
static_assert(fits(leftLines, left) && fits(rightLines, right),
              "a help line would run into the next column or the frame");
static_assert(firstRow + int(rightLines.size()) <= mouseRow &&
                  firstRow + int(leftLines.size()) <= mouseRow && closingRow < boxBottom,
              "the help lines would run into the closing line or the frame");

// The first word in red, the rest in black, from column x.
void letterThenField(int x, int y, std::string_view text) {
  const std::size_t key = text.find(' ');
  screen::putText(x, y, text.substr(0, key), keyColour, background);
  screen::putText(x + int(key), y, text.substr(key), textColour, background);
}

void drawLine(Column column, int y, const Line& line) {
  const int x = column.x, keyWidth = column.keyWidth;
  switch (line.kind) {
  case Kind::blank: break;
  case Kind::heading: screen::putText(x - 1, y, line.first, headingColour, background); break;
  case Kind::keys:
    screen::putText(x, y, line.first, keyColour, background);
    screen::putText(x + keyWidth, y, line.second, textColour, background);
    break;
  case Kind::letters:
    letterThenField(x, y, line.first);
    letterThenField(x + keyWidth, y, line.second);
    break;
  }
}

} // namespace

void showHelp() {
  screen::openDialog(boxLeft, boxTop, boxRight, boxBottom, "HELP", 1);
  for (std::size_t i = 0; i < leftLines.size(); ++i) drawLine(left, firstRow + int(i), leftLines[i]);
  for (std::size_t i = 0; i < rightLines.size(); ++i) drawLine(right, firstRow + int(i), rightLines[i]);
  const int closingColumn = boxLeft + 1 + (boxRight - boxLeft - 1 - int(closing.size())) / 2;
  screen::putText(closingColumn, closingRow, closing, textColour, background);
  const int mouseColumn = boxLeft + 1 + (boxRight - boxLeft - 1 - int(mouseLine.size())) / 2;
  screen::putText(mouseColumn, mouseRow, mouseLine, textColour, background);
  screen::waitKeyOrClick(); // an extended key's scan code too
  screen::popWindow();
}

} // namespace info
