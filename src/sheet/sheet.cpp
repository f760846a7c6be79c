// The character sheet and its command loop. The sheet changes only currentIndex; every
// change to a record is made by the handler its key table names.
#include "sheet/sheet.h"

#include <array>
#include <string>

#include "objects/inventory.h"
#include "roster/history.h"
#include "roster/record.h"
#include "roster/roster.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/character_list.h"
#include "sheet/list_dialogs.h"
#include "sheet/name_dialog.h"
#include "sheet/race_class_dialogs.h"
#include "sheet/value_dialog.h"

namespace sheet {

void writeRecordText(std::string_view text) {
  const uint8_t column = screen::cursorColumn(), row = screen::cursorRow();
  screen::fastWrite(column, row, text, screen::console().currentAttr);
  screen::moveCursor(column + int(text.size()), row);
}

namespace {

struct SheetLine {
  const char* label;
  int hotPosition; // 1-based, within the label
};

const std::array<SheetLine, 13> sheetLines = {{
    {"Name:", 1},
    {"Race:", 1},
    {"Class:", 1},
    {"Level:", 1},
    {"Experience:", 2},
    {"Max HP:", 5},
    {"Max SP:", 1},
    {"Attacks:", 1},
    {"Base AC:", 1},
    {"Stats", 1},
    {"Gold:", 1},
    {"Spell Levels", 2},
    {"Objects", 1},
}};

template <char letter> void numeric() { runNumericCommand(letter); }

struct Command {
  char key;
  void (*run)();
};

const std::array<Command, 13> commands = {{
    {'N', changeName},
    {'R', chooseRace},
    {'C', chooseClass},
    {'L', numeric<'L'>},
    {'X', numeric<'X'>},
    {'H', numeric<'H'>},
    {'M', numeric<'M'>},
    {'A', numeric<'A'>},
    {'B', numeric<'B'>},
    {'S', changeAbilityScores},
    {'G', numeric<'G'>},
    {'P', changeSpellLevels},
    {'O', objects::editInventory},
}};

void drawLabels() {
  for (std::size_t i = 0; i < sheetLines.size(); ++i) {
    screen::writeText(sheetLines[i].label);
    if (i + 1 < sheetLines.size()) screen::writeLine();
  }
  screen::setForeground(screen::red);
  for (std::size_t i = 0; i < sheetLines.size(); ++i) {
    const int hot = sheetLines[i].hotPosition;
    screen::moveCursor(hot, int(i) + 1);
    screen::writeText(sheetLines[i].label[hot - 1]);
  }
  screen::setForeground(screen::black);
}

// Where the frame shows the paging keys (absolute), each half standing for its key.
constexpr int pageKeysColumn = 18, pageKeysRow = 16;
constexpr std::string_view pageKeys = "PgUp/PgDn";

void openSheet() {
  screen::openDialog(3, 2, 27, 16, "", 1);
  drawLabels();
  screen::putText(pageKeysColumn, pageKeysRow, pageKeys, screen::black, screen::lightGrey);
}

// A click on a labelled line is that line's letter, on PgUp or PgDn in the frame that
// key, on a key the status line names that key.
void answerMouse() {
  const screen::MouseReport& m = screen::lastMouse();
  if (!screen::isLeftClick(m)) return;
  const screen::Rect& window = screen::console().currentWindow;
  screen::KeyPress key;
  const int line = m.y - window.top; // 0-based, as drawLabels writes sheetLines
  if (screen::clickIn(m, window) && line < int(sheetLines.size())) {
    const SheetLine& clicked = sheetLines[std::size_t(line)];
    screen::pushKey(
        screen::charKey(screen::upperKey(uint8_t(clicked.label[clicked.hotPosition - 1]))));
  } else if (m.y == pageKeysRow && m.x >= pageKeysColumn &&
             m.x < pageKeysColumn + int(pageKeys.size())) {
    const int at = m.x - pageKeysColumn, slash = int(pageKeys.find('/'));
    if (at != slash)
      screen::pushKey(screen::scanKey(at < slash ? screen::scan::pgUp : screen::scan::pgDn));
  } else if (m.y == screen::screenHeight && screen::statusKeyAt(m.x, key)) {
    screen::pushKey(key);
  }
}

// Steps through the slots in one direction, wrapping, to the next occupied one. Gives up
// after one full round, so a roster without characters cannot hold it forever.
void page(int step) {
  roster::Roster& r = roster::roster();
  int slot = r.currentIndex;
  for (int tries = 0; tries < r.recordCount; ++tries) {
    slot += step;
    if (slot < 1) slot = r.recordCount;
    if (slot > r.recordCount) slot = 1;
    if (roster::isOccupied(slot)) {
      r.currentIndex = uint8_t(slot);
      return;
    }
  }
}

// Each command is one step of the undo history, whatever it did to the records.
void runCommandKey(uint8_t key) {
  for (const Command& c : commands) {
    if (c.key == char(screen::upperKey(key))) {
      roster::beginChange();
      c.run();
      roster::endChange();
      return;
    }
  }
}

constexpr uint8_t ctrlY = 25, ctrlZ = 26;
constexpr char bell = 7;

// Ctrl-Z and Ctrl-Y; the loop redraws the character on show straight after.
bool runHistoryKey(uint8_t key) {
  if (key != ctrlZ && key != ctrlY) return false;
  if (!(key == ctrlZ ? roster::undo() : roster::redo())) screen::writeText(bell);
  return true;
}

void showValue(int column, int row, const std::string& text) {
  screen::moveCursor(column, row);
  screen::eraseToLineEnd();
  screen::writeText(text);
}

// A byte the game's table has no name for shows as "~~~".
std::string tableText(const roster::NameTable& table, uint8_t index) {
  return index < table.count() ? table[index] : "~~~";
}

// The values of the character at currentIndex, into the sheet's window, and the sheet's
// status line.
void drawSheetValues() {
  const roster::CharacterRecord& r = roster::currentRecord();
  if (r.condition() != 0) screen::setForeground(screen::red);
  screen::moveCursor(7, 1);
  screen::eraseToLineEnd();
  writeRecordText(roster::nameText(roster::roster().currentIndex));
  screen::setForeground(screen::black);
  showValue(7, 2, tableText(roster::raceNames, r.race()));
  showValue(8, 3, tableText(roster::classNames, r.charClass()));
  showValue(8, 4, numberText(r.level()));
  showValue(13, 5, numberText(r.experience()));
  if (r.curHP() < r.maxHP()) screen::setForeground(screen::brown);
  showValue(9, 6, numberText(r.maxHP()));
  screen::setForeground(screen::black);
  showValue(9, 7, numberText(r.maxSP()));
  showValue(10, 8, numberText(r.attacks()));
  showValue(10, 9, numberText(r.baseAC()));
  showValue(7, 11, numberText(r.gold()));
  screen::showStatus(" Press highlighted letter or ~Esc");
}

} // namespace

void editCharacterSheet(void (*showHelp)(), void (*save)()) {
  if (!roster::hasCurrentRecord()) return;
  openSheet();
  for (;;) {
    drawSheetValues();
    const uint8_t key = screen::getKey();
    if (key == 0) {
      const uint8_t scanCode = screen::getKey();
      if (scanCode == screen::scan::pgUp) page(-1);
      if (scanCode == screen::scan::pgDn) page(+1);
      if (scanCode == screen::scan::f1 && showHelp) showHelp();
      if (scanCode == screen::scan::f3) chooseCharacter(showHelp);
      if (scanCode == screen::scan::f2 && save) save();
      if (scanCode == screen::scan::mouse) answerMouse();
    } else if (!runHistoryKey(key)) {
      runCommandKey(key);
    }
    if (key == screen::keyEsc) break;
  }
  screen::popWindow();
}

} // namespace sheet
