// The inventory editor: the slot box, the object list over it, and the compaction pass
// on leaving. Changes go into the in-memory roster only.
#include "objects/inventory.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "roster/roster.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace objects {
namespace {

constexpr int slotCount = 8;
constexpr uint8_t slotMarkA = 128, slotMarkB = 32; // either one shows the "*" marker
constexpr uint8_t slotLineCapacity = 25;

bool isEmptySlot(const roster::CharacterRecord& r, int k) {
  return (r.slotFlags(k) & slotEmpty) != 0;
}

// Where none was found: the directory is named when it is not the current one, so that
// a roster opened from elsewhere shows where the editor looked. A long directory gives
// up its first characters to "...".
std::string noFilesText(const std::string& directory) {
  if (directory.empty()) return " No .ITM files found.";
  const std::string before = " No .ITM files found in ";
  const std::size_t room = screen::longestError - before.size() - 1;
  std::string shown = screen::screenText(directory);
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return before + shown + ".";
}

// Loads the catalogue or says why not; true when there is a catalogue to work with.
bool ensureLoaded(ObjectCatalogue& cat) {
  const std::string directory = platform::directoryPart(roster::roster().rosterPath);
  switch (loadCatalogue(directory)) {
  case LoadResult::read:
    cat.loaded = true;
    return true;
  case LoadResult::noFiles:
    screen::showError(noFilesText(directory));
    return false;
  case LoadResult::cannotOpen:
    screen::showError(" Error opening file.");
    return false;
  case LoadResult::cancelled:
    break;
  }
  return false;
}

// The object list over the slot box. Returns the key that ended it, Enter or Esc. The
// pick list brings the position kept from another character's list back inside this one.
uint16_t runObjectList(ObjectCatalogue& cat) {
  screen::showStatus(" Choose new object or press ~Esc~ to leave it the same");
  const int count = cat.objectCount + 1;
  const int h = std::min(count, 21);
  const int a = (23 - h) / 2 + 1;
  screen::openBox(51, a, 78, a + h + 1, "OBJECT LIST", screen::singleFrame, screen::dialogAttr,
                  screen::dialogAttr, 2);
  const std::span<const std::string> items(cat.objectNames.data(), std::size_t(count));
  const uint16_t key = screen::pickEnterOrEsc(items, objectNameCapacity, uint16_t(count),
                                              cat.listSelected, cat.listTop);
  screen::popWindow();
  return key;
}

// Puts the object list's chosen entry into slot s.
void storeChoice(roster::CharacterRecord& r, int s, const ObjectCatalogue& cat) {
  if (cat.listSelected == 1) {
    r.setSlotItem(s, 0);
    r.setSlotFlags(s, slotEmpty);
    return;
  }
  r.setSlotFlags(s, 0);
  r.setSlotItem(s, uint8_t(cat.listSelected - 2));
  r.setSlotExtra(s, cat.objectFlags[std::size_t(cat.listSelected - 1)] ? 255 : 0);
}

} // namespace

std::string slotEntry(const roster::CharacterRecord& record, int k, const ObjectCatalogue& cat) {
  if (isEmptySlot(record, k)) return cat.objectNames[0];
  std::string line = (record.slotFlags(k) & (slotMarkA | slotMarkB)) ? "*" : " ";
  const uint8_t item = record.slotItem(k);
  if (item < cat.objectCount)
    line += cat.objectNames[std::size_t(item) + 1];
  else
    line += "Unknown Object #" + std::to_string(item);
  if (line.size() > slotLineCapacity) line.resize(slotLineCapacity);
  return line;
}

void compactSlots(roster::CharacterRecord& record) {
  int k = 1;
  while (true) {
    if (isEmptySlot(record, k)) {
      bool moved = false;
      for (int j = k; j <= slotCount - 1; ++j) {
        record.setSlotItem(j, record.slotItem(j + 1));
        record.setSlotFlags(j, record.slotFlags(j + 1));
        record.setSlotExtra(j, record.slotExtra(j + 1));
        if (!isEmptySlot(record, j)) moved = true;
      }
      record.setSlotItem(slotCount, 0);
      record.setSlotFlags(slotCount, slotEmpty);
      record.setSlotExtra(slotCount, 0);
      if (moved) --k; // look at this position again: an occupied slot arrived there
    }
    if (k == slotCount - 1) return;
    ++k;
  }
}

void editInventory() {
  ObjectCatalogue& cat = catalogue();
  if (!cat.loaded && !ensureLoaded(cat)) return;
  roster::CharacterRecord& record = roster::currentRecord();
  std::array<std::string, slotCount> lines;
  for (int k = 1; k <= slotCount; ++k)
    lines[std::size_t(k - 1)] = slotEntry(record, k, cat);
  const std::string title = roster::nameText(roster::roster().currentIndex) + "'s objects";
  screen::openDialog(27, 8, 55, 17, title, 2);
  int16_t selected = 1, top = 1;
  screen::Redraw redraw = screen::Redraw::page;
  uint16_t key = 0;
  do {
    screen::showStatus(" Choose object to change or press ~Esc");
    screen::pickFromList(lines, slotLineCapacity, slotCount, selected, top, key, redraw);
    redraw = screen::Redraw::none;
    if (key != screen::keyEnter) continue;
    if (runObjectList(cat) != screen::keyEnter) continue;
    storeChoice(record, selected, cat);
    lines[std::size_t(selected - 1)] = slotEntry(record, selected, cat);
    redraw = screen::Redraw::selectedLine;
    roster::markModified(true);
  } while (key != screen::keyEsc);
  screen::popWindow();
  compactSlots(record);
}

} // namespace objects
