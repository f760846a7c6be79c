// The character list: one line per occupied slot in a pick list, and Ins, F5 and Del, each
// one step of the undo history. The box is sized to the roster and opened again after
// every change, so the lines, their slots and the box always agree.
#include "sheet/character_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/character_slots.h"
#include "roster/history.h"
#include "roster/record.h"
#include "roster/roster.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/name_dialog.h"
#include "sheet/race_class_dialogs.h"
#include "sheet/sheet.h"

namespace sheet {
namespace {

// The box lies over the work area: 16 lines at most under its heading, its shadow ending
// on row 23. Its inside is the heading line, then the list's window.
constexpr int boxLeft = 7, boxRight = 74, boxTop = 4, mostLines = 16;
constexpr uint8_t lineWidth = 64;
constexpr std::string_view heading =
    "Slot  Name              Race      Class         Level  Condition";
constexpr std::string_view listStatus =
    " ~Enter~-Sheet  ~Ins~-New  ~F5~-Copy  ~Del~-Delete  ~Ctrl-Z~-Undo  ~A-Z~-Find  ~Esc~-Back";
constexpr std::string_view fullMessage = "No empty slot: a roster holds 100 characters at most";
constexpr std::string_view lastMessage = "The only character stays: a roster needs one";

constexpr uint8_t ctrlY = 25, ctrlZ = 26;
constexpr char bell = 7;
constexpr uint16_t keyF1 = 256 + screen::scan::f1, keyF5 = 256 + screen::scan::f5,
                   keyIns = 256 + screen::scan::insert, keyDel = 256 + screen::scan::del;
constexpr uint8_t endingScans[] = {screen::scan::insert, screen::scan::del};
const screen::EndingKeys endingKeys{true, endingScans};

struct Lines {
  std::vector<std::string> text;
  std::vector<int> slots; // the slot of each line
};

std::string leftAligned(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The words the sheet shows: a byte the table has no name for is "~~~".
std::string tableText(const roster::NameTable& table, uint8_t index) {
  return index < table.count() ? table[index] : "~~~";
}

std::string lineOf(int slot) {
  const roster::CharacterRecord& r = roster::record(slot);
  return rightAligned(std::to_string(slot), 4) + "  " + leftAligned(r.name(), 16) + "  " +
         leftAligned(tableText(roster::raceNames, r.race()), 8) + "  " +
         leftAligned(tableText(roster::classNames, r.charClass()), 12) + "  " +
         rightAligned(std::to_string(r.level()), 5) + "  " +
         (r.condition() == 0 ? "OK" : "Afflicted");
}

Lines currentLines() {
  Lines lines;
  for (int slot = 1; slot <= roster::roster().recordCount; ++slot) {
    if (!roster::isOccupied(slot)) continue;
    lines.text.push_back(lineOf(slot));
    lines.slots.push_back(slot);
  }
  return lines;
}

// The line of `slot`, or of the first character after it, or the last line.
int16_t lineOfSlot(const Lines& lines, int slot) {
  const auto at = std::lower_bound(lines.slots.begin(), lines.slots.end(), slot);
  const auto index = at == lines.slots.end() ? lines.slots.size() : std::size_t(at - lines.slots.begin()) + 1;
  return int16_t(std::max<std::size_t>(index, 1));
}

// The box for `count` lines, the heading in it, and the list's window as current window.
void openListBox(int count) {
  const int shown = std::clamp(count, 1, mostLines);
  screen::openDialog(boxLeft, boxTop, boxRight, boxTop + shown + 2, "CHARACTERS", 1);
  screen::fastWrite(2, 1, heading, screen::dialogAttr);
  screen::setWindow(boxLeft + 1, boxTop + 2, boxRight - 1, boxTop + shown + 1);
}

// The next line after `selected`, wrapping, whose name starts with the letter typed (a to
// z in either case); `selected` when none does.
int16_t nextStartingWith(const Lines& lines, int16_t selected, uint8_t typed) {
  const int count = int(lines.slots.size());
  const uint8_t wanted = screen::upperKey(typed);
  for (int step = 1; step <= count; ++step) {
    const int line = (selected - 1 + step) % count + 1;
    const std::string name = roster::nameText(lines.slots[std::size_t(line - 1)]);
    if (!name.empty() && screen::upperKey(uint8_t(name[0])) == wanted) return int16_t(line);
  }
  return selected;
}

// Ins: the name, then race and class in their lists; Esc at the name makes nothing. The
// new slot, or 0 when none was made.
int makeCharacter() {
  const int slot = roster::firstEmptySlot();
  if (slot == 0) {
    screen::showError(fullMessage);
    return 0;
  }
  std::string name;
  if (!askNewName(slot, name)) return 0;
  roster::CharacterRecord record = roster::newCharacter();
  record.setName(name);
  roster::placeRecord(slot, record);
  roster::markModified(true);
  // The race and class dialogs work on the character on show.
  roster::Roster& r = roster::roster();
  const uint8_t shown = r.currentIndex;
  r.currentIndex = uint8_t(slot);
  chooseRace();
  chooseClass();
  r.currentIndex = shown;
  return slot;
}

// F5: every byte of the character into the first empty slot; the copy's slot, or 0.
int copyCharacter(int from) {
  const int slot = roster::firstEmptySlot();
  if (slot == 0) {
    screen::showError(fullMessage);
    return 0;
  }
  roster::placeRecord(slot, roster::record(from));
  roster::markModified(true);
  return slot;
}

// Y, N or Esc, as the quit question takes them: an extended key counts by its scan code.
// `question` is the box's text, for a click on its "(Y/N)".
uint8_t readAnswer(std::string_view question) {
  for (;;) {
    uint8_t key = screen::getKey();
    if (key == 0) key = screen::getKey();
    if (key == screen::scan::mouse) key = screen::clickedAnswer(question);
    key = screen::upperKey(key);
    if (key == 'Y' || key == 'N' || key == screen::keyEsc) return key;
  }
}

bool confirmDelete(int slot) {
  const std::string name = roster::nameText(slot);
  // The quit question's box, with one blank after the text, centred over the list.
  const int width = int(std::string_view(" Delete ? (Y/N)").size() + name.size()) + 3;
  const int left = (screen::screenWidth - width) / 2 + 1;
  screen::showStatus(" Press ~Y~ to delete, ~N~ or ~Esc~ to keep the character");
  constexpr uint8_t verifyFrame = screen::attr(screen::white, screen::lightGrey);
  screen::openDialog(left, 11, left + width - 1, 13, "Verify", 1,
                     {&screen::singleFrame, verifyFrame, verifyFrame, screen::dialogAttr});
  screen::writeText(" Delete ");
  writeRecordText(name);
  screen::writeText("? (Y/N)");
  const uint8_t answer = readAnswer(" Delete " + name + "? (Y/N)");
  screen::popWindow();
  return answer == 'Y';
}

// Del: asks, then empties the slot. The line the bar goes to: the same place in the list.
bool deleteCharacter(int slot) {
  if (roster::characterCount() <= 1) {
    screen::showError(lastMessage);
    return false;
  }
  if (!confirmDelete(slot)) return false;
  roster::emptySlot(slot);
  roster::markModified(true);
  roster::keepCurrentOccupied();
  return true;
}

// A key that changes the roster, as one step of the history. The slot the bar goes to
// afterwards; `slot` itself when nothing was made.
int changeRoster(uint16_t key, int slot) {
  if (key == ctrlZ || key == ctrlY) {
    if (!(key == ctrlZ ? roster::undo() : roster::redo())) screen::writeText(bell);
    return slot;
  }
  roster::beginChange();
  int bar = slot;
  if (key == keyIns) bar = makeCharacter();
  if (key == keyF5) bar = copyCharacter(slot);
  if (key == keyDel) deleteCharacter(slot);
  roster::endChange();
  return bar != 0 ? bar : slot;
}

bool changesRoster(uint16_t key) {
  return key == keyIns || key == keyF5 || key == keyDel || key == ctrlZ || key == ctrlY;
}

} // namespace

bool chooseCharacter(void (*showHelp)()) {
  if (!roster::hasCurrentRecord()) return false;
  int barSlot = roster::roster().currentIndex;
  int16_t top = 1;
  for (;;) {
    const Lines lines = currentLines();
    const uint16_t count = uint16_t(lines.slots.size());
    int16_t selected = lineOfSlot(lines, barSlot);
    openListBox(count);
    screen::Redraw redraw = screen::Redraw::page;
    uint16_t key = 0;
    for (;;) {
      screen::showStatus(listStatus);
      screen::pickFromList(lines.text, lineWidth, count, selected, top, key, redraw, endingKeys);
      redraw = screen::Redraw::none;
      if (key == screen::keyEnter || key == screen::keyEsc || changesRoster(key)) break;
      if (key == keyF1 && showHelp) showHelp();
      if (key > screen::keyEsc && key < 256) {
        selected = nextStartingWith(lines, selected, uint8_t(key));
        redraw = screen::Redraw::page; // the old bar goes with the page
      }
    }
    const int slot = count > 0 ? lines.slots[std::size_t(selected - 1)] : barSlot;
    if (key == screen::keyEnter || key == screen::keyEsc) {
      screen::popWindow();
      if (key == screen::keyEsc) return false;
      roster::roster().currentIndex = uint8_t(slot);
      return true;
    }
    barSlot = changeRoster(key, slot);
    screen::popWindow();
  }
}

} // namespace sheet
